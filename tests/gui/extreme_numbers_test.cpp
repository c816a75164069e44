// A screen whose layer and tag numbers stand at and past the ends of int: what the layer
// list reads is held to what a screen can show, every control steps and draws with the
// pointer anywhere without an overflow (the sanitizers watch), and a list of three items on
// the largest grid a tag can ask for looks at three cells, not at every cell of the grid.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/background.h"
#include "gui/inventory.h"
#include "gui/sub_button.h"
#include "gui/sub_label.h"
#include "gui/sub_list.h"
#include "tests/gui/control_test_support.h"
#include "tools/screen_writer.h"

namespace {

constexpr int kLimit = kScreenNumberLimit;

bool Held(int v) { return v >= -kLimit && v <= kLimit; }

// A pen position the label hands the font: inside int with room for a glyph's width.
bool Pen(int v) { return v > INT_MIN / 2 && v < INT_MAX / 2; }

class ExtremeNumbers : public guitest::ControlTest {
 protected:
  void SetUp() override {
    const std::string text = tools::ExtremeNumbersScreenLayers();
    file.ParseLayers(text.data(), text.size());
    for (LayerRecord& record : file.layers) record.imageFile = Picture(record.imageFile);
    // Spacings past int, as a style's tag may give them.
    ASSERT_NO_FATAL_FAILURE(AddStyle("normal", 3e9f, -3e9f));
    // The progress bar takes its clicks from the engine's buttons: here the steps' own.
    env.enginePointerButtons = [this] { return env.buttons; };
    env.enginePrevPointerButtons = [this] { return env.prevButtons; };
    env.frame.designWidth = file.designWidth;
    env.frame.designHeight = file.designHeight;
    made = MakeScreen(file);
  }

  // Press, drag and release at a point, then one frame drawn.
  void PressDragDraw(float x, float y) {
    Step(x, y, 0);
    Step(x, y, 1);
    Step(-x, -y, 1);
    Step(-x, -y, 0);
    render.BeginScreenFrame();
    for (Super_Control* c : made) c->implementation->Draw();
    render.FinishFrame(true, true, 1, false);
  }

  template <class T>
  T* Named(const std::string& name) {
    for (Super_Control* c : made)
      if (c->name == name) return dynamic_cast<T*>(c->implementation);
    return nullptr;
  }

  LayersFile file;
  std::vector<Super_Control*> made;
};

TEST_F(ExtremeNumbers, TheLayerListHoldsItsNumbersToWhatAScreenCanShow) {
  EXPECT_EQ(file.designWidth, kLimit);
  EXPECT_EQ(file.designHeight, -kLimit);
  ASSERT_GT(file.layers.size(), 40u);
  for (const LayerRecord& r : file.layers) {
    EXPECT_TRUE(Held(r.x) && Held(r.y) && Held(r.width) && Held(r.height)) << r.groupPath << "/" << r.name;
  }
  EXPECT_EQ(made.size(), 16u);
}

TEST_F(ExtremeNumbers, EveryControlStepsAndDrawsWithinItsNumbers) {
  const float inf = INFINITY;
  const struct {
    const char* where;
    float x, y;
  } pointers[] = {{"the origin", 0, 0},
                  {"the screen limit", float(kLimit), float(kLimit)},
                  {"past int", 3e9f, -3e9f},
                  {"past every float", inf, -inf},
                  {"on no number", NAN, NAN}};
  for (const auto& p : pointers) {
    SCOPED_TRACE(p.where);
    PressDragDraw(p.x, p.y);
  }

  // What each control keeps of its numbers.
  const auto labelPens = [](Super_Control::Sub_Controll* c) {
    auto* label = dynamic_cast<Sub_Label*>(c);
    ASSERT_NE(label, nullptr);
    const std::vector<TextLabel::Piece> pieces = label->caption.Plan();
    EXPECT_FALSE(pieces.empty());
    for (const TextLabel::Piece& piece : pieces)
      EXPECT_TRUE(Pen(piece.x) && Pen(piece.y)) << piece.x << ", " << piece.y;
  };
  const struct {
    const char* control;
    std::function<void(Super_Control::Sub_Controll*)> check;
  } cases[] = {
      {"huge",
       [](Super_Control::Sub_Controll* c) {
         auto* list = dynamic_cast<Sub_List*>(c);
         ASSERT_NE(list, nullptr);
         EXPECT_EQ(list->visibleColumns, kLimit);
         EXPECT_EQ(list->visibleRows, -kLimit);
         EXPECT_EQ(list->columnsSetting, kLimit);
         EXPECT_EQ(list->startColumn, kLimit);
         EXPECT_EQ(list->startRow, -kLimit);
         EXPECT_EQ(list->maxSelected, kLimit);
         EXPECT_EQ(list->scrollSpeed, float(kLimit));
       }},
      {"far",
       [](Super_Control::Sub_Controll* c) {
         auto* button = dynamic_cast<Sub_Button*>(c);
         ASSERT_NE(button, nullptr);
         for (const SpriteRef& image : button->skin.images)
           EXPECT_TRUE(Held(image.x) && Held(image.y) && Held(image.width) && Held(image.height));
         EXPECT_EQ(button->skin.images[1].y, kLimit);  // snapped down past the limit
       }},
      {"right", labelPens},
      {"centred", labelPens},
      {"justified", labelPens},
      {"pointer",
       [](Super_Control::Sub_Controll* c) {
         auto* cursor = dynamic_cast<Sub_Cursor*>(c);
         ASSERT_NE(cursor, nullptr);
         EXPECT_EQ(cursor->hotX, kLimit);
         EXPECT_EQ(cursor->hotY, -kLimit);
         const Sub_Cursor::Placement at = cursor->Place();
         EXPECT_TRUE(Pen(at.x) && Pen(at.y));
       }},
      {"bag",
       [](Super_Control::Sub_Controll* c) {
         auto* bag = dynamic_cast<Sub_Inventory*>(c);
         ASSERT_NE(bag, nullptr);
         EXPECT_EQ(bag->snapDistance, kLimit * 0.25f);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.control);
    Super_Control::Sub_Controll* control = Named<Super_Control::Sub_Controll>(c.control);
    ASSERT_NE(control, nullptr);
    c.check(control);
  }
}

TEST_F(ExtremeNumbers, AListLooksOnlyAtTheCellsThatHoldItsItems) {
  // Three items on a grid of 65 536 by 65 536 visible cells: the grid is two by two, and
  // three of its cells are drawn.
  Sub_List* wide = Named<Sub_List>("wide");
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->visibleColumns, kLimit);
  EXPECT_EQ(wide->visibleRows, kLimit);
  EXPECT_EQ(wide->totalColumns, 2);
  for (int frame = 0; frame < 3; ++frame) {
    const std::vector<Sub_List::DrawnCell> cells = wide->Plan();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].item, 0);
    EXPECT_EQ(cells[1].item, 2);  // the second column's first row
    EXPECT_EQ(cells[2].item, 1);
    Step(0, 0, 0, wide);
  }
  // One column of one item under 65 536 visible rows of cells 65 536 pixels tall.
  Sub_List* tall = Named<Sub_List>("tall");
  ASSERT_NE(tall, nullptr);
  ASSERT_EQ(tall->Plan().size(), 1u);
  EXPECT_EQ(tall->Plan()[0].item, 0);
}

}  // namespace
