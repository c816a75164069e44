// The device's choices of display mode and window position, apart from the system calls
// so that they can be checked against made-up displays.
#pragma once

#include <vector>

#include "engine/window/sdl/platform.h"

namespace Oz3 {

// The full-screen modes to try for a requested size, best first. The request is first
// lowered to the largest mode that fits inside it (when there is one); then the modes of
// exactly that size, the desktop's colour depth and a refresh rate not above the
// desktop's (at least 60) are taken, highest refresh rate first. Empty when none
// matches: the window then covers the desktop at the desktop's size.
std::vector<Platform::DisplayModeInfo> FindFullScreenModes(
    const std::vector<Platform::DisplayModeInfo>& modes, const Platform::DisplayModeInfo& desktop,
    int& width, int& height);

// Whether a mode can be used: no size above the largest mode's; a window must fit the
// desktop; full screen needs a matching display mode.
bool IsDisplayModeAvailable(const std::vector<Platform::DisplayModeInfo>& modes,
                            const Platform::DisplayModeInfo& desktop, int mode, int width,
                            int height);

// A window of the given outer size centred on the first monitor that holds the top-left
// corner of none of the game's other windows (edges included). False (the system's
// default position) when there is no other window, no monitor, or no free monitor.
bool ChooseWindowPlacement(const std::vector<ScreenRect>& monitors,
                           const std::vector<ScreenRect>& otherWindows, int outerWidth,
                           int outerHeight, int& x, int& y);

}  // namespace Oz3
