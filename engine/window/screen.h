// The virtual screen: the size the game lays itself out in, whatever the window's size.
#pragma once

namespace Oz3 {

// The third word callers pass is ignored.
void SetVirtualScreenSize(int width, int height, int ignored = 0);
// 0 until set.
int GetVirtualScreenWidth();
int GetVirtualScreenHeight();

}  // namespace Oz3
