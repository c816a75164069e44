#include "shell/startup.h"

// The application object is not built yet: start-up ends here.
void runApplication() {}
