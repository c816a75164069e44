// The program Game on the demo tree with its save and options kept elsewhere through
// symbolic links, driven by real input on the test display: a link to a good save and one
// to good options are read through and written where they lead, the links staying links;
// a link to a disk that is not there brings up the message that the save cannot be reached,
// the game plays on writing nothing, and once the disk is back the next save lands there.
// The screenshots stay in the build folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "options/config.h"
#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/shell/game_routes.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/save_image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kImage = "Oz3_Backup_Save.dat";
constexpr const char* kMessage = "menu_saveCommunicate";

ino_t Inode(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The save and the options in a folder "synced" beside the game's files, reached through
// relative links: a new profile lands in the save there, the choice of it and OK on the
// options in the options there; the links stay links, and nothing is left beside them.
TEST(GameLinkedSave, ASaveAndOptionsKeptThroughLinksAreWrittenWhereTheyLead) {
  oztest::DemoTreeGame game{"linked_save_"};
  ASSERT_TRUE(game.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  fs::create_directory(game.File("synced"));
  const std::string save = game.File("synced/save.dat");
  const std::string options = game.File("synced/options.bin");
  fs::rename(game.File(kImage), save);
  fs::rename(game.File("config.bin"), options);
  fs::create_symlink("synced/save.dat", game.File(kImage));
  fs::create_symlink("synced/options.bin", game.File("config.bin"));
  const auto linksStay = [&] {
    EXPECT_TRUE(fs::is_symlink(game.File(kImage)));
    EXPECT_EQ(fs::read_symlink(game.File(kImage)), "synced/save.dat");
    EXPECT_TRUE(fs::is_symlink(game.File("config.bin")));
    EXPECT_EQ(fs::read_symlink(game.File("config.bin")), "synced/options.bin");
    for (const std::string& name : {game.File(kImage), game.File("config.bin"), save, options})
      EXPECT_FALSE(fs::exists(fs::symlink_status(name + ".tmp"))) << name;
  };

  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(oztest::MakeProfile(game, 3, "Alpha", ""));
  const std::vector<uint8_t> saved = oztest::WaitForStoredName(save, 3, u"Alpha");
  EXPECT_EQ(oztest::StoredName(saved, 3), u"Alpha") << game.process().Stdout();
  linksStay();

  game.Click("menu_changeProfile", "player3");
  ASSERT_TRUE(game.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "chosen"));
  ConfigManager read;
  for (int i = 0; i < 50 && !(read.load(options) && read.config().profileSlot == 3); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(read.config().profileSlot, 3u);
  linksStay();

  // OK on the options writes them again: a fresh file where the link leads.
  const ino_t before = Inode(options);
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", "menu_options", true, "options"));
  ASSERT_TRUE(game.ClickUntil("menu_options", "OK", "menu_mainMenu", true, "options_ok"));
  for (int i = 0; i < 50 && Inode(options) == before; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(Inode(options), before);
  ASSERT_TRUE(read.load(options));
  EXPECT_EQ(read.config().profileSlot, 3u);
  linksStay();

  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
  EXPECT_EQ(oztest::StoredName(soak::FileBytes(save), 3), u"Alpha");
  linksStay();
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

// The save on a disk that is not there: the message that the save cannot be reached, then
// the main menu; a new profile writes nothing and moves nothing aside. The disk comes back
// with the player's save, which this run never read: it is not written over, and the next
// start plays on with it.
TEST(GameLinkedSave, ASaveOnADiskThatIsNotThereIsToldAndNotWrittenOverWhenItIsBack) {
  oztest::DemoTreeGame game{"unreachable_save_"};
  ASSERT_TRUE(game.WriteTree());
  const std::string disk = game.File("disk");
  const std::string save = disk + "/save.dat";
  fs::create_symlink(save, game.File(kImage));
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen(kMessage, "message", 120)) << game.Hex() << game.process().Stdout();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<oztest::Pixmap> message = game.Screenshot("message");
  ASSERT_TRUE(message.has_value());
  EXPECT_GE(oztest::TextLines(*message, kMessage, "text", 400, 50), 3);
  EXPECT_EQ(Count(game.process().Stdout(), SaveData::unreachableLine(save, ENOENT)), 1u)
      << game.process().Stdout();
  ASSERT_TRUE(game.ClickUntil(kMessage, "text", "menu_mainMenu", true, "main_menu")) << game.Hex();

  ASSERT_TRUE(oztest::MakeProfile(game, 1, "Carol", "away_")) << game.Hex();
  EXPECT_FALSE(game.WaitForScreen(kMessage, "away_no_message", 5)) << game.process().Stdout();
  EXPECT_EQ(Count(game.process().Stdout(), SaveData::notReachedLine(save)), 1u)
      << game.process().Stdout();
  EXPECT_FALSE(fs::exists(disk));
  EXPECT_EQ(fs::read_symlink(game.File(kImage)), save);
  EXPECT_FALSE(fs::exists(fs::symlink_status(game.File(kImage) + ".bad")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(game.File(kImage) + ".tmp")));

  fs::create_directory(disk);
  tools::SaveImageContent kept = tools::FirstStartSaveContent();
  kept.profiles[0].name = u"Alice";
  const std::vector<uint8_t> keptBytes = tools::SaveImageBytes(kept);
  oztest::WriteBytes(save, keptBytes);
  game.Click("menu_changeProfile", "Back");
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "back", 20)) << game.Hex();
  ASSERT_TRUE(oztest::MakeProfile(game, 2, "Dave", "back_")) << game.Hex();
  EXPECT_EQ(Count(game.process().Stdout(), SaveData::notReachedLine(save)), 2u)
      << game.process().Stdout();
  EXPECT_EQ(fs::read_symlink(game.File(kImage)), save);
  EXPECT_FALSE(fs::exists(fs::symlink_status(game.File(kImage) + ".bad")));
  ASSERT_TRUE(game.ClickUntil("menu_changeProfile", "Back", "menu_mainMenu", true, "left"));
  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
  EXPECT_EQ(soak::FileBytes(save), keptBytes);

  // The next start reads it through the link, with no message.
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "next_start", 120)) << game.Hex();
  for (const char* line : {"SAVE UNREACHABLE", "SAVE NOT", "SAVE UNUSABLE", "SAVE FAILED"})
    EXPECT_EQ(game.process().Stdout().find(line), std::string::npos) << game.process().Stdout();
  EXPECT_EQ(oztest::ExitThroughCredits(game, "next_"), std::optional<int>(0));
  EXPECT_EQ(soak::FileBytes(save), keptBytes);
  EXPECT_EQ(fs::read_symlink(game.File(kImage)), save);
}

}  // namespace
