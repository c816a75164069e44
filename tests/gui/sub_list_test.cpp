// Lists made from their layers: grid sizes and item places over the settings, click versus
// drag, fling and stop, arrow keys with repeat and "keys=off", the selection at the last
// column, autoselect settling, "max_selected", and the configurations that used to divide
// by zero; item images growing under the sanitizers.
#include "gui/sub_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/window/input.h"
#include "tests/engine/render/image_support.h"
#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;

class ListTest : public guitest::ControlTest {
 protected:
  // Cells 50 x 40 from (100, 100); n items "i0"... in the set "res"; a right arrow at
  // (400, 100) when asked.
  Sub_List* List(const std::string& settings, int n, bool arrow = false, int areaWidth = 50,
                 int areaHeight = 40) {
    const std::string g = "<list name=l " + settings + ">";
    std::vector<LayerRecord> records = {
        Layer("<normal>", g, Picture("cell.png"), 100, 100, 50, 40),
        Layer("<clicked>", g, Picture("sel.png"), 100, 100, 50, 40),
        Layer("<area>", g, "", 100, 100, areaWidth, areaHeight)};
    if (arrow) records.push_back(Layer("<right_normal>", g, Picture("right.png"), 400, 100, 20, 20));
    for (int i = 0; i < n; ++i)
      records.push_back(Layer("<name=i" + std::to_string(i) + " description=\"item " +
                                  std::to_string(i) + "\">",
                              g + "/<set=res>", Picture("item.png"), 0, 0, 20, 20));
    Sub_List* list = Make<Sub_List>(records);
    if (list) Opaque(list->right);
    return list;
  }
  // Steps with the pointer held still (or released) at a point.
  void Hold(float x, float y, int buttons, int steps) {
    for (int i = 0; i < steps; ++i) Step(x, y, buttons);
  }
};

TEST_F(ListTest, GridSizesAndItemPlacesFollowTheSettings) {
  const struct {
    const char* settings;
    int items, totalColumns, totalRows, column, row, item;
  } cases[] = {{"x=1 y=5 dx=1 dy=-1", 12, 1, 12, 0, 7, 7},
               {"x=4 y=1 dx=-1 dy=1", 10, 10, 1, 6, 0, 6},
               {"x=2 y=3 dx=-1 dy=3", 10, 4, 3, 2, 1, 7},
               {"x=4 y=4 dx=-1 dy=-1", 10, 4, 4, 1, 2, 6},
               {"x=3 y=3 dx=3 dy=3", 9, 3, 3, 1, 2, 7},  // both given: rows left to right
               {"x=3 y=3 dx=-1 dy=3", 10, 4, 3, 3, 1, 10}};  // past the items: nothing
  for (const auto& c : cases) {
    Sub_List* list = List(c.settings, c.items);
    ASSERT_NE(list, nullptr) << c.settings;
    EXPECT_EQ(list->control->typeName, "list");
    EXPECT_EQ(list->totalColumns, c.totalColumns) << c.settings;
    EXPECT_EQ(list->totalRows, c.totalRows) << c.settings;
    EXPECT_EQ(list->ItemAt(c.column, c.row), c.item < c.items ? c.item : -1) << c.settings;
    if (c.item < c.items) {
      EXPECT_EQ(list->CellOf(c.item), (Sub_List::Cell{c.column, c.row})) << c.settings;
    }
  }

  // One column of 12: the down arrow is enabled while scroll row + 5 < 12.
  Sub_List* column = List("x=1 y=5 dx=1 dy=-1", 12);
  for (auto [row, enabled] : {std::pair{6, true}, std::pair{7, false}}) {
    column->scrollRow = column->targetRow = row;
    Step(0, 0, 0, column);
    EXPECT_EQ(!column->down.disabled, enabled) << row;
  }
}

TEST_F(ListTest, LessThanSixPixelsIsAClickSixIsADrag) {
  Sub_List* list = List("x=4 y=1 dx=-1 dy=1", 10);
  Step(160, 110, 0);
  Step(160, 110, 1);
  Step(165, 110, 1);
  Step(165, 110, 0);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i1");

  Step(260, 110, 0);
  Step(260, 110, 1);
  Step(254, 110, 1);
  EXPECT_TRUE(list->dragging);
  EXPECT_FLOAT_EQ(list->offsetX, -6.0f);
  Step(254, 110, 0);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i1");  // no click
}

TEST_F(ListTest, AFlingSlowsByOnePixelPerStepAndAFlickStopsDead) {
  Sub_List* list = List("x=4 y=1 dx=-1 dy=1", 20);
  Step(290, 110, 0);
  Step(290, 110, 1);
  float x = 290;
  for (int i = 0; i < 4; ++i) Step(x -= 10, 110, 1);
  ASSERT_GT(list->velocityX, 0);
  Step(x, 110, 0);
  int velocity = list->velocityX;
  const int column = list->scrollColumn;
  EXPECT_TRUE(list->IsScrolling());
  for (int i = 0; i < 5; ++i) {
    Step(x, 110, 0);
    EXPECT_EQ(list->velocityX, velocity - 1);
    velocity = list->velocityX;
  }
  EXPECT_GT(list->scrollColumn, column);

  Sub_List* flick = List("x=4 y=1 dx=-1 dy=1", 20);
  Step(290, 110, 0, flick);
  Step(290, 110, 1, flick);
  Step(280, 110, 1, flick);
  Step(250, 110, 1, flick);
  EXPECT_EQ(flick->velocityX, 0);  // 5 + 30 is past 25
  Step(250, 110, 0, flick);
  EXPECT_EQ(flick->velocityX, 0);
}

