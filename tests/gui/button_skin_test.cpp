#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render/bitmap.h"
#include "gui/button_skin.h"
#include "gui/sprite_ref.h"
#include "tests/engine/render/image_support.h"

namespace {

LayerRecord Layer(const std::string& name, const std::string& image, int x, int y, int visible,
                  const std::string& blend = "BlendMode.NORMAL") {
  LayerRecord r;
  r.name = name;
  r.imageFile = image;
  r.x = x;
  r.y = y;
  r.width = 50;
  r.height = 20;
  r.blendMode = blend;
  r.visible = visible;
  return r;
}

struct Owner : Super_Control::Sub_Controll {};

TEST(SpriteRefTest, BlendTexts) {
  const std::pair<const char*, int> cases[] = {{"BlendMode.NORMAL", 1},
                                               {"BlendMode.SCREEN", 7},
                                               {"BlendMode.MULTIPLY", 3},
                                               {"BlendMode.OVERLAY", 1},
                                               {"", 1}};
  for (const auto& [text, mode] : cases)
    EXPECT_EQ(SpriteRef::FromLayer(nullptr, Layer("a", "a.png", 0, 0, 1, text)).blendMode, mode)
        << text;
}

TEST(SpriteRefTest, SnapMovesTheRectangle) {
  struct Case {
    int snapX, snapY, x, y, wantX, wantY;
  } cases[] = {{1, 3, 900, 10, 1156, 10},
               {2, 3, 400, 10, 528, 10},
               {0, 5, 10, 700, 10, 652},
               {0, 4, 10, 100, 10, 76},
               {0, 3, 10, 100, 10, 100}};
  const SnapFrame frame{1280, 720, 1024, 768};
  for (const Case& c : cases) {
    Super_Control control;
    Owner owner;
    owner.control = &control;
    control.snapX = c.snapX;
    control.snapY = c.snapY;
    SpriteRef ref = SpriteRef::FromLayer(&owner, Layer("a", "a.png", c.x, c.y, 1), frame);
    EXPECT_EQ(ref.x, c.wantX) << c.snapX;
    EXPECT_EQ(ref.y, c.wantY) << c.snapY;
  }
}

TEST(SpriteRefTest, FindSkipsHiddenImagesButSoundsDoNot) {
  const std::vector<LayerRecord> records = {Layer("<img state=normal sound=hid.wav>", "h.png", 0, 0, 0),
                                            Layer("<img state=normal>", "n.png", 0, 0, 1)};
  EXPECT_EQ(SpriteRef::FindInLayers(nullptr, records, "state", "normal").imagePath, "n.png");
  EXPECT_TRUE(SpriteRef::FindInLayers(nullptr, records, "state", "over").imagePath.empty());
  EXPECT_EQ(SoundRef::FindInLayers(nullptr, records, "sound", "").fileName, "hid.wav");
  EXPECT_TRUE(SoundRef::FindInLayers(nullptr, records, "missing", "").fileName.empty());
}

TEST(SpriteRefTest, MovingHandsTheBitmapOver) {
  SpriteRef a;
  a.imagePath = "a.png";
  a.bitmap = new Oz3::Bitmap;
  Oz3::Bitmap* held = a.bitmap;
  std::vector<SpriteRef> list;
  list.push_back(std::move(a));
  for (int i = 0; i < 20; ++i) list.emplace_back();  // growth moves, never shares
  EXPECT_EQ(a.bitmap, nullptr);
  EXPECT_EQ(list[0].bitmap, held);
  SpriteRef described = list[0].Describe();
  EXPECT_EQ(described.bitmap, nullptr);
  EXPECT_EQ(described.imagePath, "a.png");
}

// A whole picture of another size than its layer covers the layer; one of the layer's size,
// and any part of a picture, is drawn as it is.
TEST(SpriteRefTest, AWholePictureIsDrawnAtTheLayersSize) {
  oztest::ScopedFrameRender frame;  // 1024 by 768, aspect 1
  struct Case {
    int pictureWidth, pictureHeight, sourceWidth;
    float right, bottom;  // the quad's far corner in screen units
  };
  const Case cases[] = {
      {4, 4, -1, (264 / 1024.0f) * 2 - 1, (116 / 768.0f) * 2 - 1},    // stretched to 256 x 100
      {256, 100, -1, (264 / 1024.0f) * 2 - 1, (116 / 768.0f) * 2 - 1},  // its own size
      {4, 4, 2, (10 / 1024.0f) * 2 - 1, (116 / 768.0f) * 2 - 1},      // a part: as given
  };
  for (const Case& c : cases) {
    SpriteRef ref;
    ref.x = 8, ref.y = 16, ref.width = 256, ref.height = 100;
    ref.blendMode = 1;
    auto* image = new oztest::RecordingImage(c.pictureWidth, c.pictureHeight);
    image->AddRef();  // one for the test, one the bitmap drops
    ref.bitmap = new Oz3::Bitmap;
    ref.bitmap->Publish(image);
    ref.Draw(ref.x, ref.y, 0, 0, c.sourceWidth, c.sourceWidth < 0 ? -1 : 100);
    ASSERT_EQ(image->quads.size(), 1u) << c.pictureWidth;
    const oztest::QuadCall& q = image->quads[0];
    EXPECT_NEAR(q.corners[0], (8 / 1024.0f) * 2 - 1, 1e-5f);
    EXPECT_NEAR(q.corners[1], (16 / 768.0f) * 2 - 1, 1e-5f);
    EXPECT_NEAR(q.corners[8], c.right, 1e-5f) << c.pictureWidth;
    EXPECT_NEAR(q.corners[9], c.bottom, 1e-5f) << c.pictureWidth;
    // The whole picture is sampled, or the part's own share of it.
    EXPECT_NEAR(q.corners[10], c.sourceWidth < 0 ? 1.0f : float(c.sourceWidth) / c.pictureWidth, 1e-5f);
    ref.Unload();
    image->Release();
  }
}

// A part of a stretched picture is the matching part of the stretched whole: a 4 x 4
// picture over a 256 x 100 layer, cut to its middle half across.
TEST(SpriteRefTest, APartOfAStretchedPictureIsThePartOfTheWhole) {
  oztest::ScopedFrameRender frame;  // 1024 by 768, aspect 1
  for (int pictureWidth : {4, 256}) {
    SpriteRef ref;
    ref.x = 8, ref.y = 16, ref.width = 256, ref.height = 100;
    auto* image = new oztest::RecordingImage(pictureWidth, pictureWidth == 4 ? 4 : 100);
    image->AddRef();
    ref.bitmap = new Oz3::Bitmap;
    ref.bitmap->Publish(image);
    ref.DrawPart(8 + 64, 16, 64, 0, 128, 100);
    ASSERT_EQ(image->quads.size(), 1u);
    const oztest::QuadCall& q = image->quads[0];
    EXPECT_NEAR(q.corners[0], (72 / 1024.0f) * 2 - 1, 1e-5f);
    EXPECT_NEAR(q.corners[8], (200 / 1024.0f) * 2 - 1, 1e-5f);
    // The picture's middle half across and all of it down, whatever its size.
    EXPECT_NEAR(q.corners[2], 0.25f, 1e-5f) << pictureWidth;
    EXPECT_NEAR(q.corners[10], 0.75f, 1e-5f) << pictureWidth;
    EXPECT_NEAR(q.corners[3], 0.0f, 1e-5f) << pictureWidth;
    EXPECT_NEAR(q.corners[11], 1.0f, 1e-5f) << pictureWidth;
    ref.Unload();
    image->Release();
  }
}

PointerState At(bool overNowDown, bool downBefore) {
  PointerState p;
  p.down = overNowDown;
  p.downBefore = downBefore;
  return p;
}

// One step: pointer over now, over before, down now, down before.
struct Move {
  bool over, overBefore, down, downBefore;
};

int Clicks(ButtonSkin& skin, const std::vector<Move>& moves, std::vector<int>* sounds = nullptr) {
  int clicks = 0;
  for (const Move& m : moves) {
    int s = skin.Step(At(m.down, m.downBefore), m.over, m.overBefore);
    if (sounds) sounds->push_back(s);
    clicks += skin.IsClicked();
  }
  return clicks;
}

TEST(ButtonSkinTest, PushButtonClicks) {
  struct Case {
    const char* label;
    std::vector<Move> moves;
    int clicks;
  } cases[] = {
      {"press and release on", {{1, 0, 1, 0}, {1, 1, 0, 1}}, 1},
      {"drag off and back on", {{1, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}}, 1},
      {"drag off and release", {{1, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}}, 0},
      {"pressed off, released on", {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}}, 0},
      {"released off after press on", {{1, 0, 1, 0}, {0, 1, 0, 1}}, 1},
  };
  for (const Case& c : cases) {
    ButtonSkin skin;
    EXPECT_EQ(Clicks(skin, c.moves), c.clicks) << c.label;
    EXPECT_FALSE(skin.armed) << c.label;
  }
}

