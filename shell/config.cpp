#include "shell/startup.h"

// The options record is not built yet: the recorded display mode keeps its defaults.
void loadStartupConfig() {}
