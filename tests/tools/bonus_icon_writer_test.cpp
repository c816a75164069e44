// The pictures of the 20 bonus kinds: each its own, written as the game screen's icons and
// worn by the capsules of every world; a sheet of all of them is kept in the test's folder
// ("bonus_icon_screenshots").
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"
#include "tools/bonus_icon_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/image_writer.h"
#include "tools/world_scene_writer.h"

namespace {

constexpr int kSize = tools::GameScreen::kIconSize;

// The picture over a dark board, as the HUD and the capsules show it.
uint32_t Over(uint32_t rgba, uint32_t under) {
  const uint32_t a = rgba & 0xFF;
  uint32_t out = 0xFF;
  for (int shift = 8; shift < 32; shift += 8)
    out |= (((rgba >> shift & 0xFF) * a + (under >> shift & 0xFF) * (255 - a)) / 255) << shift;
  return out;
}

TEST(BonusIcons, EveryKindHasAPictureOfItsOwn) {
  const auto& kinds = tools::BonusKinds();
  ASSERT_EQ(kinds.size(), 20u);
  std::vector<tools::Picture> icons;
  for (int type = 1; type <= 20; ++type) {
    icons.push_back(tools::BonusIcon(type, kSize));
    const tools::Picture& p = icons.back();
    ASSERT_EQ(p.width, kSize);
    ASSERT_EQ(p.height, kSize);
    // A rounded tile: its corner is clear, its middle opaque.
    EXPECT_EQ(p.Get(0, 0) & 0xFF, 0u) << kinds[type - 1].name;
    EXPECT_EQ(p.Get(kSize / 2, kSize / 2) & 0xFF, 0xFFu) << kinds[type - 1].name;
  }
  EXPECT_EQ(tools::BonusIcon(0, kSize).width, 0);
  EXPECT_EQ(tools::BonusIcon(21, kSize).width, 0);
  // Any two differ over a good part of the picture, in shape and not only in colour: their
  // brightness alone tells them apart.
  for (size_t a = 0; a < icons.size(); ++a)
    for (size_t b = a + 1; b < icons.size(); ++b) {
      int differ = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const auto light = [](uint32_t c) { return int(c >> 24) + int(c >> 16 & 0xFF) + int(c >> 8 & 0xFF); };
          differ += std::abs(light(icons[a].Get(x, y)) - light(icons[b].Get(x, y))) > 120 ? 1 : 0;
        }
      EXPECT_GT(differ, kSize * kSize / 20) << kinds[a].name << " and " << kinds[b].name;
    }

  // The sheet, three times the size, over a board's blue.
  constexpr int kScale = 3, kCell = kSize * kScale + 8;
  tools::Picture sheet(10 * kCell, 2 * kCell, 0x1C2070FF);
  for (size_t i = 0; i < icons.size(); ++i)
    for (int y = 0; y < kSize * kScale; ++y)
      for (int x = 0; x < kSize * kScale; ++x)
        sheet.Set(static_cast<int>(i % 10) * kCell + 4 + x, static_cast<int>(i / 10) * kCell + 4 + y,
                  Over(icons[i].Get(x / kScale, y / kScale), 0x1C2070FF));
  const std::filesystem::path shots = std::filesystem::current_path() / "bonus_icon_screenshots";
  std::filesystem::create_directories(shots);
  EXPECT_TRUE(tools::WritePicture((shots / "bonus_icons.png").string(), sheet));
}

TEST(BonusIcons, TheGameScreenHoldsThemAndTheCapsulesWearThem) {
  oztest::TempDir dir;
  tools::GameScreen places;
  const std::string folder = dir.file("menu_game");
  ASSERT_TRUE(tools::WriteGameScreen(folder, places));
  ASSERT_EQ(places.icons.size(), 20u);
  for (size_t i = 0; i < places.icons.size(); ++i) {
    const tools::GameScreen::Icon& icon = places.icons[i];
    SCOPED_TRACE(icon.bonus);
    EXPECT_EQ(icon.bonus, tools::BonusKinds()[i].name);
    EXPECT_EQ(icon.imageFile, tools::BonusIconFile(icon.bonus));
    const tools::Picture written = tools::ReadPicture(folder + "/" + icon.imageFile);
    EXPECT_EQ(written.rgba, tools::BonusIcon(static_cast<int>(i) + 1, kSize).rgba);
  }
  // Every world's capsule of a kind: its tile's colour on the sides, the icon file on top.
  for (int world = 1; world <= 4; ++world) {
    const tools::SceneFiles boards = tools::WorldBoardsScene(world);
    for (const tools::BonusKind& kind : tools::BonusKinds()) {
      std::string texture;
      for (const tools::LibraryMaterial& m : boards.library)
        if (m.name == std::string(kind.capsule) + "_icon")
          for (const tools::LibraryParam& p : m.params)
            if (p.key == "TexDiffuse") texture = p.file;
      EXPECT_EQ(texture, std::string(tools::kBonusIconFolder) + "/" + tools::BonusIconFile(kind.name))
          << kind.capsule << " of world " << world;
    }
  }
}

}  // namespace