TEST_F(ListTest, ArrowKeysRepeatAfterFifteenTicksUnlessKeysAreOff) {
  Sub_List* list = List("x=4 y=1 dx=-1 dy=1 scroll_speed=10", 20);
  keys[Oz3::kKeyRight] = 1;
  Step(0, 0, 0, list);
  EXPECT_EQ(list->targetColumn, 1);
  for (int k = 1; k < 16; ++k) Step(0, 0, 0, list);
  EXPECT_EQ(list->scrollColumn, 1);
  EXPECT_EQ(list->targetColumn, 1);
  Step(0, 0, 0, list);  // 16 ticks after the press
  EXPECT_EQ(list->targetColumn, 2);
  keys[Oz3::kKeyRight] = 0;

  Sub_List* off = List("x=4 y=1 dx=-1 dy=1 keys=off", 20, true);
  keys[Oz3::kKeyRight] = 1;
  for (int k = 0; k < 20; ++k) Step(0, 0, 0, off);
  EXPECT_EQ(off->targetColumn, 0);
  keys[Oz3::kKeyRight] = 0;
  Click(410, 110, off);  // the arrow skin still scrolls
  EXPECT_EQ(off->targetColumn, 1);
}

TEST_F(ListTest, AtTheLastColumnTheRightKeyMovesTheSelection) {
  Sub_List* list = List("x=4 y=1 dx=-1 dy=1", 10);
  list->ScrollTo("res", 8, 0, false);
  EXPECT_EQ(list->scrollColumn, 6);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i8");
  Step(0, 0, 0, list);
  EXPECT_TRUE(list->right.disabled);
  for (int i = 0; i < 3; ++i) {
    keys[Oz3::kKeyRight] = 1;
    Step(0, 0, 0, list);
    keys[Oz3::kKeyRight] = 0;
    Step(0, 0, 0, list);
  }
  EXPECT_EQ(list->GetSelectedItemName("res"), "i9");
  EXPECT_EQ(list->scrollColumn, 6);
}

TEST_F(ListTest, AutoselectSettlesOnTheNearerCellAndFlingsAClickedOneToTheMiddle) {
  Sub_List* list = List("x=3 y=1 dx=-1 dy=1 autoselect", 10);
  Step(180, 110, 0);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i1");
  Step(180, 110, 1);
  for (int i = 0; i < 5; ++i) Step(180.0f - 6 * (i + 1), 110, 1);
  Hold(150, 110, 1, 8);  // held still: the velocity halves away
  EXPECT_EQ(list->velocityX, 0);
  EXPECT_FLOAT_EQ(list->offsetX, -30.0f);
  Step(150, 110, 0);
  EXPECT_EQ(list->GetSelectedItemName("res"), "");  // between cells
  Hold(150, 110, 0, 40);
  EXPECT_EQ(list->scrollColumn, 1);
  EXPECT_FLOAT_EQ(list->offsetX, 0.0f);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i2");

  Click(170, 110);  // the middle cell
  EXPECT_TRUE(list->IsClicked());
  Click(120, 110);  // the cell left of it comes to the middle
  EXPECT_FALSE(list->IsClicked());
  Hold(120, 110, 0, 60);
  EXPECT_EQ(list->scrollColumn, 0);
  EXPECT_EQ(list->GetSelectedItemName("res"), "i1");
}

TEST_F(ListTest, TheSelectionCanReachOneMoreThanMaxSelected) {
  Sub_List* list = List("x=4 y=1 dx=-1 dy=1 max_selected=3", 10);
  for (float x : {110.f, 160.f, 210.f, 260.f}) Click(x, 110);
  EXPECT_EQ(list->selection.size(), 4u);
  EXPECT_EQ(list->GetSelectedItems("res").size(), 4u);
  Click(160, 110);
  EXPECT_EQ(list->selection.size(), 3u);
  EXPECT_EQ(list->GetSelectedItemName("res"), "");  // a name only for single selection

  Sub_List* single = List("x=4 y=1 dx=-1 dy=1", 10);
  Click(160, 110);
  Click(160, 110);  // clicking the selected cell keeps it
  EXPECT_EQ(single->GetSelectedItemName("res"), "i1");
}

