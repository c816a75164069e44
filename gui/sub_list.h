// The list: the items of one of several named collections on a grid of cells that scrolls
// cell by cell with a smooth pixel offset, by arrows, keys and drags with inertia, with a
// selection of up to "max_selected" cells (or the middle cell, in autoselect mode).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gui/button_skin.h"
#include "gui/control_env.h"
#include "gui/text_label.h"

struct ListItem {
  std::string name;  // "invisible" draws no cell background
  std::wstring text;
  int selected = 0;
  int imageIndex = -1;
};

struct ListCollection {
  std::string name;
  int savedColumn = 0, savedRow = 0;
  std::vector<ListItem> items;
};

class Sub_List : public StandardControl {
 public:
  using Cell = std::pair<int, int>;  // column, row
  // One cell of the drawing: where its background stands and which item it shows.
  struct DrawnCell {
    int column = 0, row = 0;  // grid coordinates, scroll included
    int item = -1;
    int x = 0, y = 0;  // the cell image's position
    bool selected = false;
  };

  Sub_List();
  Sub_Controll* Create() override { return new Sub_List; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) override;
  void Draw() override;
  void Update() override;
  void LoadResources() override;
  void UnloadResources() override;
  void SetValue(float v) override;
  bool IsClicked() override { return clicked; }
  void CancelPress() override {
    for (ButtonSkin* arrow : {&up, &down, &left, &right}) arrow->CancelPress();
  }
  std::vector<std::pair<std::string, std::string>> GetSelectedItems(
      const std::string& collection) override;
  std::string GetSelectedItemName(const std::string& collection) override;
  void SetActiveCollection(std::string name) override;
  void AddItem(std::string collection, const std::string& itemName, const std::string& imageFile,
               const std::wstring& text, int position) override;
  void AddItem(std::string collection, const std::string& itemName, const std::string& imageFile,
               const std::string& text, int position) override;
  void SelectItem(const std::string& collection, const std::string& itemName, int flag) override;
  void ScrollTo(const std::string& collection, int column, int row, bool animate) override;
  void RemoveItem(std::string collection, const std::string& itemName) override;
  void ClearItems(const std::string& collection) override { RemoveItem(collection, ""); }
  bool IsScrolling() override;

  // The item shown at a grid cell, or -1.
  int ItemAt(int column, int row) const;
  // The cell of an item, or (-1, -1) when the settings give it none.
  Cell CellOf(int item) const;
  // The grid cell under a point, or (-1, -1).
  Cell CellUnder(int px, int py) const;
  void RecomputeTotals();
  // The items' selected flags from the selection (and the collection's saved scroll).
  void RefreshSelectedFlags();
  std::vector<DrawnCell> Plan() const;
  int ItemCount() const;
  // The smallest speed whose run v, v - 1, ..., 1 covers the cells between a and b.
  static int ScrollVelocity(int from, int to, int cellSize);

  ButtonSkin up, down, left, right;
  SpriteRef area;
  SpriteRef clip;
  TextLabel caption;
  int captionX = 0, captionY = 0;
  int visibleColumns = 0, visibleRows = 0;
  int columnsSetting = 0, rowsSetting = 0;
  int scrollColumn = 0, scrollRow = 0;
  int totalColumns = 0, totalRows = 0;
  int startColumn = 0, startRow = 0;
  int targetColumn = 0, targetRow = 0;
  int dragX = 0, dragY = 0, largestDragX = 0, largestDragY = 0;
  int maxSelected = 1;
  bool resourcesLoaded = false;
  bool pressedInside = false;
  bool moving = false;
  bool clicked = false;
  bool followingSelection = false;
  bool hasCaption = false;
  bool hasCellImage = false;
  bool dragging = false;
  bool autoselect = false;
  bool keysEnabled = true;
  float scrollSpeed = 2.0f;
  std::vector<SpriteRef> itemImages;
  std::vector<int> freeImageSlots;
  std::vector<SpriteRef> frameImages;
  std::vector<int> backgroundIndices;
  int normalIndex = -1, clickedIndex = -1;
  std::vector<Cell> selection;
  int pitchX = 0, pitchY = 0;
  int velocityX = 0, velocityY = 0;
  float offsetX = 0.0f, offsetY = 0.0f;
  int active = 0;
  std::vector<ListCollection> collections;
  // The key repeat's time stamp in 60 Hz ticks; -1 until first used.
  int64_t repeatStamp = -1;

 private:
  struct Box {
    int64_t left, top, right, bottom;
  };
  // Grid cells from first to last, inclusive; empty when a last is below its first.
  struct CellRange {
    int firstColumn, lastColumn, firstRow, lastRow;
  };
  // The cells that can hold an item of the active collection under the index rule.
  CellRange ItemCells() const;
  void SetUpSkin(ButtonSkin& skin, const std::vector<LayerRecord>& records, const char* prefix);
  void Wrap();
  void Clamp();
  void ArrowsAndKeys();
  void Drag(int px, int py, int qx, int qy, bool down, bool downBefore);
  void Click(const Cell& hover);
  Box ClipBox(const SpriteRef& cellImage) const;
  void DrawClipped(SpriteRef& image, int x, int y, const Box& box);
  ListCollection* FindCollection(const std::string& name);
  bool InSelection(const Cell& cell) const;
};
