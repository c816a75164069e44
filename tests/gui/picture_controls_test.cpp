// Canvas, background, cursor and inventory made from their layers: alignment of replaced
// pictures, files set before and after the screen loads, a borrowed bitmap through reloads,
// the background by display size, the cursor's hot spot, grabbing, dragging and snapping.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/background.h"
#include "gui/canvas.h"
#include "gui/inventory.h"
#include "tests/gui/control_test_support.h"

namespace {

using guitest::Layer;

// Controls live in the fixture's list, so the pointers handed out here are borrowed and end with
// controls.clear().
class PictureControlTest : public guitest::ControlTest {
 protected:
  // Box (100, 100, 200, 100).
  Sub_Canvas* Canvas(const std::string& tag, bool load = true) {
    return Make<Sub_Canvas>({Layer("<canvas>", tag, Picture("start.png"), 100, 100, 200, 100)}, load);
  }
};

// The box is 200 by 100 at (100, 100). Centred, a 50 by 30 picture lands at x = 100 + (200 - 50) /
// 2 = 175 and y = 100 + (100 - 30) / 2 = 135. Right and down give 300 - 50 = 250 and 200 - 30 =
// 170. A picture wider than the box is not clamped: 300 - 300 = 0, left of the box.
TEST_F(PictureControlTest, AHandedInPictureIsAlignedInTheBox) {
  const struct {
    const char* tag;
    int width, height, x, y;
  } cases[] = {{"<canvas align=center align=middle>", 50, 30, 175, 135},
               {"<canvas align=right align=down>", 50, 30, 250, 170},
               {"<canvas>", 50, 30, 100, 100},
               {"<canvas align=right>", 300, 30, 0, 100}};
  for (const auto& c : cases) {
    Sub_Canvas* canvas = Canvas(c.tag);
    Oz3::Bitmap picture;
    picture.CreateTarget(c.width, c.height);
    canvas->SetImage(&picture);
    const ControlRect rect = canvas->GetRect();
    EXPECT_EQ(rect.x, c.x) << c.tag;
    EXPECT_EQ(rect.y, c.y) << c.tag;
    EXPECT_EQ(rect.width, c.width) << c.tag;
    controls.clear();  // before the picture goes: the canvas only borrows it
  }
}

TEST_F(PictureControlTest, ABorrowedBitmapSurvivesReloadsAndIsNeverFreedByTheCanvas) {
  auto picture = std::make_unique<Oz3::Bitmap>();
  picture->CreateTarget(50, 30);
  Sub_Canvas* canvas = Canvas("<canvas>");
  canvas->SetImage(picture.get());
  // This flag separates a bitmap the canvas loaded from one it was lent, and the lent one must
  // outlive every use by the canvas.
  EXPECT_FALSE(canvas->ownsImage);
  for (int i = 0; i < 2; ++i) {  // what reloading every screen does
    canvas->UnloadResources();
    canvas->LoadResources();
  }
  // Unloading must not drop a borrowed pointer, as there is no file from which loading could bring
  // it back.
  EXPECT_EQ(canvas->image.bitmap, picture.get());
  EXPECT_TRUE(picture->IsReady());
  // Back to an owned file: the borrowed bitmap is only forgotten.
  canvas->SetImageFile(Picture("next.png"));
  EXPECT_TRUE(canvas->ownsImage);
  ASSERT_NE(canvas->image.bitmap, nullptr);
  EXPECT_NE(canvas->image.bitmap, picture.get());
  // Lent once more so that the canvas is destroyed while it holds the borrowed bitmap; the check
  // after the clear then covers destruction as well as replacement.
  canvas->SetImage(picture.get());
  controls.clear();
  EXPECT_TRUE(picture->IsReady());
}

TEST_F(PictureControlTest, SetImageFileBeforeAndAfterTheScreenLoads) {
  Sub_Canvas* unloaded = Canvas("<canvas align=center>", false);
  unloaded->SetImageFile(Picture("icon.png"));
  EXPECT_EQ(unloaded->image.bitmap, nullptr);  // measured, then let go
  EXPECT_EQ(unloaded->GetRect().width, 64);
  // The left edge plus half the box width less half of the 64 pixel picture, 168. The size has to
  // be known before loading, or the alignment would be wrong until the screen loads.
  EXPECT_EQ(unloaded->GetRect().x, 100 + 100 - 32);
  unloaded->LoadResources();
  ASSERT_NE(unloaded->image.bitmap, nullptr);
  EXPECT_EQ(unloaded->image.imagePath, dir.file("icon.png"));

  Sub_Canvas* loaded = Canvas("<canvas>");
  ASSERT_NE(loaded->image.bitmap, nullptr);
  loaded->SetImageFile(Picture("other.png"));
  ASSERT_NE(loaded->image.bitmap, nullptr);  // shown from the next frame
  Oz3::Bitmap* shown = loaded->image.bitmap;
  loaded->SetImageFile(dir.file("other.png"));  // the same path changes nothing
  EXPECT_EQ(loaded->image.bitmap, shown);
  loaded->UnloadResources();
  loaded->SetImageFile(dir.file("other.png"));
  // While unloaded, setting the path it already has loads nothing; the bitmap waits for
  // LoadResources.
  EXPECT_EQ(loaded->image.bitmap, nullptr);
}

TEST_F(PictureControlTest, ACanvasWithoutALayerDrawsNothingAndUsesAZeroBox) {
  // The layer belongs to the group "<other>", so the canvas finds none of its own, and the box at
  // (5, 5) must not leak into its position.
  Sub_Canvas* canvas = Make<Sub_Canvas>({Layer("<other>", "<canvas>", "x.png", 5, 5, 10, 10)});
  EXPECT_EQ(canvas->image.bitmap, nullptr);
  Oz3::Bitmap picture;
  picture.CreateTarget(8, 8);
  canvas->SetImage(&picture);
  EXPECT_EQ(canvas->GetRect().x, 0);
  EXPECT_EQ(canvas->GetRect().y, 0);
  canvas->SetImage(nullptr);
  // A null picture is ignored and the earlier one stays, so SetImage(nullptr) is no way to let go
  // of a borrowed bitmap.
  EXPECT_EQ(canvas->image.bitmap, &picture);
  // The picture is a local and would be destroyed before the fixture's controls, leaving the
  // canvas with a dangling pointer.
  controls.clear();
}

TEST_F(PictureControlTest, TheBackgroundFollowsTheDisplaySize) {
  const struct {
    int width, height;
    const char* want;
  } cases[] = {{1024, 768, "1024.png"}, {1280, 720, "1280.png"}, {1366, 768, "other.png"}};
  // Left unloaded, since the choice shows in the path alone. Both width and height are set before
  // Make, because the layer is picked while the background is built; 1366x768 matches neither size
  // and falls to "other".
  for (const auto& c : cases) {
    env.viewportWidth = c.width;
    env.viewportHeight = c.height;
    const std::string g = "<background>";
    Sub_Background* bg = Make<Sub_Background>({Layer("<res=1024x768>", g, "1024.png", 0, 0, 10, 10),
                                               Layer("<res=1280x720>", g, "1280.png", 0, 0, 10, 10),
                                               Layer("<res=other>", g, "other.png", 0, 0, 10, 10)},
                                              false);
    EXPECT_EQ(bg->image.imagePath, c.want) << c.width;
  }
  // The height is still 768 from the last row. 800x768 has no layer and there is no "other" to
  // fall back on, so the path stays empty.
  env.viewportWidth = 800;
  Sub_Background* none = Make<Sub_Background>({Layer("<res=1024x768>", "<background>", "a.png", 0, 0, 1, 1)}, false);
  EXPECT_TRUE(none->image.imagePath.empty());
}

TEST_F(PictureControlTest, TheCursorPutsItsHotSpotOnThePointer) {
  const std::string g = "<cursor>";
  // The "<center>" layer carries the hot spot in its position, (10, 12), and needs no picture.
  // Each picture is placed at the pointer plus its own layer position minus that spot: normal
  // gives 100 + 0 - 10 = 90 and 50 + 0 - 12 = 38.
  Sub_Cursor* cursor = Make<Sub_Cursor>({Layer("<normal>", g, Picture("arrow.png"), 0, 0, 32, 32),
                                         Layer("<clicked>", g, Picture("hand.png"), 2, 2, 32, 32),
                                         Layer("<center>", g, "", 10, 12, 1, 1)});
  env.SetPointer(100, 50, 0);
  Sub_Cursor::Placement at = cursor->Place();
  EXPECT_EQ(at.image, &cursor->normal);
  EXPECT_EQ(at.x, 90);
  EXPECT_EQ(at.y, 38);
  env.SetPointer(100.7f, 50, 1);
  at = cursor->Place();
  EXPECT_EQ(at.image, &cursor->clicked);
  // 100.7 + 2 - 10 is 92.7; the fraction is dropped, not rounded up to 93.
  EXPECT_EQ(at.x, 92);
  env.SetPointer(-1, -1, 0);
  EXPECT_EQ(cursor->Place().image, nullptr);

  Sub_Cursor* plain = Make<Sub_Cursor>({Layer("<normal>", g, Picture("arrow.png"), 0, 0, 32, 32)});
  env.SetPointer(40, 40, 1);
  EXPECT_EQ(plain->Place().image, &plain->normal);  // held, but no clicked picture
}

class InventoryTest : public guitest::ControlTest {
 protected:
  // Objects a (100, 100) and b (120, 120), 50 square; slot (490, 90, 60, 60) around the
  // area (500, 100, 40, 40): snap distance 10, snap offset (10, 10).
  InventoryTest() {
    // Objects are numbered in layer order, a as 0 and b as 1. These numbers index xs and ys for
    // good, while the objects list holds them in drawing order with the topmost last.
    const std::string g = "<inventory>";
    inv = Make<Sub_Inventory>({Layer("<object name=a>", g, Picture("a.png"), 100, 100, 50, 50),
                               Layer("<object name=b>", g, Picture("b.png"), 120, 120, 50, 50),
                               Layer("<inventory>", g, Picture("slot.png"), 490, 90, 60, 60),
                               Layer("<area>", g, "", 500, 100, 40, 40)});
  }
  Sub_Inventory* inv;
};

TEST_F(InventoryTest, TheTopObjectIsGrabbedDraggedAndSnapped) {
  EXPECT_FLOAT_EQ(inv->snapDistance, 10.0f);
  EXPECT_FLOAT_EQ(inv->snapX, 10.0f);
  EXPECT_FLOAT_EQ(inv->snapY, 10.0f);
  EXPECT_EQ(inv->objects, (std::vector<int>{0, 1}));

  // The right button grabs nothing.
  Step(130, 130, 0);
  Step(130, 130, 2);
  Step(200, 200, 2);
  EXPECT_FLOAT_EQ(inv->dragged, -1.0f);
  EXPECT_FLOAT_EQ(inv->xs[1], 120.0f);

  // Inside both: b, drawn on top, is grabbed.
  Step(130, 130, 0);
  Step(130, 130, 1);
  // The dragged object's number is kept as a float, with -1 for none.
  EXPECT_FLOAT_EQ(inv->dragged, 1.0f);
  Step(300, 250, 1);
  // The pointer took b at 130 - 120 = 10 from its left and top edges, and that offset is kept: 300
  // - 10 = 290 and 250 - 10 = 240.
  EXPECT_FLOAT_EQ(inv->xs[1], 290.0f);
  EXPECT_FLOAT_EQ(inv->ys[1], 240.0f);
  EXPECT_FLOAT_EQ(inv->xs[0], 100.0f);
  // Without snapping b would be at (505, 103), (508, 101) and (492, 109), at most 9 from the
  // area's corner on either axis. The last is about 12 away in a straight line and is still
  // expected to snap.
  for (auto [px, py] : {std::pair{515.f, 113.f}, std::pair{518.f, 111.f}, std::pair{502.f, 119.f}}) {
    Step(px, py, 1);
    EXPECT_FLOAT_EQ(inv->xs[1], 500.0f) << px;
    EXPECT_FLOAT_EQ(inv->ys[1], 100.0f) << px;
  }
  Step(502, 119, 0);
  EXPECT_FLOAT_EQ(inv->dragged, -1.0f);
  // Moving with no button held must leave b in the slot, which shows that the release ended the
  // drag.
  Step(700, 700, 0);
  EXPECT_FLOAT_EQ(inv->xs[1], 500.0f);

  // Grabbing a moves it on top.
  Step(110, 110, 1);
  // The second step moves the pointer by one, so a goes from 100 to 101. Only the drawing order
  // changes; a keeps its number 0 in xs.
  Step(111, 110, 1);
  EXPECT_EQ(inv->objects, (std::vector<int>{1, 0}));
  EXPECT_FLOAT_EQ(inv->xs[0], 101.0f);
}

}  // namespace
