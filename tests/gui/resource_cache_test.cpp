// Text styles read from tags the screen writer writes, and the resource cache's counts:
// shared fonts, purges, fonts below 0 and sounds that stop at 0.
#include "gui/gui_resource_cache.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/font.h"
#include "engine/sound/sound.h"
#include "gui/markup_tag.h"
#include "gui/text_style.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/font_writer.h"
#include "tools/ogg_writer.h"
#include "tools/screen_writer.h"

namespace {

// Runs the markup through the same parser the screens use. The base is put straight in front of
// the file names, so it has to bring its own trailing slash.
TextStyle StyleFrom(const std::string& base, const std::string& markup) {
  MarkupTag tag;
  tag.Parse(markup.c_str());
  TextStyle style;
  style.ReadFromTag(base, tag);
  return style;
}

TEST(TextStyleTag, TheWritersStyleReadsBack) {
  // The alphas cover opaque, half, zero and 1, where a writer that dropped leading zeros or a
  // reader that forced opacity would show up.
  const struct {
    uint32_t argb;
  } colours[] = {{0xFF112233}, {0x80FFFFFF}, {0x00000000}, {0xFFFFFFFF}, {0x01ABCDEF}};
  for (const auto& c : colours) {
    tools::StyleSpec spec;
    spec.name = "title";
    spec.fontImage = "fonts/title.png";
    spec.glyphTable = "fonts/title.data";
    spec.argb = c.argb;
    spec.spaceX = 1.5f;
    spec.spaceY = -2;
    spec.size = 0.75f;
    spec.sizeX = 2;
    const TextStyle style = StyleFrom("Data/menu/", tools::StyleTag(spec));
    EXPECT_EQ(style.name, "title");
    EXPECT_EQ(style.fontImageFile, "Data/menu/fonts/title.png");
    EXPECT_EQ(style.glyphTableFile, "Data/menu/fonts/title.data");
    EXPECT_EQ(style.colour, c.argb) << std::hex << c.argb;
    EXPECT_FLOAT_EQ(style.spacingX, 1.5f);
    EXPECT_FLOAT_EQ(style.spacingY, -2.0f);
    EXPECT_FLOAT_EQ(style.size, 0.75f);
    EXPECT_FLOAT_EQ(style.sizeX, 2.0f);
  }
}

// In these rows a text of up to six characters gets "0xff" put in front and one of eight or more
// is read as it stands, as hex up to the first character that is no digit. So "ff0000" becomes
// 0xffff0000, "fff" becomes 0xfffff, and a missing colour leaves the bare prefix, 255.
TEST(TextStyleTag, ColourForms) {
  const struct {
    const char* markup;
    uint32_t colour;
  } cases[] = {
      {"<style color=ff0000>", 0xFFFF0000},     // six digits: opaque
      {"<style color=80ff0000>", 0x80FF0000},   // eight keep their alpha
      {"<style color=0x80ff0000>", 0x80FF0000},
      {"<style color=0xff0000>", 0x00FF0000},   // "0x" and six digits: eight characters, alpha 0
      {"<style color=fff>", 0x000FFFFF},  // "0xff" + "fff"
      {"<style color=zz>", 0x000000FF},         // "0xff" then a non-digit
      {"<style color=nothexok>", 0x00000000},
      {"<style>", 0x000000FF},                  // absent: alpha 0, blue 255
  };
  for (const auto& c : cases) EXPECT_EQ(StyleFrom("", c.markup).colour, c.colour) << c.markup;
  const TextStyle fresh;
  // A style never read from a tag is opaque white. Reading a tag without a colour overwrites that
  // with 0x000000FF, so the default does not survive ReadFromTag.
  EXPECT_EQ(fresh.colour, 0xFFFFFFFFu);
  const TextStyle empty = StyleFrom("base/", "<style>");
  // With no font named the path is the base alone, so a path that is not empty does not prove that
  // the style has a font.
  EXPECT_EQ(empty.fontImageFile, "base/");
  EXPECT_FLOAT_EQ(empty.size, 0.0f);
}

class ResourceCacheTest : public testing::Test {
 protected:
  // The ASSERTs end a test whose files could not be written, before it can blame the cache for
  // them.
  void SetUp() override {
    ASSERT_TRUE(tools::WriteFont(dir.file("a.png"), dir.file("a.data"), tools::FontForm::kText));
    std::vector<float> tick(1000);
    // A quiet mono sine of 1000 samples, about 45 ms at 22050 Hz, is enough for a sound that
    // loads.
    for (size_t i = 0; i < tick.size(); ++i) tick[i] = std::sin(static_cast<float>(i)) * 0.4f;
    const std::vector<uint8_t> ogg = tools::EncodeOggVorbis({tick}, 22050, 0.3f, 1);
    ASSERT_TRUE(tools::WriteFile(dir.file("click.ogg"), ogg));
    // The same bytes under a second name, so that only the path can tell the two sounds apart.
    ASSERT_TRUE(tools::WriteFile(dir.file("over.ogg"), ogg));
  }
  // Entries are looked up by position, which follows the order of acquiring until a purge removes
  // one. at() throws on a wrong index, which fails the test instead of reading past the list.
  int FontCount(size_t i) const { return cache.Fonts().at(i).count; }
  int SoundCount(size_t i) const { return cache.Sounds().at(i).count; }

