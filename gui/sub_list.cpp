// The list: its layout from the layer records, the grid's arithmetic and its resources.
// Input, drawing and the items the shell manages stand in sub_list_input.cpp,
// sub_list_draw.cpp and sub_list_items.cpp.
#include "gui/sub_list.h"

#include <algorithm>
#include <cmath>

namespace {

// An attribute the tag lacks reads as 0, which for "dx" or "dy" is not the same as -1, the setting
// for a computed size.
int Truncated(const MarkupTag& tag, const char* name) { return TagTruncated(tag.Get(name, 0)); }

}  // namespace

// The selection starts with one entry that names no cell, the same pair CellOf and CellUnder
// return when they find none.
Sub_List::Sub_List() { selection.push_back({-1, -1}); }

// Serves the four arrows: the prefix picks their layers, so "left_" and "area" make "left_area",
// while the sound names have no prefix and are shared.
void Sub_List::SetUpSkin(ButtonSkin& skin, const std::vector<LayerRecord>& records,
                         const char* prefix) {
  const std::string p = prefix;
  auto image = [&](const char* name) { return Find(records, (p + name).c_str()); };
  skin.Setup(0, image("area"), image("normal"), image("clicked"), image("disabled"),
             image("normal_over"), image("clicked_over"), image("disabled_over"),
             FindSound(records, "sound_pressed", env->defaultPressSound),
             FindSound(records, "sound_released", env->defaultReleaseSound));
}

void Sub_List::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  caption.SetEnv(*env);
  visibleColumns = Truncated(tag, "x");
  visibleRows = Truncated(tag, "y");
  // The settings keep what the tag says, -1 included, because ItemAt and CellOf choose the fill
  // direction by them; the totals are what RecomputeTotals may replace.
  columnsSetting = totalColumns = Truncated(tag, "dx");
  rowsSetting = totalRows = Truncated(tag, "dy");
  startColumn = tag.Has("startx", nullptr) ? TagInteger(tag.Get("startx", 0)) : 0;
  startRow = tag.Has("starty", nullptr) ? TagInteger(tag.Get("starty", 0)) : 0;

  bool anySet = false;
  std::string lastSet;
  for (const LayerRecord& record : records) {
    MarkupTag layer;
    layer.Parse(record.name.c_str());
    if (layer.Has("background", nullptr)) {
      // Stored as an index, since frameImages still grows here and growing may move its elements,
      // leaving pointers stale.
      backgroundIndices.push_back(static_cast<int>(frameImages.size()));
      frameImages.push_back(From(record));
    }
    if (layer.Has("label", nullptr)) hasCaption = true;
    // The item's own name comes first, then the groups': the item layer names the item.
    layer.Parse(record.groupPath.c_str());
    if (!layer.Has("set", nullptr)) continue;
    const std::string& set = layer.Get("set", 0);
    // A new collection begins whenever the set name differs from the one before, so the layers of
    // a set must stand together: a name that returns later opens a second collection, which
    // FindCollection does not reach. anySet covers a first set whose name is empty.
    if (!anySet || set != lastSet) {
      ListCollection collection;
      collection.name = set;
      collection.savedColumn = startColumn;
      collection.savedRow = startRow;
      collections.push_back(std::move(collection));
      lastSet = set;
      anySet = true;
    }
    ListItem item;
    item.name = layer.Get("name", 0);
    item.text = WidenBytes(layer.Get("description", 0));
    // An item without a name still takes a place in the grid but adds no picture, so item
    // positions and itemImages indices can differ.
    if (!item.name.empty()) {
      item.imageIndex = static_cast<int>(itemImages.size());
      itemImages.push_back(From(record));
    }
    collections.back().items.push_back(std::move(item));
  }

  SetUpSkin(up, records, "up_");
  SetUpSkin(down, records, "down_");
  SetUpSkin(left, records, "left_");
  SetUpSkin(right, records, "right_");
  // Has to follow the loop above, which fills the collections.
  SetActiveCollection(tag.Get("collection", 0));

  maxSelected = tag.Has("max_selected", nullptr) ? TagInteger(tag.Get("max_selected", 0)) : 1;
  if (tag.Has("scroll_speed", nullptr))
    scrollSpeed = static_cast<float>(TagNumber(tag.Get("scroll_speed", 0)));
  if (tag.Has("keys", "off")) keysEnabled = false;
  // Reads maxSelected, so that must be set first; a list that allows no selection does not select
  // by itself.
  autoselect = maxSelected != 0 && tag.Has("autoselect", nullptr);
  followingSelection = tag.Has("following_selection", nullptr);

  if (hasCaption) {
    SetUpCaption(caption, this, records, tag, *env);
    captionX = caption.x;
    captionY = caption.y;
  }
  normalIndex = static_cast<int>(frameImages.size());
  frameImages.push_back(Find(records, "normal"));
  clickedIndex = static_cast<int>(frameImages.size());
  frameImages.push_back(Find(records, "clicked"));

  area = Find(records, "area");
  clip = Find(records, "cliprect");
  // Without a "normal" picture the area layer's description takes its place. It is a separate
  // reference, so area keeps its own rectangle for the grid.
  hasCellImage = !frameImages[normalIndex].imagePath.empty();
  if (!hasCellImage) frameImages[normalIndex] = area.Describe();

  pitchX = area.width;
  pitchY = area.height;
  for (const LayerRecord& record : records) {
    MarkupTag layer;
    layer.Parse(record.name.c_str());
    if (record.visible == 0 || !layer.Has("area2", nullptr)) continue;
    const SpriteRef second = From(record);
    // The offset from the first cell to the one diagonally next to it: area at 10 and area2 at 74
    // give a pitch of 64. It must be positive both ways, or CellUnder finds no cells. Without
    // area2 the cells touch.
    pitchX = second.x - area.x;
    pitchY = second.y - area.y;
    break;
  }
}

