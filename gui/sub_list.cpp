#include "gui/sub_list.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/bitmap.h"
#include "engine/window/input.h"

namespace {

int Sign(float v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

int Truncated(const MarkupTag& tag, const char* name) { return TagTruncated(tag.Get(name, 0)); }

}  // namespace

Sub_List::Sub_List() { selection.push_back({-1, -1}); }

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
      backgroundIndices.push_back(static_cast<int>(frameImages.size()));
      frameImages.push_back(From(record));
    }
    if (layer.Has("label", nullptr)) hasCaption = true;
    // The item's own name comes first, then the groups': the item layer names the item.
    layer.Parse(record.groupPath.c_str());
    if (!layer.Has("set", nullptr)) continue;
    const std::string& set = layer.Get("set", 0);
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
  SetActiveCollection(tag.Get("collection", 0));

  maxSelected = tag.Has("max_selected", nullptr) ? TagInteger(tag.Get("max_selected", 0)) : 1;
  if (tag.Has("scroll_speed", nullptr))
    scrollSpeed = static_cast<float>(TagNumber(tag.Get("scroll_speed", 0)));
  if (tag.Has("keys", "off")) keysEnabled = false;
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
  hasCellImage = !frameImages[normalIndex].imagePath.empty();
  if (!hasCellImage) frameImages[normalIndex] = area.Describe();

  pitchX = area.width;
  pitchY = area.height;
  for (const LayerRecord& record : records) {
    MarkupTag layer;
    layer.Parse(record.name.c_str());
    if (record.visible == 0 || !layer.Has("area2", nullptr)) continue;
    const SpriteRef second = From(record);
    pitchX = second.x - area.x;
    pitchY = second.y - area.y;
    break;
  }
}

ListCollection* Sub_List::FindCollection(const std::string& name) {
  for (ListCollection& c : collections)
    if (c.name == name) return &c;
  return nullptr;
}

int Sub_List::ItemCount() const {
  if (active < 0 || active >= static_cast<int>(collections.size())) return 0;
  return static_cast<int>(collections[active].items.size());
}

void Sub_List::RecomputeTotals() {
  const int n = ItemCount();
  if (columnsSetting == -1 && rowsSetting != 0)
    totalColumns = static_cast<int>(std::ceil(static_cast<float>(n) / rowsSetting));
  if (rowsSetting == -1 && columnsSetting != 0)
    totalRows = static_cast<int>(std::ceil(static_cast<float>(n) / columnsSetting));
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
    index = static_cast<long long>(column) * r + row;
  } else {
    if (columnsSetting <= 0 || column >= columnsSetting) return -1;
    index = static_cast<long long>(row) * columnsSetting + column;
  }
  return index < ItemCount() ? static_cast<int>(index) : -1;
}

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
  if (dx - column * pitchX >= area.width || dy - row * pitchY >= area.height) return {-1, -1};
  if (column >= visibleColumns) column = -1;
  if (row >= visibleRows) row = -1;
  if (column < 0 || row < 0) return {-1, -1};
  return {scrollColumn + column, scrollRow + row};
}

int Sub_List::ScrollVelocity(int from, int to, int cellSize) {
  const double distance = std::fabs(static_cast<double>(to) - from) * cellSize;
  const int v = ClampToInt(std::ceil((std::sqrt(8.0 * distance + 1.0) - 1.0) / 2.0));
  return to > from ? v : -v;
}

void Sub_List::Wrap() {
  // A pitch of 0 would never wrap and divides by zero.
  if (pitchX > 0 && std::fabs(offsetX) >= pitchX) {
    scrollColumn -= Sign(offsetX);
    offsetX = static_cast<float>(ClampToInt(offsetX) % pitchX);
  }
  if (pitchY > 0 && std::fabs(offsetY) >= pitchY) {
    scrollRow -= Sign(offsetY);
    offsetY = static_cast<float>(ClampToInt(offsetY) % pitchY);
  }
}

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
  if ((std::abs(largestDragX) >= 6 || std::abs(largestDragY) >= 6) && (dragging || pressedInside)) {
    offsetX += static_cast<float>(px - qx);
    offsetY += static_cast<float>(py - qy);
    Wrap();
    Clamp();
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
  left.SetEnabled(scrollColumn > 0);
  right.SetEnabled(scrollColumn + visibleColumns < std::min(n, totalColumns));
  up.SetEnabled(scrollRow > 0);
  down.SetEnabled(scrollRow + visibleRows < std::min(n, totalRows));

  moving = false;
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
  if (!p.down && !followed) pressedInside = dragging = false;

  clicked = false;
  if (!p.down && p.downBefore && std::abs(largestDragX) < 6 && std::abs(largestDragY) < 6 &&
      hover.first >= 0 && hover.second >= 0)
    Click(hover);

  if (!dragging && !moving && velocityX == 0 && velocityY == 0) {
    targetColumn = scrollColumn;
    targetRow = scrollRow;
    if (offsetX > pitchX / 2) targetColumn = scrollColumn - 1;
    else if (offsetX < -(pitchX / 2)) targetColumn = scrollColumn + 1;
    if (offsetY > pitchY / 2) targetRow = scrollRow - 1;
    else if (offsetY < -(pitchY / 2)) targetRow = scrollRow + 1;
  }
}

