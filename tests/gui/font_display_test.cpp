// Fonts on the test display: a written screen's two styles naming one font share one
// loaded font through the cache, and the global font loads from the demo tree's
// lower-case "data" folder.
#include <gtest/gtest.h>

#include "engine/core/file.h"
#include "engine/render/font.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/gui_resource_cache.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/text_style.h"
#include "gui/text_table.h"
#include "tests/support/display_support.h"
#include "tests/support/temp_dir.h"
#include "tools/font_writer.h"
#include "tools/screen_writer.h"

namespace {

// The call runs while the program's globals are initialised, so the environment is registered
// before the tests start; googletest owns the object afterwards, and nothing here may delete it.
const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(320, 240));

TEST(GuiFontDisplay, TwoStylesOfAWrittenScreenShareOneLoadedFont) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteFont(dir.file("fonts/menu.png"), dir.file("fonts/menu.data"),
                               tools::FontForm::kText));
  tools::ScreenWriter writer(320, 240);
  writer.Style({"title", "fonts/menu.png", "fonts/menu.data", 0xFFFFFFFF, 0, 0, 1, 1});
  writer.BeginGroup("<button name=ok>")
      .Style({"caption", "fonts/menu.png", "fonts/menu.data", 0x80FF0000, 1, 1, 1, 1})
      .EndGroup();
  ASSERT_TRUE(writer.Write(dir.file("menu")));

  LayersFile file;
  file.Load(dir.file("menu"));
  GuiResourceCache cache;
  std::vector<TextStyle> styles;
  // Keeps the trailing slash: a folder "x/menu" gives the base "x/", so the styles' font paths
  // start beside the screen's folder, not inside it.
  const std::string base = dir.file("menu").substr(0, dir.file("menu").rfind('/') + 1);
  for (const LayerRecord& record : file.layers) {
    MarkupTag tag;
    // One tag takes in both the group path and the layer's own name, so the style inside the
    // button group is gathered like the one outside any group.
    tag.Parse(record.groupPath.c_str());
    tag.Parse(record.name.c_str());
    if (tag.Has("style")) {
      styles.emplace_back();
      styles.back().ReadFromTag(base, tag);
    }
  }
  ASSERT_EQ(styles.size(), 2u);
  for (TextStyle& style : styles) {
    // Stops at a wrongly resolved path and prints it, before the cache is asked for the font.
    ASSERT_TRUE(Oz3::FileExists(style.fontImageFile)) << style.fontImageFile;
    ASSERT_TRUE(Oz3::FileExists(style.glyphTableFile)) << style.glyphTableFile;
    style.font = cache.AcquireFont(style.fontImageFile, style.glyphTableFile);
  }
  EXPECT_EQ(styles[0].font, styles[1].font);
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_TRUE(oztest::PumpUntil([&] { return styles[0].font->IsReady(); }));
  EXPECT_GT(styles[0].font->GetGlyphCount(), 90);
  // Sharing the font must not merge the styles: the second keeps the colour it was written with.
  EXPECT_EQ(styles[1].colour, 0x80FF0000u);
  cache.ReleaseAll();
}

TEST(GuiFontDisplay, TheGlobalFontLoadsFromTheLowerCaseDataFolder) {
  oztest::TempDir dir;
  // Declared after dir and so destroyed first, while the folder still exists. Until then the
  // relative "data/" paths below resolve inside it.
  oztest::ScopedWorkingDir cwd(dir.path());
  ASSERT_TRUE(tools::WriteFont("data/font.png", "data/font.data", tools::FontForm::kText));
  CreateGlobalFont();
  ASSERT_NE(globalFont, nullptr);
  EXPECT_TRUE(oztest::PumpUntil([] { return globalFont->IsReady(); }));
  EXPECT_GT(globalFont->GetGlyphCount(), 90);
  EXPECT_NE(globalFont->FindGlyph('A'), nullptr);
  DestroyGlobalFont();
  EXPECT_EQ(globalFont, nullptr);
}

}  // namespace
