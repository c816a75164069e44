/*
 * Holds the virtual screen's size in two globals, which the setter overwrites without any check on
 * the values.
 */
#include "engine/window/screen.h"

namespace Oz3 {
namespace {
int gVirtualWidth = 0;
int gVirtualHeight = 0;
}  // namespace

void SetVirtualScreenSize(int width, int height, int) {
  gVirtualWidth = width;
  gVirtualHeight = height;
}
int GetVirtualScreenWidth() { return gVirtualWidth; }
int GetVirtualScreenHeight() { return gVirtualHeight; }

}  // namespace Oz3
