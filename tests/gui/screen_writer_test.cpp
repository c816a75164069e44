// The screen writer: the layer list's columns and blanks, image-state layers written
// visible, style colours that keep their alpha, and the pictures of each layer kind.
#include "tools/screen_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"

namespace {

using Kind = tools::LayerImage::Kind;
using Symbol = tools::LayerImage::Symbol;

// Compares the whole text at once, so a changed column, blank or number shows up here. The picture
// numbers count layers only: the two groupBegin lines take none, so the background is layer_000
// and the first layer inside the group is layer_001.
TEST(ScreenWriterText, TheLayerListHasItsColumnsAndSingleBlanks) {
  tools::ScreenWriter writer(1024, 768);
  tools::ScreenLayer bg;
  bg.name = "<background>";
  bg.x = -3, bg.y = 4, bg.width = 10, bg.height = 20;
  // These four are all set hidden, yet their expected lines end in 1. A change to how image states
  // are recognised must keep names with extra words, such as `<over x=1>`, among them.
  tools::ScreenLayer hiddenStates[4];
  const char* states[] = {"<area>", "<clicked>", "<over x=1>", "<disabled>"};
  writer.Layer(bg).BeginGroup("<button name=a b>");
  for (int i = 0; i < 4; ++i) {
    hiddenStates[i].name = states[i];
    hiddenStates[i].visible = false;
    writer.Layer(hiddenStates[i]);
  }
  // The counterpart to the four above: this name has no special treatment, so its visible = false
  // must come out as the final 0.
  tools::ScreenLayer marker;
  marker.name = "<overlay>";  // not an image state although it starts with "over"
  marker.visible = false;
  writer.Layer(marker).BeginGroup("inner");  // left open: closed at the end
  // Two groups are still open at this point, the button and inner, so the text must end with two
  // groupEnd lines that no call asked for.
  EXPECT_EQ(writer.LayersText(),
            "1024 768 1\n"
            "layer `layer_000.png` `<background>` -3 4 10 20 0 0 0 BlendMode.NORMAL 1\n"
            "groupBegin `<button name=a b>`\n"
            "layer `layer_001.png` `<area>` 0 0 0 0 0 0 0 BlendMode.NORMAL 1\n"
            "layer `layer_002.png` `<clicked>` 0 0 0 0 0 0 0 BlendMode.NORMAL 1\n"
            "layer `layer_003.png` `<over x=1>` 0 0 0 0 0 0 0 BlendMode.NORMAL 1\n"
            "layer `layer_004.png` `<disabled>` 0 0 0 0 0 0 0 BlendMode.NORMAL 1\n"
            "layer `layer_005.png` `<overlay>` 0 0 0 0 0 0 0 BlendMode.NORMAL 0\n"
            "groupBegin `inner`\n"
            "groupEnd\n"
            "groupEnd\n");
  // An end with no open group writes nothing.
  tools::ScreenWriter lone(1, 1);
  lone.EndGroup();
  EXPECT_EQ(lone.LayersText(), "1 1 1\n");
}

// An alpha of FF is left out, giving six digits, and another alpha is written in front, giving
// eight. The value 0 guards the edge: it must come out as 00000000, because six zeros would be
// read back as opaque black by the same rule.
TEST(ScreenWriterText, StyleTagsKeepTheirAlpha) {
  const struct {
    uint32_t argb;
    const char* colour;
  } cases[] = {{0xFF102030, "color=102030 "}, {0x80102030, "color=80102030 "}, {0, "color=00000000 "}};
  for (const auto& c : cases) {
    tools::StyleSpec spec;
    spec.name = "s";
    spec.fontImage = "fonts/f.png";
    spec.glyphTable = "fonts/f.data";
    spec.argb = c.argb;
    const std::string tag = tools::StyleTag(spec);
    // The blank at the end of each expected colour matters: without it, color=102030 would also
    // match a longer run of digits.
    EXPECT_NE(tag.find(c.colour), std::string::npos) << tag;
    // rfind with position 0 can only match at the very start, so this is a starts-with test that
    // also fixes the order of the first attributes.
    EXPECT_EQ(tag.rfind("<style style=s font=fonts/f.png data=fonts/f.data ", 0), 0u) << tag;
    EXPECT_EQ(tag.back(), '>');
  }
}

// Checks single pixels of a 20 by 20 picture, chosen next to the edges that matter. With a
// thickness of 4, x = 0 is in the frame's border and (5, 5) is just inside it. Row 19 is the last
// one, so the gradient has to reach colour2 exactly there and not one row later. A symbol is drawn
// in colour2 over a ground of colour, while a rounded corner stays 0.
TEST(ScreenWriterPictures, EachKindDrawsWhatItSays) {
  tools::LayerImage image;
  image.colour = 0x112233FF;
  image.colour2 = 0xAABBCCFF;
  const struct {
    const char* what;
    Kind kind;
    Symbol symbol;
    int x, y;
    uint32_t expected;
  } cases[] = {
      {"flat", Kind::kFlat, Symbol::kDot, 5, 5, 0x112233FF},
      {"frame border", Kind::kFrame, Symbol::kDot, 0, 5, 0xAABBCCFF},
      {"frame inside", Kind::kFrame, Symbol::kDot, 5, 5, 0x112233FF},
      {"rounded corner is clear", Kind::kRounded, Symbol::kDot, 0, 0, 0},
      {"rounded inside", Kind::kRounded, Symbol::kDot, 10, 10, 0x112233FF},
      {"gradient top", Kind::kGradient, Symbol::kDot, 3, 0, 0x112233FF},
      {"gradient bottom", Kind::kGradient, Symbol::kDot, 3, 19, 0xAABBCCFF},
      {"dot centre", Kind::kSymbol, Symbol::kDot, 10, 10, 0xAABBCCFF},
      {"dot corner", Kind::kSymbol, Symbol::kDot, 0, 0, 0x112233FF},
      {"up arrow bottom middle", Kind::kSymbol, Symbol::kArrowUp, 10, 14, 0xAABBCCFF},
      {"up arrow top corner", Kind::kSymbol, Symbol::kArrowUp, 2, 5, 0x112233FF},
      {"cross centre", Kind::kSymbol, Symbol::kCross, 10, 10, 0xAABBCCFF},
  };
  // One image serves all the rows, so both the kind and the symbol are set on each pass and
  // nothing carries over from the row before.
  for (const auto& c : cases) {
    image.kind = c.kind;
    image.symbol = c.symbol;
    image.thickness = 4;
    const tools::Picture p = tools::DrawLayerImage(image, 20, 20);
    // Stops the test before a pixel is read if the picture came back empty, which is how a layer
    // without a picture is reported below.
    ASSERT_EQ(p.width, 20) << c.what;
    EXPECT_EQ(p.Get(c.x, c.y), c.expected) << c.what;
  }
  // Nothing to draw gives a picture of width 0, both for the kind kNone and for a flat layer that
  // is itself 0 wide.
  image.kind = Kind::kNone;
  EXPECT_EQ(tools::DrawLayerImage(image, 20, 20).width, 0);
  image.kind = Kind::kFlat;
  EXPECT_EQ(tools::DrawLayerImage(image, 0, 20).width, 0);
}

// A layer that names its own imageFile gets its picture under that path inside the screen's
// folder, in place of a numbered name. The picture is read back to check its size and a pixel.
TEST(ScreenWriterFiles, PicturesAreWrittenBesideTheList) {
  oztest::TempDir dir;
  tools::ScreenWriter writer(64, 64);
  tools::ScreenLayer layer;
  layer.name = "<normal>";
  layer.imageFile = "images/button.png";
  layer.width = 8;
  layer.height = 6;
  layer.image.colour = 0x00FF00FF;
  writer.Layer(layer);
  // The style is the second entry, so if it were given a picture like a plain layer it would be
  // layer_001.png, the file looked for below.
  writer.Style({"s", "f.png", "f.data"});
  ASSERT_TRUE(writer.Write(dir.file("menu")));
  const tools::Picture back = tools::ReadPicture(dir.file("menu/images/button.png"));
  ASSERT_EQ(back.width, 8);
  ASSERT_EQ(back.height, 6);
  EXPECT_EQ(back.Get(3, 3), 0x00FF00FFu);
  EXPECT_FALSE(std::filesystem::exists(dir.file("menu/layer_001.png")));  // a style has no picture
  EXPECT_FALSE(std::filesystem::exists(dir.file("menu/paths.txt")));
}

}  // namespace

#include "gui/layers_file.h"
#include "tools/gui_fuzz_seeds.h"

namespace {

// Loads the layers seed with the real reader, so a change to the file format that leaves the seeds
// behind fails here. The other three folders are only checked for having something in them.
TEST(GuiFuzzSeeds, TheSeedsAreWhatTheReadersTake) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteGuiFuzzSeeds(dir.path().string()));
  LayersFile file;
  file.Load(dir.file("layers_file"));
  EXPECT_EQ(file.designWidth, 1024);
  // Has to be an ASSERT, since layers[7] is read next and exists only when there are eight layers.
  ASSERT_EQ(file.layers.size(), 8u);
  // Nested groups are joined with a slash, outermost first.
  EXPECT_EQ(file.layers[7].groupPath, "<button name=play snap=right,bottom>/<tab name=t1>");
  ASSERT_EQ(file.paths.size(), 1u);
  EXPECT_EQ(file.paths[0].segments.size(), 2u);
  // is_empty throws for a folder that does not exist, so a missing folder fails the test as well
  // as an empty one.
  for (const char* folder : {"markup_tag", "unicode_text_reader", "text_table"})
    EXPECT_FALSE(std::filesystem::is_empty(dir.file(folder))) << folder;
}

}  // namespace