  oztest::TempDir dir;
  GuiResourceCache cache;
};

TEST_F(ResourceCacheTest, TwoStylesWithOneFontLoadItOnce) {
  TextStyle one = StyleFrom(dir.file(""), "<style style=one font=a.png data=a.data>");
  TextStyle two = StyleFrom(dir.file(""), "<style style=two font=a.png data=a.data>");
  one.font = cache.AcquireFont(one.fontImageFile, one.glyphTableFile);
  two.font = cache.AcquireFont(two.fontImageFile, two.glyphTableFile);
  ASSERT_NE(one.font, nullptr);
  EXPECT_EQ(one.font, two.font);
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(FontCount(0), 2);
  // The key is the two paths joined with nothing between them, so a font is shared only when image
  // and glyph table both match.
  EXPECT_EQ(cache.Fonts()[0].key, one.fontImageFile + one.glyphTableFile);

  // Released once: it stays through a purge.
  cache.ReleaseFont(one.fontImageFile, one.glyphTableFile);
  cache.Purge();
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(FontCount(0), 1);
  // A font released but not purged is handed out again with its count back up.
  cache.ReleaseFont(two.fontImageFile, two.glyphTableFile);
  // At count 0 the entry is still in the list until a purge, so acquiring finds it, returns the
  // same pointer and takes the count from 0 to 1.
  EXPECT_EQ(cache.AcquireFont(two.fontImageFile, two.glyphTableFile), two.font);
  EXPECT_EQ(FontCount(0), 1);
  cache.ReleaseFont(two.fontImageFile, two.glyphTableFile);
  cache.Purge();
  EXPECT_TRUE(cache.Fonts().empty());
}

TEST_F(ResourceCacheTest, FontCountsGoBelowZeroAndAPurgeFreesThem) {
  const std::string image = dir.file("a.png"), data = dir.file("a.data");
  cache.AcquireFont(image, data);
  // SetUp writes no b files, yet the font gets an entry and a count all the same; a sound that
  // cannot be loaded gets neither.
  cache.AcquireFont(dir.file("b.png"), dir.file("b.data"));
  for (int i = 0; i < 3; ++i) cache.ReleaseFont(image, data);
  // One acquire less three releases. The purge must therefore take counts of 0 and below, since a
  // test for exactly 0 would keep this font for good.
  EXPECT_EQ(FontCount(0), -2);
  cache.ReleaseFont("no", "such");  // nothing to release
  cache.Purge();
  // The last entry took the removed one's place.
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(cache.Fonts()[0].key, dir.file("b.png") + dir.file("b.data"));
}

TEST_F(ResourceCacheTest, SoundCountsStopAtZero) {
  EXPECT_EQ(cache.AcquireSound(""), nullptr);
  EXPECT_EQ(cache.AcquireSound(dir.file("missing.ogg")), nullptr);
  // Neither failure leaves an entry behind, so click.ogg below becomes entry 0 and over.ogg entry
  // 1.
  EXPECT_TRUE(cache.Sounds().empty());

  Oz3::Sound* click = cache.AcquireSound(dir.file("click.ogg"));
  ASSERT_NE(click, nullptr);
  EXPECT_EQ(cache.AcquireSound(dir.file("click.ogg")), click);
  Oz3::Sound* over = cache.AcquireSound(dir.file("over.ogg"));
  EXPECT_NE(over, click);
  EXPECT_EQ(SoundCount(0), 2);

  // Five releases against a count of 2 stop at 0, where a font would go to -3.
  for (int i = 0; i < 5; ++i) cache.ReleaseSound(dir.file("click.ogg"));
  EXPECT_EQ(SoundCount(0), 0);
  // Releases by pointer instead of path; the second call finds the count at 0 already and leaves
  // it there.
  cache.ReleaseSoundObject(over);
  cache.ReleaseSoundObject(over);
  EXPECT_EQ(SoundCount(1), 0);
  cache.Purge();
  EXPECT_TRUE(cache.Sounds().empty());

  // A screen switch: the old screen releases, the new one acquires, the purge keeps what
  // both hold.
  Oz3::Sound* kept = cache.AcquireSound(dir.file("click.ogg"));
  cache.AcquireSound(dir.file("over.ogg"));
  // Click goes 1, 0, 1 and over goes 1, 0 before the purge, so only over is freed. A purge between
  // the releases and the acquire would free click too and make the new screen load it again.
  cache.ReleaseSound(dir.file("click.ogg"));
  cache.ReleaseSound(dir.file("over.ogg"));
  EXPECT_EQ(cache.AcquireSound(dir.file("click.ogg")), kept);
  cache.Purge();
  ASSERT_EQ(cache.Sounds().size(), 1u);
  EXPECT_EQ(cache.Sounds()[0].sound, kept);
}

TEST_F(ResourceCacheTest, ReleaseAllFreesWhateverTheCounts) {
  cache.AcquireFont(dir.file("a.png"), dir.file("a.data"));
  cache.AcquireSound(dir.file("click.ogg"));
  // Both counts are still 1, so a purge here would free nothing. Pointers handed out earlier are
  // no longer usable after this call.
  cache.ReleaseAll();
  EXPECT_TRUE(cache.Fonts().empty());
  EXPECT_TRUE(cache.Sounds().empty());
}

}  // namespace
