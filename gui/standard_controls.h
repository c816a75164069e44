// The prototypes of the standard controls and their tag words.
#pragma once

#include "gui/control.h"

// Binds every standard word not yet bound; calling it again changes nothing.
void RegisterStandardControls(Super_Control::Registry& registry);
