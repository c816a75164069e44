/*
 * Chooses full-screen modes and window positions purely from the lists passed in. The device first
 * has a request lowered to a mode that fits, then tries the returned candidates in order. The
 * availability check runs the same search on its own copies of the size, so its answer agrees with
 * what a later mode change will look for. Nothing is kept between calls.
 */
#include "engine/render/gl/display_modes.h"

#include <algorithm>
#include <cstdint>

#include "engine/window/window.h"

namespace Oz3 {

using Platform::DisplayModeInfo;

std::vector<DisplayModeInfo> FindFullScreenModes(const std::vector<DisplayModeInfo>& modes,
                                                 const DisplayModeInfo& desktop, int& width,
                                                 int& height) {
  const DisplayModeInfo* largest = nullptr;
  for (const DisplayModeInfo& mode : modes) {
    // For a request of 1300 x 800, 1280 x 720 (921600 pixels) beats 1024 x 768 (786432).
    if (mode.width > width || mode.height > height) continue;
    // The product is taken in 64 bits so that it cannot overflow; among equal areas the first mode
    // listed stays.
    if (!largest || int64_t{mode.width} * mode.height > int64_t{largest->width} * largest->height)
      largest = &mode;
  }
  if (largest) {
    width = std::min(width, largest->width);
    height = std::min(height, largest->height);
  }
  // A desktop at 144 Hz allows up to 144; one that reports 0 or 50 allows up to 60.
  const int highestRefresh = std::max(desktop.refreshRate, 60);
  std::vector<DisplayModeInfo> byRefresh = modes;
  // Stable, so modes of equal refresh rate keep the system's order.
  std::stable_sort(byRefresh.begin(), byRefresh.end(),
                   [](const DisplayModeInfo& a, const DisplayModeInfo& b) {
                     return a.refreshRate > b.refreshRate;
                   });
  std::vector<DisplayModeInfo> matching;
  for (const DisplayModeInfo& mode : byRefresh) {
    if (mode.width == width && mode.height == height &&
        mode.bitsPerPixel == desktop.bitsPerPixel && mode.refreshRate <= highestRefresh)
      matching.push_back(mode);
  }
  return matching;
}

bool IsDisplayModeAvailable(const std::vector<DisplayModeInfo>& modes,
                            const DisplayModeInfo& desktop, int mode, int width, int height) {
  int largestWidth = 0, largestHeight = 0;
  for (const DisplayModeInfo& m : modes) {
    largestWidth = std::max(largestWidth, m.width);
    largestHeight = std::max(largestHeight, m.height);
  }
  // With no modes listed the limits are 0, and any positive size is refused.
  if (width > largestWidth || height > largestHeight) return false;
  if (mode != kFullScreen) return width <= desktop.width && height <= desktop.height;
  // The system cannot test a switch without making it: a matching mode counts.
  return !FindFullScreenModes(modes, desktop, width, height).empty();
}

bool ChooseWindowPlacement(const std::vector<ScreenRect>& monitors,
                           const std::vector<ScreenRect>& otherWindows, int outerWidth,
                           int outerHeight, int& x, int& y) {
  if (otherWindows.empty() || monitors.empty()) return false;
  for (const ScreenRect& monitor : monitors) {
    // Since edges count, a window whose left is 1920 occupies both a monitor ending there and one
    // beginning there, if its top lies within both.
    const bool taken = std::any_of(otherWindows.begin(), otherWindows.end(),
                                   [&](const ScreenRect& w) {
                                     return w.left >= monitor.left && w.left <= monitor.right &&
                                            w.top >= monitor.top && w.top <= monitor.bottom;
                                   });
    if (taken) continue;
    // For a monitor from 1920 to 3840 and a width of 1280: (3840 - 1280 + 1920) / 2 = 2240, which
    // leaves 320 on both sides.
    x = (monitor.right - outerWidth + monitor.left) / 2;
    y = (monitor.bottom - outerHeight + monitor.top) / 2;
    return true;
  }
  return false;
}

}  // namespace Oz3