// The pointer leads into the collections vector and goes stale once that vector grows.
ListCollection* Sub_List::FindCollection(const std::string& name) {
  for (ListCollection& c : collections)
    if (c.name == name) return &c;
  return nullptr;
}

int Sub_List::ItemCount() const {
  if (active < 0 || active >= static_cast<int>(collections.size())) return 0;
  return static_cast<int>(collections[active].items.size());
}

// Run this after the number of items changes. With 7 items and "dy" 3, 7 / 3 rounds up to 3
// columns; when neither setting is -1 the totals stay as they were.
void Sub_List::RecomputeTotals() {
  const int n = ItemCount();
  if (columnsSetting == -1 && rowsSetting != 0)
    totalColumns = static_cast<int>(std::ceil(static_cast<float>(n) / rowsSetting));
  if (rowsSetting == -1 && columnsSetting != 0)
    totalRows = static_cast<int>(std::ceil(static_cast<float>(n) / columnsSetting));
  // Must come last: with both settings at -1 the two branches above have just stored negative
  // totals, which this replaces with a square. 7 items give a root of about 2.65, so 3 by 3.
  if (columnsSetting == -1 && rowsSetting == -1)
    totalColumns = totalRows = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
}

// Columns filled top to bottom when "dx" is -1; rows filled left to right otherwise (also
// when both settings are given).
int Sub_List::ItemAt(int column, int row) const {
  if (column < 0 || row < 0) return -1;
  long long index;
  if (columnsSetting == -1) {
    const int r = rowsSetting == -1 ? totalRows : rowsSetting;
    if (r <= 0) return -1;
    if (row >= r) return -1;
    // With 3 rows, column 1 and row 2 give 1 * 3 + 2 = 5. The product is taken in 64 bits, so a
    // far column cannot wrap round to a valid item.
    index = static_cast<long long>(column) * r + row;
  } else {
    if (columnsSetting <= 0 || column >= columnsSetting) return -1;
    index = static_cast<long long>(row) * columnsSetting + column;
  }
  return index < ItemCount() ? static_cast<int>(index) : -1;
}

// The inverse of ItemAt, with the same choice of direction: 5 with 3 rows gives column 1, row 2,
// and 6 with 4 columns gives column 2, row 1. The item is not checked against ItemCount.
Sub_List::Cell Sub_List::CellOf(int item) const {
  if (item < 0) return {-1, -1};
  if (columnsSetting == -1) {
    const int r = rowsSetting == -1 ? totalRows : rowsSetting;
    if (r <= 0) return {-1, -1};  // "dy" 0 has no rows to divide the items into
    return {item / r, item % r};
  }
  if (columnsSetting <= 0) return {-1, -1};
  return {item % columnsSetting, item / columnsSetting};
}

Sub_List::Cell Sub_List::CellUnder(int px, int py) const {
  const int dx = px - area.x, dy = py - area.y;
  // A zero pitch would divide by zero: such a grid has no cells to hit.
  if (dx < 0 || dy < 0 || pitchX <= 0 || pitchY <= 0) return {-1, -1};
  int column = dx / pitchX, row = dy / pitchY;
  // The space between cells belongs to none. With a pitch of 70 and an area 64 wide, a dx of 206
  // is 66 into column 2 and misses.
  if (dx - column * pitchX >= area.width || dy - row * pitchY >= area.height) return {-1, -1};
  if (column >= visibleColumns) column = -1;
  if (row >= visibleRows) row = -1;
  if (column < 0 || row < 0) return {-1, -1};
  // The scroll position turns the place on screen into a place in the whole grid. There may be no
  // item there; ItemAt then gives -1.
  return {scrollColumn + column, scrollRow + row};
}

bool Sub_List::InSelection(const Cell& cell) const {
  return std::find(selection.begin(), selection.end(), cell) != selection.end();
}

// Can be called again after images were added, since those that hold a bitmap are passed over. The
// area and clip rectangles are not loaded; they serve as geometry.
void Sub_List::LoadResources() {
  resourcesLoaded = true;
  for (SpriteRef& image : frameImages)
    if (!image.bitmap) image.Load();
  for (SpriteRef& image : itemImages)
    if (!image.bitmap) image.Load();
  up.LoadResources();
  down.LoadResources();
  left.LoadResources();
  right.LoadResources();
}

// Paths and rectangles stay, so LoadResources can bring the pictures back.
void Sub_List::UnloadResources() {
  resourcesLoaded = false;
  for (SpriteRef& image : frameImages) image.Unload();
  for (SpriteRef& image : itemImages) image.Unload();
  up.UnloadResources();
  down.UnloadResources();
  left.UnloadResources();
  right.UnloadResources();
}
