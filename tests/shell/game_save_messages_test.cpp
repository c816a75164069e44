// The program Game on the demo tree with a damaged save, driven by real input on the test
// display: an image of three players cut one byte short leads to the main menu greeting the
// chosen one as the whole image does, and still holds the three names when the program has
// ended through the credits; in each of the five languages, a folder where the image
// should be brings up the damaged-data message with its text and its word that a click
// goes on, and after the click the creating-save message with its own. The screenshots
// stay in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/save_image_writer.h"

namespace {

constexpr const char* kImage = "Oz3_Backup_Save.dat";

tools::SaveImageContent ThreePlayers() {
  tools::SaveImageContent save;
  save.profiles[0].name = u"Ada";
  save.profiles[1].name = u"Bea";
  save.profiles[2].name = u"Cyrille";
  for (int n = 0; n < 3; ++n) {
    save.profiles[n].levelWorld = save.profiles[n].previewWorld = 1;
    save.profiles[n].levelMap = save.profiles[n].previewMap = 1;
    save.profiles[n].levelScore = 100 * n;
    save.profiles[n].levelLives = 3;
  }
  return save;
}

// The label's rectangle: the pixels that are not the screen's background there.
int TextPixels(const oztest::Pixmap& p, const std::string& screen, const std::string& label,
               int halfWidth, int halfHeight) {
  const tools::MenuControlCentre c = oztest::ControlCentre(screen, label);
  const uint32_t back = oztest::ScreenColour(screen).rgb;
  int n = 0;
  for (uint32_t pixel : p.Area(c.x, c.y, halfWidth, halfHeight)) n += !oztest::NearColour(pixel, back);
  return n;
}

// The main menu's greeting, once the menu is fully in: its picture.
std::optional<oztest::Pixmap> MainMenuGreeting(oztest::DemoTreeGame& game, const std::string& shot) {
  if (!game.WaitForScreen("menu_mainMenu", shot, 120)) return std::nullopt;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  return game.Screenshot(shot);
}

TEST(GameDamagedSave, AnImageCutOneByteShortKeepsItsThreePlayers) {
  oztest::DemoTreeGame game{"damaged_save_"};
  ASSERT_TRUE(game.WriteTree());
  // Bea chosen: slot 2.
  ASSERT_TRUE(oztest::WritePlayer(game.folder(), ThreePlayers(),
                                  [](BrixelConfig& c) { c.profileSlot = 2; }));

  // The whole image first: how the main menu greets Bea.
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  const std::optional<oztest::Pixmap> whole = MainMenuGreeting(game, "whole_main_menu");
  ASSERT_TRUE(whole.has_value()) << game.Hex() << game.process().Stdout();
  ASSERT_EQ(oztest::ExitThroughCredits(game, "whole_"), std::optional<int>(0));

  std::vector<uint8_t> image = soak::FileBytes(game.File(kImage));
  ASSERT_EQ(image.size(), tools::kSaveImageSize);
  image.pop_back();
  oztest::WriteBytes(game.File(kImage), image);

  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  const std::optional<oztest::Pixmap> cut = MainMenuGreeting(game, "cut_main_menu");
  ASSERT_TRUE(cut.has_value()) << game.Hex() << game.process().Stdout();
  const tools::MenuControlCentre welcome = oztest::ControlCentre("menu_mainMenu", "welcome");
  EXPECT_GT(TextPixels(*cut, "menu_mainMenu", "welcome", 400, 17), 50);
  EXPECT_EQ(oztest::DifferingPixels(*whole, *cut, welcome.x - 400, welcome.y - 17, 800, 34), 0);
  ASSERT_EQ(oztest::ExitThroughCredits(game, "cut_"), std::optional<int>(0));

  // Nothing was written over the short image: it holds the three names as it did.
  const std::vector<uint8_t> after = soak::FileBytes(game.File(kImage));
  EXPECT_EQ(after, image);
  EXPECT_EQ(oztest::StoredName(after, 1), u"Ada");
  EXPECT_EQ(oztest::StoredName(after, 2), u"Bea");
  EXPECT_EQ(oztest::StoredName(after, 3), u"Cyrille");
  const std::string out = game.process().Stdout();
  EXPECT_EQ(out.find("FIRST START"), std::string::npos) << out;
  EXPECT_EQ(out.find("SAVE UNUSABLE"), std::string::npos) << out;
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

class GameSaveMessages : public testing::TestWithParam<const char*> {};

TEST_P(GameSaveMessages, ShowTheirTextsInTheChosenLanguage) {
  const std::string code = GetParam();
  oztest::DemoTreeGame game{"save_messages_" + code + "_"};
  ASSERT_TRUE(game.WriteTree());
  std::ofstream(game.File("Data/localization/emu_lang.txt")) << code << "\n";
  // A folder opens but does not read: the image cannot be used.
  std::filesystem::create_directory(game.File(kImage));
  ASSERT_TRUE(game.Start()) << game.process().Stderr();

  const std::string screen = "menu_saveCommunicate";
  ASSERT_TRUE(game.WaitForScreen(screen, "damaged", 120)) << game.Hex() << game.process().Stdout();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<oztest::Pixmap> damaged = game.Screenshot("damaged");
  ASSERT_TRUE(damaged.has_value());
  EXPECT_GT(TextPixels(*damaged, screen, "text", 400, 50), 100);

  // It waits for a click; then the creating-save message takes its place on the same
  // screen for half a second: screenshots as fast as they come until one shows it.
  const tools::MenuControlCentre label = oztest::ControlCentre(screen, "text");
  const auto changed = [&](const oztest::Pixmap& p) {
    return oztest::NearColour(p.At(oztest::ScreenColour(screen).x, oztest::ScreenColour(screen).y),
                              oztest::ScreenColour(screen).rgb) &&
           oztest::DifferingPixels(*damaged, p, label.x - 400, label.y - 50, 800, 100) > 20;
  };
  std::optional<oztest::Pixmap> creating;
  for (int attempt = 0; attempt < 5 && !creating && !game.Ended(); ++attempt) {
    game.Click(screen, "text");
    game.MoveAway();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!creating && std::chrono::steady_clock::now() < end) {
      const std::optional<oztest::Pixmap> p = game.Screenshot("creating");
      if (p && changed(*p)) creating = p;
      if (p && !oztest::NearColour(p->At(oztest::ScreenColour(screen).x,
                                          oztest::ScreenColour(screen).y),
                                    oztest::ScreenColour(screen).rgb))
        break;  // gone, or not yet back after the click
    }
    if (!creating && !game.WaitForScreen(screen, "damaged_again", 1)) break;
  }
  ASSERT_TRUE(creating.has_value()) << game.process().Stdout();
  EXPECT_GT(TextPixels(*creating, screen, "text", 400, 50), 50);

  // The fresh image, the old one kept beside it; then on through the main menu.
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120)) << game.Hex();
  EXPECT_EQ(soak::FileBytes(game.File(kImage)).size(), tools::kSaveImageSize);
  EXPECT_TRUE(std::filesystem::is_directory(game.File(std::string(kImage) + ".bad")));
  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
  EXPECT_NE(game.process().Stdout().find("SAVE UNUSABLE"), std::string::npos);
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, GameSaveMessages,
                         testing::Values("en", "de", "es", "fr", "it"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
