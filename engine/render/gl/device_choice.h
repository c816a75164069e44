// Choosing the rendering device at start-up.
#pragma once

#include <string>

#include "engine/render/gl/device.h"
#include "engine/window/window.h"

namespace Oz3 {

// Creates a device, sets the display mode (which opens the window and its context) and
// initialises it: the ARB-program device first unless the options say "NOARB", then the
// fixed-function device, each tried once; a line in the log says which runs and why any
// before it did not. Null when none starts; failure then says why.
Device* CreateRenderingDevice(const std::string& options, const std::string& shaderFolder,
                              const DisplayMode& mode, const std::wstring& title,
                              std::string& failure);

}  // namespace Oz3