TEST(ButtonSkinTest, SoundsFollowEdgesNotArming) {
  ButtonSkin skin;
  std::vector<int> sounds;
  Clicks(skin, {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}}, &sounds);
  EXPECT_EQ(sounds, (std::vector<int>{0, 0, 2}));
  sounds.clear();
  Clicks(skin, {{1, 0, 1, 0}}, &sounds);
  EXPECT_EQ(sounds, (std::vector<int>{1}));
}

TEST(ButtonSkinTest, ToggleChecks) {
  struct Case {
    const char* label;
    std::vector<Move> moves;
    bool checked;
  } cases[] = {
      {"press and release on", {{1, 0, 1, 0}, {1, 1, 0, 1}}, true},
      {"drag off and release", {{1, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}}, false},
      {"twice", {{1, 0, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 0}, {1, 1, 0, 1}}, false},
  };
  for (const Case& c : cases) {
    ButtonSkin skin;
    skin.toggle = 1;
    Clicks(skin, c.moves);
    EXPECT_EQ(skin.IsPressed(), c.checked) << c.label;
  }
}

TEST(ButtonSkinTest, CancelledReleaseIsNoClick) {
  for (int toggle : {0, 1}) {
    ButtonSkin skin;
    skin.toggle = toggle;
    Clicks(skin, {{1, 0, 1, 0}});
    skin.CancelPress();
    // A cleared update: no pointer, buttons up.
    EXPECT_EQ(Clicks(skin, {{0, 0, 0, 0}, {0, 0, 0, 0}}), 0) << toggle;
    EXPECT_FALSE(skin.IsPressed()) << toggle;
  }
}