TEST_F(ListTest, ZeroPitchesAndZeroRowsDoNotDivide) {
  for (const char* settings : {"x=4 y=1 dx=-1 dy=0", "x=4 y=2 dx=0 dy=-1"}) {
    Sub_List* list = List(settings, 10);
    list->SelectItem("res", "i3", 0);
    list->ScrollTo("res", 2, 1, false);
    Click(160, 110, list);
    list->Draw();
    EXPECT_EQ(list->CellOf(3), (Sub_List::Cell{-1, -1})) << settings;
  }
  Sub_List* flat = List("x=4 y=1 dx=-1 dy=1", 10, false, 0, 0);
  EXPECT_EQ(flat->pitchX, 0);
  Click(100, 100, flat);
  Step(100, 100, 1, flat);
  Step(60, 100, 1, flat);
  Step(20, 100, 1, flat);
  Step(20, 100, 0, flat);
  for (int i = 0; i < 30; ++i) Step(20, 100, 0, flat);
  flat->Draw();
  EXPECT_EQ(flat->CellUnder(100, 100), (Sub_List::Cell{-1, -1}));
}

TEST_F(ListTest, ItemImagesGrowAndAreReusedWithoutDoubleFrees) {
  Sub_List* list = List("x=4 y=2 dx=-1 dy=2", 3);
  for (int i = 0; i < 40; ++i)
    list->AddItem("res", "n" + std::to_string(i), Picture("n.png"), std::string("new"), i % 3 ? -1 : 0);
  EXPECT_EQ(list->collections[0].items.front().name, "n39");
  EXPECT_EQ(list->totalColumns, 22);
  list->RemoveItem("res", "n5");
  list->AddItem("res", "again", Picture("again.png"), std::string("a"), -1);
  EXPECT_TRUE(list->freeImageSlots.empty());
  list->UnloadResources();
  list->LoadResources();
  render.BeginScreenFrame();
  list->Draw();
  render.FinishFrame(true, true, 1, false);
  EXPECT_FALSE(device.draws.empty());
  list->ClearItems("res");
  EXPECT_TRUE(list->collections[0].items.empty());
  list->Draw();
  list->AddItem("missing", "x", "", std::string("x"), -1);  // no such collection
}

// A cell picture smaller than its cell is drawn stretched over the cell, as other faces
// are, and a cell cut by the clip box shows the matching part of it, never the picture's
// clamped edge.
TEST_F(ListTest, ACellPictureSmallerThanItsCellIsStretchedOverIt) {
  Sub_List* list = List("x=2 y=1 dx=-1 dy=1", 2);  // cells 50 x 40 from (100, 100)
  ASSERT_NE(list, nullptr);
  SpriteRef& cell = list->frameImages[list->normalIndex];
  cell.Unload();
  auto* image = new oztest::RecordingImage(8, 8);
  image->AddRef();
  cell.bitmap = new Oz3::Bitmap;
  cell.bitmap->Publish(image);
  list->offsetX = 20;  // the second cell runs 30 pixels past the clip box
  render.BeginScreenFrame();
  list->Draw();
  render.FinishFrame(true, true, 1, false);
  ASSERT_EQ(image->quads.size(), 2u);
  const float pixel = 2.0f / 1024;  // one virtual pixel in screen units
  for (const oztest::QuadCall& q : image->quads) {
    const float width = (q.corners[8] - q.corners[0]) / pixel;
    // The whole picture down the cell; across it, a cell's worth per 50 pixels.
    EXPECT_NEAR(q.corners[3], 0.0f, 1e-4f);
    EXPECT_NEAR(q.corners[11], 1.0f, 1e-4f);
    EXPECT_NEAR(q.corners[2], 0.0f, 1e-4f);
    EXPECT_NEAR(q.corners[10], width / 50, 1e-3f);
  }
  EXPECT_NEAR((image->quads[1].corners[8] - image->quads[1].corners[0]) / pixel, 30, 1e-2f);
  cell.Unload();
  image->Release();
}

TEST_F(ListTest, CollectionsKeepTheirSelectionAndScroll) {
  const std::string g = "<list name=l x=2 y=1 dx=-1 dy=1 collection=b>";
  std::vector<LayerRecord> records = {Layer("<area>", g, "", 100, 100, 50, 40)};
  for (const char* set : {"a", "b"})
    for (int i = 0; i < 4; ++i)
      records.push_back(Layer("<name=" + std::string(set) + std::to_string(i) + ">",
                              g + "/<set=" + set + ">", "", 0, 0, 10, 10));
  Sub_List* list = Make<Sub_List>(records);
  ASSERT_EQ(list->collections.size(), 2u);
  EXPECT_EQ(list->active, 1);
  Click(160, 110);
  EXPECT_EQ(list->GetSelectedItemName("b"), "b1");
  list->SetActiveCollection("a");
  EXPECT_EQ(list->GetSelectedItemName("a"), "");
  EXPECT_EQ(list->GetSelectedItemName("b"), "b1");
  list->SetActiveCollection("b");
  EXPECT_EQ(list->selection, (std::vector<Sub_List::Cell>{{1, 0}}));
  list->SetValue(3.0f);
  EXPECT_EQ(list->scrollColumn, 2);
}

}  // namespace
