// The list's input: arrows, keys, drags with inertia, clicks and the scroll that follows.
#include "gui/sub_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/window/input.h"

namespace {

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// A run from v loses 1 each tick, so it covers v(v + 1) / 2 pixels; the formula solves that for v
// and rounds up. From column 2 to 5 with 20 pixel cells the distance is 60: 10 would cover 55, so
// the result is 11. A positive result scrolls towards higher cells, and equal ends give 0.
int Sub_List::ScrollVelocity(int from, int to, int cellSize) {
  const double distance = std::fabs(static_cast<double>(to) - from) * cellSize;
  const int v = ClampToInt(std::ceil((std::sqrt(8.0 * distance + 1.0) - 1.0) / 2.0));
  return to > from ? v : -v;
}

void Sub_List::Wrap() {
  // A pitch of 0 would never wrap and divides by zero.
  if (pitchX > 0 && std::fabs(offsetX) >= pitchX) {
    // A positive offset shifts the drawing right and uncovers the previous column, hence the
    // minus. With a pitch of 20, an offset of -23 becomes one column further and -3, which leaves
    // the picture where it was.
    scrollColumn -= Sign(offsetX);
    offsetX = static_cast<float>(ClampToInt(offsetX) % pitchX);
  }
  if (pitchY > 0 && std::fabs(offsetY) >= pitchY) {
    scrollRow -= Sign(offsetY);
    offsetY = static_cast<float>(ClampToInt(offsetY) % pitchY);
  }
}

// Holds the scroll within the grid and drops an offset that would pull the drawing past its first
// or last cell. A grid that fits in the view gets scroll 0 and no offset. The targets move to the
// place reached, so no earlier target is chased afterwards.
void Sub_List::Clamp() {
  scrollColumn = std::clamp(scrollColumn, 0, std::max(totalColumns - visibleColumns, 0));
  scrollRow = std::clamp(scrollRow, 0, std::max(totalRows - visibleRows, 0));
  if (scrollColumn == 0 && offsetX > 0) offsetX = 0;
  if (scrollColumn + visibleColumns >= totalColumns && offsetX < 0) offsetX = 0;
  if (scrollRow == 0 && offsetY > 0) offsetY = 0;
  if (scrollRow + visibleRows >= totalRows && offsetY < 0) offsetY = 0;
  targetColumn = scrollColumn;
  targetRow = scrollRow;
}

void Sub_List::ArrowsAndKeys() {
  const int64_t now = env->Ticks();
  if (repeatStamp < 0) repeatStamp = now;
  struct Arrow {
    ButtonSkin* skin;
    uint32_t key;
    int dx, dy;
  } arrows[] = {{&right, Oz3::kKeyRight, 1, 0},
                {&left, Oz3::kKeyLeft, -1, 0},
                {&up, Oz3::kKeyUp, 0, -1},
                {&down, Oz3::kKeyDown, 0, 1}};
  for (const Arrow& a : arrows) {
    if (a.skin->disabled) continue;
    // A held key or arrow repeats after more than 15 ticks, a quarter of a second. Firing resets
    // the shared stamp, so of several held arrows only the first in the table repeats.
    const bool repeat = now - repeatStamp > 15 &&
                        ((keysEnabled && env->KeyDown(a.key)) || a.skin->IsPressed());
    if (!(a.skin->IsClicked() || (keysEnabled && env->KeyWentDown(a.key)) || repeat)) continue;
    if (a.dx) targetColumn = scrollColumn + a.dx;
    if (a.dy) targetRow = scrollRow + a.dy;
    repeatStamp = now;
  }
  // The grid cannot scroll that way: the key moves the single selection instead.
  if (maxSelected == 1 && !selection.empty() && !autoselect && keysEnabled) {
    Cell& s = selection.front();
    for (const Arrow& a : arrows) {
      if (!a.skin->disabled || !env->KeyWentDown(a.key)) continue;
      if (a.dx > 0) s.first = std::min(s.first + 1, totalColumns - 1);
      if (a.dx < 0) s.first = std::max(s.first - 1, 0);
      if (a.dy < 0) s.second = std::max(s.second - 1, 0);
      if (a.dy > 0) s.second = std::min(s.second + 1, totalRows - 1);
    }
  }
  // A step runs the offset to a full pitch, where Wrap turns it into a cell and the scroll meets
  // the target: at speed 2 and pitch 20, ten ticks from -2 to -20. After that a leftover offset is
  // led back to 0, and the 0.92 test keeps it from stepping back and forth across 0.
  auto animate = [&](int target, int scroll, float& offset) {
    if (target != scroll) {
      moving = true;
      offset += target < scroll ? scrollSpeed : -scrollSpeed;
    } else if (offset != 0) {
      if (std::fabs(offset) <= scrollSpeed * 0.92f) offset = 0;
      if (offset < 0) offset += scrollSpeed;
      else if (offset > 0) offset -= scrollSpeed;
    }
  };
  animate(targetColumn, scrollColumn, offsetX);
  animate(targetRow, scrollRow, offsetY);
  Wrap();
}

void Sub_List::Drag(int px, int py, int qx, int qy, bool down, bool downBefore) {
  if (!down) return;
  bool inside;
  if (clip.width && clip.height) {
    inside = clip.x <= px && px <= clip.x + clip.width && clip.y <= py && py <= clip.y + clip.height;
  } else {
    // Counts times pitches: 64 bits.
    const int64_t right = int64_t{area.x} + area.width + int64_t{visibleColumns - 1} * pitchX;
    const int64_t bottom = int64_t{area.y} + area.height + int64_t{visibleRows - 1} * pitchY;
    inside = area.x <= px && px <= right && area.y <= py && py <= bottom;
  }
  if (!downBefore) {
    pressedInside = inside;
    dragX = dragY = largestDragX = largestDragY = 0;
  } else if (inside) {
    dragX += px - qx;
    dragY += py - qy;
    if (std::abs(dragX) > std::abs(largestDragX)) largestDragX = dragX;
    if (std::abs(dragY) > std::abs(largestDragY)) largestDragY = dragY;
  }
  // Under 6 pixels the grid stays put and the press can still end as a click. The farthest reach
  // is tested, so a drag that returns to its start remains a drag.
  if ((std::abs(largestDragX) >= 6 || std::abs(largestDragY) >= 6) && (dragging || pressedInside)) {
    offsetX += static_cast<float>(px - qx);
    offsetY += static_cast<float>(py - qy);
    Wrap();
    Clamp();
    // Half the old speed plus this move, with the sign turned because Update subtracts the speed
    // from the offset. A steady 8 pixels a tick gives 8, 12, 14, 15 and stays there; released,
    // that coasts 15 + 14 + ... + 1 = 120 pixels. A speed over 25 becomes 0, not 25.
    velocityX = velocityX / 2 + (qx - px);
    velocityY = velocityY / 2 + (qy - py);
    if (std::abs(velocityX) > 25) velocityX = 0;
    if (std::abs(velocityY) > 25) velocityY = 0;
    if (pressedInside) dragging = true;
  }
}

void Sub_List::Click(const Cell& hover) {
  if (!autoselect) {
    const size_t before = selection.size();
    bool removed = false;
    for (size_t i = 0; i < selection.size();) {
      if (selection[i] == hover) {
        // The last cell fills the gap, so the selection's order is not kept, and i stays to test
        // the moved cell.
        selection[i] = selection.back();
        selection.pop_back();
        removed = true;
      } else {
        ++i;
      }
    }
    if (maxSelected == 1) {
      selection.assign(1, hover);
    } else if (!removed && before <= static_cast<size_t>(std::max(maxSelected, 0))) {
      selection.push_back(hover);
    }
    return;
  }
  // In autoselect mode a click on the selected middle cell is reported through clicked, while one
  // on another column first scrolls that column to the middle.
  if (!selection.empty() && selection.front() == hover) {
    clicked = true;
    return;
  }
  velocityX = ScrollVelocity(scrollColumn + visibleColumns / 2, hover.first, pitchX);
  dragging = true;
  targetColumn = hover.first;
}

void Sub_List::Update() {
  if (collections.empty()) return;
  const PointerState& p = env->pointer;
  const int px = ClampToInt(p.x), py = ClampToInt(p.y);
  const int qx = ClampToInt(p.prevX), qy = ClampToInt(p.prevY);
  up.Update(p);
  down.Update(p);
  left.Update(p);
  right.Update(p);
  const Cell hover = p.down ? CellUnder(px, py) : CellUnder(qx, qy);
  const int n = ItemCount();
  // Set before ArrowsAndKeys, which scrolls by the enabled arrows and moves the selection by the
  // disabled ones.
  left.SetEnabled(scrollColumn > 0);
  right.SetEnabled(scrollColumn + visibleColumns < std::min(n, totalColumns));
  up.SetEnabled(scrollRow > 0);
  down.SetEnabled(scrollRow + visibleRows < std::min(n, totalRows));

  moving = false;
  // At rest the arrows and keys act; once the pointer is up, a remaining speed coasts and loses 1
  // each tick. While the pointer is held with speed left, neither runs and only Drag can move the
  // grid.
  if (!dragging && velocityX == 0 && velocityY == 0) {
    ArrowsAndKeys();
  } else if (!p.down && (velocityX != 0 || velocityY != 0)) {
    offsetX -= static_cast<float>(velocityX);
    offsetY -= static_cast<float>(velocityY);
    Wrap();
    Clamp();
    velocityX -= Sign(static_cast<float>(velocityX));
    velocityY -= Sign(static_cast<float>(velocityY));
  }

  if (autoselect && !p.down) {
    if (velocityX != 0 || velocityY != 0) {
      selection.clear();
    } else {
      // An offset beyond half a pitch counts the neighbour as the first cell. With scrollColumn 3,
      // 5 visible columns, pitch 20 and offset -12, the middle is 3 + 1 + 2 = 6.
      Cell centre{scrollColumn, scrollRow};
      if (offsetX > pitchX / 2) centre.first -= 1;
      if (offsetX < -(pitchX / 2)) centre.first += 1;
      if (offsetY > pitchY / 2) centre.second -= 1;
      if (offsetY < -(pitchY / 2)) centre.second += 1;
      centre.first += visibleColumns / 2;
      centre.second += visibleRows / 2;
      if (selection.empty())
        selection.push_back(centre);
      else
        selection.front() = centre;
    }
  }

  bool followed = false;
  if (followingSelection && maxSelected == 1 && !p.down && offsetX == 0 && offsetY == 0 &&
      !selection.empty()) {
    int& row = selection.front().second;
    row = std::max(row, scrollRow);
    row = std::min(row, scrollRow + visibleRows - 1);
    pressedInside = dragging = false;
    followed = true;
  }
  Drag(px, py, qx, qy, p.down, p.downBefore);
  // Comes before Click, which sets dragging again to start an autoselect scroll.
  if (!p.down && !followed) pressedInside = dragging = false;

  clicked = false;
  if (!p.down && p.downBefore && std::abs(largestDragX) < 6 && std::abs(largestDragY) < 6 &&
      hover.first >= 0 && hover.second >= 0)
    Click(hover);

  // Snaps a resting grid to the nearest cell: with pitch 20, offset -12 targets the next column
  // and -8 falls back, both carried out by ArrowsAndKeys in later ticks. Without the test of
  // moving, an arrow's step still under half a pitch would have its target set back at once.
  if (!dragging && !moving && velocityX == 0 && velocityY == 0) {
    targetColumn = scrollColumn;
    targetRow = scrollRow;
    if (offsetX > pitchX / 2) targetColumn = scrollColumn - 1;
    else if (offsetX < -(pitchX / 2)) targetColumn = scrollColumn + 1;
    if (offsetY > pitchY / 2) targetRow = scrollRow - 1;
    else if (offsetY < -(pitchY / 2)) targetRow = scrollRow + 1;
  }
}
