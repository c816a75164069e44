// The list's collections and items as the shell manages and reads them.
#include "gui/sub_list.h"

#include <algorithm>

#include "engine/render/bitmap.h"

// A positive value puts that column in the middle: with 5 visible columns, 7 gives scrollColumn 5.
// Zero or a negative value does the same for the row, with the sign dropped.
void Sub_List::SetValue(float v) {
  if (v > 0)
    scrollColumn = targetColumn = ClampToInt(v - static_cast<float>(visibleColumns / 2));
  else
    scrollRow = targetRow = ClampToInt(-v - static_cast<float>(visibleRows / 2));
}

// The selection holds cells, so the flags are cleared and worked out again from the items now
// standing there. Cells with a negative coordinate, as CellOf gives for an item without a place,
// and cells without an item set no flag.
void Sub_List::RefreshSelectedFlags() {
  if (active < 0 || active >= static_cast<int>(collections.size())) return;
  ListCollection& collection = collections[active];
  for (ListItem& item : collection.items) item.selected = 0;
  collection.savedColumn = scrollColumn;
  collection.savedRow = scrollRow;
  for (const Cell& cell : selection) {
    if (cell.first < 0 || cell.second < 0) continue;
    const int item = ItemAt(cell.first, cell.second);
    if (item >= 0) collection.items[item].selected = 1;
  }
}

void Sub_List::SetActiveCollection(std::string name) {
  if (collections.empty()) return;
  // Stores the outgoing collection's flags and scroll, so it has to run before the selection is
  // cleared and active changes. An unknown name leaves active as it is, and the same collection is
  // then restored from what was just stored.
  RefreshSelectedFlags();
  selection.clear();
  for (size_t i = 0; i < collections.size(); ++i)
    if (collections[i].name == name) {
      active = static_cast<int>(i);
      break;
    }
  ListCollection& collection = collections[active];
  scrollColumn = targetColumn = collection.savedColumn;
  scrollRow = targetRow = collection.savedRow;
  if (resourcesLoaded)
    for (const ListItem& item : collection.items)
      if (item.imageIndex >= 0 && !itemImages[item.imageIndex].bitmap)
        itemImages[item.imageIndex].Load();
  // The index rule can depend on totalRows, so the totals must belong to the new collection before
  // CellOf turns the flags back into cells.
  RecomputeTotals();
  for (size_t i = 0; i < collection.items.size(); ++i)
    if (collection.items[i].selected == 1) selection.push_back(CellOf(static_cast<int>(i)));
}

void Sub_List::AddItem(std::string collectionName, const std::string& itemName,
                       const std::string& imageFile, const std::wstring& text, int position) {
  ListCollection* collection = FindCollection(collectionName);
  if (!collection) return;
  ListItem item;
  item.name = itemName;
  item.text = text;
  if (!imageFile.empty()) {
    int slot;
    // Slots freed by RemoveItem are reused first. Items refer to pictures by index because growing
    // the vector can move its elements.
    if (!freeImageSlots.empty()) {
      slot = freeImageSlots.back();
      freeImageSlots.pop_back();
    } else {
      slot = static_cast<int>(itemImages.size());
      itemImages.emplace_back(this);
    }
    SpriteRef& picture = itemImages[slot];
    // Loaded even while the screen has no resources, because the width and height that Draw
    // centres by come from the bitmap.
    picture.Unload();
    picture.owner = this;
    picture.imagePath = imageFile;
    picture.blendMode = 1;
    picture.Load();
    if (picture.bitmap && picture.bitmap->IsReady()) {
      picture.width = picture.bitmap->GetWidth();
      picture.height = picture.bitmap->GetHeight();
    }
    // Kept for drawing while the screen has its resources; loaded with them otherwise.
    if (!resourcesLoaded) picture.Unload();
    item.imageIndex = slot;
  }
  std::vector<ListItem>& items = collection->items;
  items.push_back(std::move(item));
  // The new item moves down from the end by swaps, so the others keep their order: in a list of 4,
  // position 1 shifts the old items 1 to 3 to 2 to 4. A negative position, or one past the end,
  // leaves it last.
  if (position != -1 && position >= 0)
    for (size_t i = items.size() - 1; i > static_cast<size_t>(position) && i > 0; --i)
      std::swap(items[i], items[i - 1]);
  RecomputeTotals();
}

void Sub_List::AddItem(std::string collection, const std::string& itemName,
                       const std::string& imageFile, const std::string& text, int position) {
  AddItem(std::move(collection), itemName, imageFile, WidenBytes(text), position);
}

void Sub_List::RemoveItem(std::string collectionName, const std::string& itemName) {
  ListCollection* collection = FindCollection(collectionName);
  if (!collection) return;
  std::vector<ListItem>& items = collection->items;
  // Runs backwards so that an erase does not shift items still to be tested. Every item with the
  // name goes, and an empty name removes them all, which ClearItems relies on.
  for (size_t i = items.size(); i-- > 0;) {
    if (!itemName.empty() && items[i].name != itemName) continue;
    const int slot = items[i].imageIndex;
    if (slot >= 0 && slot < static_cast<int>(itemImages.size())) {
      itemImages[slot].Unload();
      itemImages[slot].imagePath.clear();
      // The slot is emptied but stays in the vector, since erasing it would shift the indices held
      // by other items.
      freeImageSlots.push_back(slot);
    }
    items.erase(items.begin() + static_cast<long>(i));
  }
  RecomputeTotals();
  // Looser than Clamp, to leave room for centred cells: with 10 columns and 5 visible the limit is
  // 8, where Clamp allows 5. SelectItem on column 9 gives 7, which this keeps.
  scrollColumn = std::min(scrollColumn, std::max(totalColumns - visibleColumns / 2, 0));
  scrollRow = std::min(scrollRow, std::max(totalRows - visibleRows / 2, 0));
}

