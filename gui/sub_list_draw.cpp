// The list's drawing: the visible cells, clipped to the clip box.
#include "gui/sub_list.h"

#include <algorithm>

// The clip's own box when either of its dimensions is set; otherwise a box from the cell image's
// position over the visible cells, one pitch each. The right and bottom edges lie just outside the
// box. The sums use 64 bits because a count times a pitch can exceed int.
Sub_List::Box Sub_List::ClipBox(const SpriteRef& cellImage) const {
  if (clip.width || clip.height)
    return {clip.x, clip.y, int64_t{clip.x} + clip.width, int64_t{clip.y} + clip.height};
  return {cellImage.x, cellImage.y, cellImage.x + int64_t{visibleColumns} * pitchX,
          cellImage.y + int64_t{visibleRows} * pitchY};
}

// With columnsSetting at -1 the items fill columns of r cells: 10 items with r = 4 take columns 0
// to 2 and rows 0 to 3. Otherwise they fill rows of columnsSetting cells. The result is a
// rectangle, so it may include cells past the last item, which Plan drops through ItemAt.
Sub_List::CellRange Sub_List::ItemCells() const {
  const int n = ItemCount();
  CellRange none{0, -1, 0, -1};
  if (n <= 0) return none;
  if (columnsSetting == -1) {
    const int r = rowsSetting == -1 ? totalRows : rowsSetting;
    if (r <= 0) return none;
    return {0, (n - 1) / r, 0, std::min(r, n) - 1};
  }
  if (columnsSetting <= 0) return none;
  return {0, std::min(columnsSetting, n) - 1, 0, (n - 1) / columnsSetting};
}

std::vector<Sub_List::DrawnCell> Sub_List::Plan() const {
  std::vector<DrawnCell> cells;
  if (collections.empty()) return cells;
  // The visible cells with one more on every side for the partly scrolled ones, narrowed
  // to the cells that can hold an item: a wide grid of few items costs what it shows.
  const CellRange items = ItemCells();
  // Rows and columns count from the scrolled cell, so -1 is the partly shown one before it. With
  // scrollColumn 4, 3 visible columns and items up to column 5, c64 runs from -1 to 1, which is
  // grid columns 3 to 5. An empty ItemCells range stays empty whatever the scroll.
  const int64_t firstRow = std::max<int64_t>(-1, int64_t{items.firstRow} - scrollRow);
  const int64_t lastRow = std::min<int64_t>(visibleRows, int64_t{items.lastRow} - scrollRow);
  const int64_t firstColumn = std::max<int64_t>(-1, int64_t{items.firstColumn} - scrollColumn);
  const int64_t lastColumn = std::min<int64_t>(visibleColumns, int64_t{items.lastColumn} - scrollColumn);
  for (int64_t r64 = firstRow; r64 <= lastRow; ++r64) {
    for (int64_t c64 = firstColumn; c64 <= lastColumn; ++c64) {
      const int r = static_cast<int>(r64), c = static_cast<int>(c64);
      DrawnCell cell;
      cell.column = scrollColumn + c;
      cell.row = scrollRow + r;
      cell.selected = InSelection({cell.column, cell.row});
      // Draw repeats this choice of image, and the two must agree because the clip box can depend
      // on the image.
      const SpriteRef& image = cell.selected && !frameImages[clickedIndex].imagePath.empty()
                                   ? frameImages[clickedIndex]
                                   : frameImages[normalIndex];
      cell.x = ClampToInt(static_cast<double>(pitchX) * c + image.x + offsetX);
      cell.y = ClampToInt(static_cast<double>(pitchY) * r + image.y + offsetY);
      const Box box = ClipBox(image);
      if (int64_t{cell.x} + image.width <= box.left || cell.x >= box.right ||
          int64_t{cell.y} + image.height <= box.top || cell.y >= box.bottom)
        continue;
      cell.item = ItemAt(cell.column, cell.row);
      if (cell.item < 0) continue;
      cells.push_back(cell);
    }
  }
  return cells;
}

void Sub_List::DrawClipped(SpriteRef& image, int x, int y, const Box& box) {
  const int64_t w = image.width, h = image.height;
  if (x + w <= box.left || x >= box.right || y + h <= box.top || y >= box.bottom) return;
  // Inside [x, x + w) and [y, y + h), which int holds.
  const int x0 = static_cast<int>(std::max<int64_t>(x, box.left));
  const int y0 = static_cast<int>(std::max<int64_t>(y, box.top));
  const int x1 = static_cast<int>(std::min(x + w, box.right));
  const int y1 = static_cast<int>(std::min(y + h, box.bottom));
  // The source offsets are how far into the image its visible part begins. A 60 pixel wide image
  // at x = -20, in a box from 0 to 100, is drawn at 0 from its pixel 20, 40 pixels wide.
  image.DrawPart(x0, y0, x0 - x, y0 - y, x1 - x0, y1 - y0);
}

void Sub_List::Draw() {
  if (collections.empty()) return;
  for (int index : backgroundIndices) {
    SpriteRef& b = frameImages[index];
    b.Draw(b.x, b.y, 0, 0, -1, -1);
  }
  up.Draw();
  down.Draw();
  left.Draw();
  right.Draw();
  const ListCollection& collection = collections[active];
  for (const DrawnCell& cell : Plan()) {
    const bool useClicked = cell.selected && !frameImages[clickedIndex].imagePath.empty();
    SpriteRef& image = frameImages[useClicked ? clickedIndex : normalIndex];
    const Box box = ClipBox(image);
    const ListItem& item = collection.items[cell.item];
    const int c = cell.column - scrollColumn, r = cell.row - scrollRow;
    // An item named "invisible" loses only this background; its caption and picture are still
    // drawn.
    if (!(!hasCellImage && !useClicked) && item.name != "invisible")
      DrawClipped(image, cell.x, cell.y, box);
    if (hasCaption) {
      caption.SetText(item.text);
      caption.x = ClampToInt(static_cast<double>(pitchX) * c + captionX + offsetX);
      caption.y = ClampToInt(static_cast<double>(pitchY) * r + captionY + offsetY);
      caption.Draw(ClampToInt(box.left), ClampToInt(box.top), ClampToInt(box.right - box.left),
                   ClampToInt(box.bottom - box.top));
    }
    if (item.imageIndex >= 0 && item.imageIndex < static_cast<int>(itemImages.size())) {
      SpriteRef& picture = itemImages[item.imageIndex];
      // Centres the picture in the area: 60 pixels in 100 start 20 in. A wider one hangs over both
      // sides and is cut only by the clip box.
      const int x = ClampToInt(static_cast<double>(pitchX) * c + area.x + offsetX +
                               (area.width - picture.width) / 2);
      const int y = ClampToInt(static_cast<double>(pitchY) * r + area.y + offsetY +
                               (area.height - picture.height) / 2);
      DrawClipped(picture, x, y, box);
    }
  }
}