TEST(ButtonSkinTest, SetEnabledAndDrawChoice) {
  ButtonSkin skin;
  for (int i = 0; i < 7; ++i) skin.hasImage[i] = true;
  skin.SetEnabled(false);
  skin.pressed = skin.pressedBefore = true;
  EXPECT_EQ(skin.ChosenImage(), ButtonSkin::kDisabled);
  skin.over = true;
  EXPECT_EQ(skin.ChosenImage(), ButtonSkin::kDisabledOver);
  EXPECT_FALSE(skin.SetEnabled(true));
  EXPECT_FALSE(skin.pressed);
  skin.pressed = true;
  skin.SetEnabled(true);  // no change of state: pressed stays
  EXPECT_TRUE(skin.pressed);
  EXPECT_EQ(skin.ChosenImage(), ButtonSkin::kClickedOver);
  skin.hasImage[ButtonSkin::kClickedOver] = skin.hasImage[ButtonSkin::kClicked] = false;
  EXPECT_EQ(skin.ChosenImage(), ButtonSkin::kNormal);
  skin.hasImage[ButtonSkin::kNormal] = false;
  EXPECT_EQ(skin.ChosenImage(), -1);
}

// A face is hit where it is drawn: a picture of another size than its layer is stretched
// over the layer and its pixels stretch with it; one of the layer's size keeps its own mask.
TEST(ButtonSkinTest, AFaceIsHitWhereItsPictureIsDrawn) {
  // The layer is 256 x 100 at (8, 16); the picture's left `opaqueColumns` are opaque.
  struct Case {
    const char* what;
    int pictureWidth, pictureHeight, opaqueColumns;
    float x, y;
    bool hit;
  } cases[] = {
      {"small: centre", 4, 4, 4, 8 + 128, 16 + 50, true},
      {"small: near the far corner", 4, 4, 4, 8 + 254, 16 + 98, true},
      {"small: on the left edge", 4, 4, 4, 8, 16 + 50, false},
      {"small: past the layer", 4, 4, 4, 8 + 257, 16 + 50, false},
      {"small: its clear half", 4, 4, 2, 8 + 200, 16 + 50, false},
      {"small: its opaque half", 4, 4, 2, 8 + 100, 16 + 50, true},
      {"own size: opaque part", 256, 100, 128, 8 + 100, 16 + 50, true},
      {"own size: clear part", 256, 100, 128, 8 + 200, 16 + 50, false},
      {"large: opaque half", 512, 200, 256, 8 + 100, 16 + 50, true},
      {"large: clear half", 512, 200, 256, 8 + 200, 16 + 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ButtonSkin skin;
    SpriteRef face;
    face.imagePath = "face.png";
    face.x = 8, face.y = 16, face.width = 256, face.height = 100;
    skin.Setup(0, SpriteRef(), std::move(face), SpriteRef(), SpriteRef(), SpriteRef(),
               SpriteRef(), SpriteRef(), SoundRef(), SoundRef());
    auto* image = new oztest::RecordingImage(c.pictureWidth, c.pictureHeight);
    for (int y = 0; y < c.pictureHeight; ++y)
      for (int x = 0; x < c.opaqueColumns; ++x)
        image->pixels[size_t(y) * c.pictureWidth + x] = 0xFF000000u;
    SpriteRef& normal = skin.images[ButtonSkin::kNormal];
    normal.bitmap = new Oz3::Bitmap;
    normal.bitmap->Publish(image);
    ASSERT_TRUE(normal.bitmap->IsReady());
    EXPECT_EQ(skin.Hit(c.x, c.y), c.hit);
  }
}

// What the face's picture is, and whether the player can press it where its caption stands:
// a picture that did not load gives no pixels to ask, so its layer's rectangle takes the
// hits; a loaded one keeps its mask, however clear; a skin with no face is never pressed.
TEST(ButtonSkinTest, AFacesPictureThatDidNotLoadIsHitOverItsRectangle) {
  enum class Face { kOpaque, kClear, kFailed, kNone };
  // The layer is 50 x 20 at (100, 40).
  struct Case {
    const char* what;
    Face face;
    float x, y;
    bool hit;
  } cases[] = {
      {"loaded, opaque pixel", Face::kOpaque, 125, 50, true},
      {"loaded, opaque pixel on the left edge", Face::kOpaque, 100, 50, false},
      {"loaded, transparent pixel", Face::kClear, 125, 50, false},
      {"failed to load: inside", Face::kFailed, 125, 50, true},
      {"failed to load: near the far corner", Face::kFailed, 149, 59, true},
      {"failed to load: on the left edge", Face::kFailed, 100, 50, false},
      {"failed to load: past the layer", Face::kFailed, 151, 50, false},
      {"no picture at all", Face::kNone, 125, 50, false},
  };
  for (const Case& c : cases) {
    for (int toggle : {0, 1}) {
      SCOPED_TRACE(std::string(c.what) + (toggle ? ", checkbox" : ", button"));
      ButtonSkin skin;
      SpriteRef face;
      if (c.face != Face::kNone) face.imagePath = "no such folder/face.png";
      face.x = 100, face.y = 40, face.width = 50, face.height = 20;
      skin.Setup(toggle, SpriteRef(), std::move(face), SpriteRef(), SpriteRef(), SpriteRef(),
                 SpriteRef(), SpriteRef(), SoundRef(), SoundRef());
      skin.LoadResources();
      SpriteRef& normal = skin.images[ButtonSkin::kNormal];
      if (c.face == Face::kOpaque || c.face == Face::kClear) {
        ASSERT_NE(normal.bitmap, nullptr);
        auto* image = new oztest::RecordingImage(50, 20);
        if (c.face == Face::kOpaque) image->pixels.assign(image->pixels.size(), 0xFF000000u);
        normal.bitmap->Publish(image);
      }
      EXPECT_EQ(skin.Hit(c.x, c.y), c.hit);
      // A press and its release there: a click, or a check for a checkbox.
      PointerState pointer;
      pointer.x = pointer.prevX = c.x;
      pointer.y = pointer.prevY = c.y;
      pointer.down = true;
      skin.Update(pointer);
      pointer.down = false;
      pointer.downBefore = true;
      skin.Update(pointer);
      EXPECT_EQ(toggle ? skin.IsPressed() : skin.IsClicked(), c.hit);
    }
  }
}

// The area takes the hits when there is one: one that did not load over its own rectangle,
// whatever the face's mask says there.
TEST(ButtonSkinTest, AnAreaThatDidNotLoadIsHitOverItsRectangle) {
  ButtonSkin skin;
  SpriteRef area, face;
  area.imagePath = "no such folder/area.png";
  area.x = 0, area.y = 0, area.width = 200, area.height = 100;
  face.imagePath = "no such folder/face.png";
  face.x = 50, face.y = 25, face.width = 100, face.height = 50;
  skin.Setup(0, std::move(area), std::move(face), SpriteRef(), SpriteRef(), SpriteRef(),
             SpriteRef(), SpriteRef(), SoundRef(), SoundRef());
  skin.LoadResources();
  auto* clear = new oztest::RecordingImage(100, 50);
  skin.images[ButtonSkin::kNormal].bitmap->Publish(clear);
  EXPECT_TRUE(skin.Hit(10, 10));    // the area only
  EXPECT_TRUE(skin.Hit(100, 50));   // over the face's clear pixel
  EXPECT_FALSE(skin.Hit(210, 50));  // past the area
}

TEST(ButtonSkinTest, NoHitWithoutImages) {
  ButtonSkin skin;
  EXPECT_FALSE(skin.Hit(10, 10));
  skin.Update(PointerState{});
  EXPECT_FALSE(skin.IsPressed());
}

}  // namespace

#include "gui/sub_layer.h"

namespace {

TEST(SubLayerTest, EveryRecordBecomesAnImageInOrder) {
  std::vector<LayerRecord> records = {Layer("a", "a.png", 1, 2, 1, "BlendMode.MULTIPLY"),
                                      Layer("b", "b.png", 3, 4, 0, "BlendMode.SCREEN")};
  records[0].groupPath = records[1].groupPath = "<logo snap=right>";
  Super_Control control;
  control.CreateFromLayers(records, Super_Control::Registry());
  auto* layer = dynamic_cast<Sub_Layer*>(control.implementation);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->images.size(), 2u);
  const std::pair<const char*, int> want[] = {{"a.png", 3}, {"b.png", 7}};
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(layer->images[i].imagePath, want[i].first) << i;
    EXPECT_EQ(layer->images[i].blendMode, want[i].second) << i;
    EXPECT_EQ(layer->images[i].owner, layer) << i;
    EXPECT_EQ(layer->images[i].bitmap, nullptr) << i;
  }
  layer->Draw();  // nothing loaded: nothing drawn, no crash
  layer->UnloadResources();
}

}  // namespace