bool Sub_List::InSelection(const Cell& cell) const {
  return std::find(selection.begin(), selection.end(), cell) != selection.end();
}

Sub_List::Box Sub_List::ClipBox(const SpriteRef& cellImage) const {
  if (clip.width || clip.height)
    return {clip.x, clip.y, int64_t{clip.x} + clip.width, int64_t{clip.y} + clip.height};
  return {cellImage.x, cellImage.y, cellImage.x + int64_t{visibleColumns} * pitchX,
          cellImage.y + int64_t{visibleRows} * pitchY};
}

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
      const int x = ClampToInt(static_cast<double>(pitchX) * c + area.x + offsetX +
                               (area.width - picture.width) / 2);
      const int y = ClampToInt(static_cast<double>(pitchY) * r + area.y + offsetY +
                               (area.height - picture.height) / 2);
      DrawClipped(picture, x, y, box);
    }
  }
}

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

void Sub_List::UnloadResources() {
  resourcesLoaded = false;
  for (SpriteRef& image : frameImages) image.Unload();
  for (SpriteRef& image : itemImages) image.Unload();
  up.UnloadResources();
  down.UnloadResources();
  left.UnloadResources();
  right.UnloadResources();
}

void Sub_List::SetValue(float v) {
  if (v > 0)
    scrollColumn = targetColumn = ClampToInt(v - static_cast<float>(visibleColumns / 2));
  else
    scrollRow = targetRow = ClampToInt(-v - static_cast<float>(visibleRows / 2));
}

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
    if (!freeImageSlots.empty()) {
      slot = freeImageSlots.back();
      freeImageSlots.pop_back();
    } else {
      slot = static_cast<int>(itemImages.size());
      itemImages.emplace_back(this);
    }
    SpriteRef& picture = itemImages[slot];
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
  for (size_t i = items.size(); i-- > 0;) {
    if (!itemName.empty() && items[i].name != itemName) continue;
    const int slot = items[i].imageIndex;
    if (slot >= 0 && slot < static_cast<int>(itemImages.size())) {
      itemImages[slot].Unload();
      itemImages[slot].imagePath.clear();
      freeImageSlots.push_back(slot);
    }
    items.erase(items.begin() + static_cast<long>(i));
  }
  RecomputeTotals();
  scrollColumn = std::min(scrollColumn, std::max(totalColumns - visibleColumns / 2, 0));
  scrollRow = std::min(scrollRow, std::max(totalRows - visibleRows / 2, 0));
}

void Sub_List::SelectItem(const std::string& collectionName, const std::string& itemName, int) {
  if (maxSelected != 1 || collections.empty() || collections[active].name != collectionName)
    return;
  selection.clear();
  const std::vector<ListItem>& items = collections[active].items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].name != itemName) continue;
    const Cell cell = CellOf(static_cast<int>(i));
    selection.push_back(cell);
    if (cell.first >= 0 && cell.first <= totalColumns)
      scrollColumn = targetColumn = std::max(cell.first - visibleColumns / 2, 0);
    if (cell.second >= 0 && cell.second <= totalRows)
      scrollRow = targetRow = std::max(cell.second - visibleRows / 2, 0);
  }
}

void Sub_List::ScrollTo(const std::string& collectionName, int column, int row, bool animate) {
  if (maxSelected != 1 || collections.empty()) return;
  if (collections[active].name != collectionName) {
    for (ListCollection& collection : collections) {
      if (collection.name != collectionName) continue;
      for (ListItem& item : collection.items) item.selected = 0;
      // The index rule of the active grid, as the shell's collections share one layout.
      const int item = ItemAt(column, row);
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
  if (scrollColumn < 0) scrollColumn = targetColumn = 0;
  if (column >= 0 && row >= 0) {
    selection.push_back({column, row});
    RefreshSelectedFlags();
  }
}

std::vector<std::pair<std::string, std::string>> Sub_List::GetSelectedItems(
    const std::string& collectionName) {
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
  if (autoselect && (offsetX != 0 || offsetY != 0)) return {};
  const ListCollection* found = nullptr;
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

bool Sub_List::IsScrolling() {
  const bool horizontal = (velocityX > 0 && scrollColumn + visibleColumns < totalColumns) ||
                          (velocityX < 0 && scrollColumn > 0);
  const bool vertical = (velocityY > 0 && scrollRow + visibleRows < totalRows) ||
                        (velocityY < 0 && scrollRow > 0);
  return horizontal || vertical || targetColumn != scrollColumn || targetRow != scrollRow;
}
