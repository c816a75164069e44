// The program Game on the demo tree with a damaged save, driven by real input on the test
// display: an image of three players cut one byte short leads to the main menu greeting the
// chosen one as the whole image does, and still holds the three names when the program has
// ended through the credits; in each of the five languages, a folder where the image
// should be brings up the damaged-data message with its text and its word that a click
// goes on, and after the click the creating-save message with its own; a second copy in
// the folder of a running one says so and ends without saving. The screenshots stay in the
// build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/process.h"
#include "options/config.h"
#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/shell/game_routes.h"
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

using oztest::TextPixels;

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

// Polls the image until the slot holds the name; the bytes last read.
// Two copies of the program in one folder: the first makes "Alpha" in slot 3; the second,
// started while the first still runs, shows that another copy uses the save, ends at a
// click with the status that says so, and has written nothing: not the options (damaged
// meanwhile, which a copy that holds the folder would mend), not the image, which holds
// Ada and Alpha as the first left it, and still does once the first has ended.
TEST(GameTwoCopies, TheSecondCopyInAFolderDeclinesToSaveAndEndsAtAClick) {
  oztest::DemoTreeGame first{"two_copies_first_"};
  ASSERT_TRUE(first.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(first.folder()));
  const std::string image = first.File(kImage);
  ASSERT_TRUE(first.Start()) << first.process().Stderr();
  ASSERT_TRUE(first.WaitForScreen("menu_mainMenu", "main_menu", 120)) << first.Hex();
  ASSERT_TRUE(oztest::MakeProfile(first, 3, "Alpha", ""));
  std::vector<uint8_t> saved = oztest::WaitForStoredName(image, 3, u"Alpha");
  ASSERT_EQ(oztest::StoredName(saved, 3), u"Alpha") << first.process().Stdout();
  // Back on the main menu, out of the second window's way.
  first.Click("menu_changeProfile", "player3");
  ASSERT_TRUE(first.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "chosen"));

  BrixelConfig damaged;
  damaged.resolution = 7;
  damaged.profileSlot = 3;
  std::vector<uint8_t> options(damaged.size());
  damaged.serialize(options.data());
  oztest::WriteBytes(first.File("config.bin"), options);

  oztest::DemoTreeGame second{"two_copies_second_"};
  ASSERT_TRUE(second.StartIn(first.folder())) << second.process().Stderr();
  const std::string screen = "menu_saveCommunicate";
  ASSERT_TRUE(second.WaitForScreen(screen, "in_use", 120))
      << second.Hex() << second.process().Stdout();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const std::optional<oztest::Pixmap> inUse = second.Screenshot("in_use");
  ASSERT_TRUE(inUse.has_value());
  EXPECT_GT(TextPixels(*inUse, screen, "text", 400, 50), 100);
  EXPECT_NE(second.process().Stdout().find(SaveData::kInUseLine), std::string::npos)
      << second.process().Stdout();
  // It stays until a click, which ends it.
  EXPECT_FALSE(second.process().WaitForExit(1000).has_value());
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    second.Click(screen, "text");
    status = second.process().WaitForExit(10000);
  }
  EXPECT_EQ(status, std::optional<int>(Oz3::kExitFolderInUse));
  EXPECT_EQ(second.process().Stdout().find("FIRST START"), std::string::npos);
  EXPECT_EQ(soak::SanitizerReport(second.process().Stderr()), "");
  EXPECT_EQ(soak::FileBytes(image), saved);
  EXPECT_EQ(soak::FileBytes(first.File("config.bin")), options);
  EXPECT_FALSE(std::filesystem::exists(first.File("config.bin.tmp")));

  // The first copy plays and saves on as before.
  ASSERT_TRUE(oztest::MakeProfile(first, 4, "Carol", "after_"));
  saved = oztest::WaitForStoredName(image, 4, u"Carol");
  EXPECT_EQ(oztest::StoredName(saved, 4), u"Carol");
  first.Click("menu_changeProfile", "player4");
  ASSERT_TRUE(first.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "after_chosen"));
  EXPECT_EQ(oztest::ExitThroughCredits(first), std::optional<int>(0));
  saved = soak::FileBytes(image);
  EXPECT_EQ(oztest::StoredName(saved, 1), u"Ada");
  EXPECT_EQ(oztest::StoredName(saved, 3), u"Alpha");
  EXPECT_EQ(oztest::StoredName(saved, 4), u"Carol");
  EXPECT_EQ(soak::SanitizerReport(first.process().Stderr()), "");
}

class GameSaveMessages : public testing::TestWithParam<const char*> {};

TEST_P(GameSaveMessages, ShowTheirTextsInTheChosenLanguage) {
  const std::string code = GetParam();
  oztest::DemoTreeGame game{"save_messages_" + code + "_"};
  ASSERT_TRUE(game.WriteTree());
  std::ofstream(game.File("Data/localization/emu_lang.txt")) << code << "\n";
  // A folder opens but does not read, even less so one nobody may read: the image cannot
  // be used. An image set aside before stands where the first one kept goes.
  std::filesystem::create_directory(game.File(kImage));
  std::filesystem::permissions(game.File(kImage), std::filesystem::perms::none);
  const std::vector<uint8_t> earlier = tools::SaveImageBytes(ThreePlayers());
  oztest::WriteBytes(game.File(std::string(kImage) + ".bad"), earlier);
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

  // The fresh image, the old one kept beside it under the next name, the earlier one as it
  // was; then on through the main menu.
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120)) << game.Hex();
  EXPECT_EQ(soak::FileBytes(game.File(kImage)).size(), tools::kSaveImageSize);
  EXPECT_TRUE(std::filesystem::is_directory(game.File(std::string(kImage) + ".bad.2")));
  EXPECT_EQ(soak::FileBytes(game.File(std::string(kImage) + ".bad")), earlier);
  std::error_code ignored;  // the clean-up reads it
  std::filesystem::permissions(game.File(std::string(kImage) + ".bad.2"),
                               std::filesystem::perms::owner_all, ignored);
  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
  EXPECT_NE(game.process().Stdout().find("SAVE UNUSABLE: Oz3_Backup_Save.dat could not be read, "
                                         "it is kept as Oz3_Backup_Save.dat.bad.2\n"),
            std::string::npos)
      << game.process().Stdout();
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, GameSaveMessages,
                         testing::Values("en", "de", "es", "fr", "it"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