// Acts only on the active collection and only when a single cell may be selected. The old
// selection is cleared before the search, so an unknown item name leaves nothing selected.
void Sub_List::SelectItem(const std::string& collectionName, const std::string& itemName, int) {
  if (maxSelected != 1 || collections.empty() || collections[active].name != collectionName)
    return;
  selection.clear();
  const std::vector<ListItem>& items = collections[active].items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name != itemName) continue;
    const Cell cell = CellOf(static_cast<int>(i));
    selection.push_back(cell);
    // Puts the cell in the middle, column 7 of 5 visible giving scrollColumn 5, but never scrolls
    // below 0. With no upper limit here, a last column can stand in the middle too.
    if (cell.first >= 0 && cell.first <= totalColumns)
      scrollColumn = targetColumn = std::max(cell.first - visibleColumns / 2, 0);
    if (cell.second >= 0 && cell.second <= totalRows)
      scrollRow = targetRow = std::max(cell.second - visibleRows / 2, 0);
  }
}

void Sub_List::ScrollTo(const std::string& collectionName, int column, int row, bool animate) {
  if (maxSelected != 1 || collections.empty()) return;
  if (collections[active].name != collectionName) {
    // A collection that is not active only gets its flag and saved scroll changed;
    // SetActiveCollection later turns them into the selection and the scroll.
    for (ListCollection& collection : collections) {
      if (collection.name != collectionName) continue;
      for (ListItem& item : collection.items) item.selected = 0;
      // The index rule of the active grid, as the shell's collections share one layout.
      const int item = ItemAt(column, row);
      // ItemAt answers for the active collection, which may have more items than this one, so the
      // index is checked again.
      if (item >= 0 && item < static_cast<int>(collection.items.size()))
        collection.items[item].selected = 1;
      if (column >= 0 && row >= 0) {
        collection.savedColumn = column;
        collection.savedRow = row;
      }
    }
    return;
  }
  selection.clear();
  if (column >= 0) {
    if (animate) {
      // Update coasts on this speed once the pointer is up. The run aims to bring the column to
      // the first visible place, while the jump below puts it in the middle.
      velocityX = ScrollVelocity(scrollColumn, column, pitchX);
      targetColumn = column;
      dragging = true;
    } else {
      scrollColumn = targetColumn = column - visibleColumns / 2;
    }
  }
  if (row >= 0) {
    if (animate) {
      targetRow = row;
      dragging = true;
    } else {
      scrollRow = targetRow = row - visibleRows / 2;
    }
  }
  if (scrollRow < 0) {
    if (animate)
      targetRow = row;
    else
      scrollRow = targetRow = 0;
  }
  if (animate) {
    if (scrollColumn < 0) velocityX = ScrollVelocity(scrollColumn, column, pitchX);
    return;
  }
  // Centring a cell near the start gives a negative scroll: column 1 with 5 visible gives -1,
  // raised to 0 here. This precedes RefreshSelectedFlags, which saves the scroll.
  if (scrollColumn < 0) scrollColumn = targetColumn = 0;
  if (column >= 0 && row >= 0) {
    selection.push_back({column, row});
    RefreshSelectedFlags();
  }
}

std::vector<std::pair<std::string, std::string>> Sub_List::GetSelectedItems(
    const std::string& collectionName) {
  // Brings the active collection's flags up to date; the others keep those stored when they were
  // left or set by ScrollTo. The result follows the order of the items, not of the clicks, and an
  // empty collection name takes in all collections.
  RefreshSelectedFlags();
  std::vector<std::pair<std::string, std::string>> result;
  for (const ListCollection& collection : collections) {
    if (!collectionName.empty() && collection.name != collectionName) continue;
    for (const ListItem& item : collection.items)
      if (item.selected) result.push_back({item.name, collection.name});
  }
  return result;
}

std::string Sub_List::GetSelectedItemName(const std::string& collectionName) {
  RefreshSelectedFlags();
  // In autoselect mode the middle cell is not settled until the offset is 0, so no name is given
  // before that.
  if (autoselect && (offsetX != 0 || offsetY != 0)) return {};
  const ListCollection* found = nullptr;
  // The active collection goes first when names repeat; among the others the last match wins.
  if (!collections.empty() && collections[active].name == collectionName) {
    found = &collections[active];
  } else {
    for (const ListCollection& collection : collections)
      if (collection.name == collectionName) found = &collection;
  }
  if (!found || maxSelected != 1) return {};
  for (const ListItem& item : found->items)
    if (item.selected == 1) return item.name;
  return {};
}

// A speed counts only while there are cells left in its direction, since at the edge it merely
// runs down without moving the grid. The target tests cover arrow steps and the snap to a
// neighbouring cell, but not a small offset settling back to 0.
bool Sub_List::IsScrolling() {
  const bool horizontal = (velocityX > 0 && scrollColumn + visibleColumns < totalColumns) ||
                          (velocityX < 0 && scrollColumn > 0);
  const bool vertical = (velocityY > 0 && scrollRow + visibleRows < totalRows) ||
                        (velocityY < 0 && scrollRow > 0);
  return horizontal || vertical || targetColumn != scrollColumn || targetRow != scrollRow;
}
