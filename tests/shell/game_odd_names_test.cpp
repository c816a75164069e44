// The program Game on the demo tree with something other than a plain file at one of the
// names it opens: a FIFO nobody writes to at the save image, the options, the language
// file or either temporary name, links at the temporary names that point out of the
// folder. It never waits on one: the logos, any message about the save and the main menu
// come, and a request to end ends it. What a link points to keeps its bytes, and the files
// the game writes are regular files. The screenshots stay in the build folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tests/support/odd_names.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kImage = "Oz3_Backup_Save.dat";
constexpr const char* kOptions = "config.bin";

// The main menu, with each save message that waits for a click clicked away (one that
// stays a moment by itself, as the creating-save message does, is left alone).
bool ReachMainMenu(oztest::DemoTreeGame& game, const std::string& shot) {
  const std::string message = "menu_saveCommunicate";
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
  while (std::chrono::steady_clock::now() < end && !game.Ended()) {
    if (game.WaitForScreen("menu_mainMenu", shot, 2)) return true;
    if (!game.WaitForScreen(message, shot + "_message", 1)) continue;
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    if (game.WaitForScreen(message, shot + "_message", 1)) game.Click(message, "text");
  }
  return false;
}

struct Case {
  const char* name;
  bool player;  // a save image and options of one player first
  // Puts what stands at the name; the folder and a folder outside it are given.
  std::function<bool(const std::string& folder, const std::string& outside)> make;
  // What must hold once the program has ended.
  std::function<void(const std::string& folder, const std::string& outside)> check;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const std::vector<uint8_t> kTheirs(330, 0x5A);

bool RegularFile(const std::string& path) {
  return fs::symlink_status(path).type() == fs::file_type::regular;
}

const Case kCases[] = {
    {"FifoAtTheSave", true,
     [](const std::string& folder, const std::string&) {
       fs::remove(folder + "/" + kImage);
       return oztest::MakeFifo(folder + "/" + kImage);
     },
     [](const std::string& folder, const std::string&) {
       // No image, no first start: set aside as it is, and a fresh image in its place.
       EXPECT_TRUE(oztest::IsFifo(folder + "/" + kImage + ".bad"));
       EXPECT_TRUE(RegularFile(folder + "/" + kImage));
     }},
    {"FifoAtTheOptions", true,
     [](const std::string& folder, const std::string&) {
       fs::remove(folder + "/" + kOptions);
       return oztest::MakeFifo(folder + "/" + kOptions);
     },
     [](const std::string& folder, const std::string&) {
       EXPECT_TRUE(oztest::IsFifo(folder + "/" + kOptions));
       EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + kOptions + ".tmp")));
     }},
    {"FifoAtTheLanguageFile", true,
     [](const std::string& folder, const std::string&) {
       const std::string language = folder + "/Data/localization/emu_lang.txt";
       fs::remove(language);
       return oztest::MakeFifo(language);
     },
     [](const std::string& folder, const std::string&) {
       EXPECT_TRUE(oztest::IsFifo(folder + "/Data/localization/emu_lang.txt"));
     }},
    {"FifoAtTheSavesTemporaryNameOnAFirstStart", false,
     [](const std::string& folder, const std::string&) {
       return oztest::MakeFifo(folder + "/" + kImage + ".tmp");
     },
     [](const std::string& folder, const std::string&) {
       EXPECT_TRUE(RegularFile(folder + "/" + kImage));
       EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + kImage + ".tmp")));
     }},
    {"FifoAtTheOptionsTemporaryName", false,
     [](const std::string& folder, const std::string&) {
       return oztest::MakeFifo(folder + "/" + kOptions + ".tmp");
     },
     [](const std::string& folder, const std::string&) {
       EXPECT_TRUE(RegularFile(folder + "/" + kOptions));
       EXPECT_EQ(fs::file_size(folder + "/" + kOptions), 20u);
       EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + kOptions + ".tmp")));
     }},
    {"LinksOutAtBothTemporaryNamesOnAFirstStart", false,
     [](const std::string& folder, const std::string& outside) {
       oztest::WriteBytes(outside + "/save_elsewhere", kTheirs);
       oztest::WriteBytes(outside + "/options_elsewhere", kTheirs);
       return symlink((outside + "/save_elsewhere").c_str(),
                      (folder + "/" + kImage + ".tmp").c_str()) == 0 &&
              symlink((outside + "/options_elsewhere").c_str(),
                      (folder + "/" + kOptions + ".tmp").c_str()) == 0;
     },
     [](const std::string& folder, const std::string& outside) {
       EXPECT_EQ(oztest::ReadBytes(outside + "/save_elsewhere"), kTheirs);
       EXPECT_EQ(oztest::ReadBytes(outside + "/options_elsewhere"), kTheirs);
       EXPECT_TRUE(RegularFile(folder + "/" + kImage));
       EXPECT_EQ(fs::file_size(folder + "/" + kImage), 46980u);
       EXPECT_TRUE(RegularFile(folder + "/" + kOptions));
       for (const char* name : {kImage, kOptions})
         EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/" + name + ".tmp")));
     }},
};

class GameOddNames : public testing::TestWithParam<Case> {};

TEST_P(GameOddNames, NothingWaitsOnTheNameTheMenuComesAndARequestToEndEndsIt) {
  const Case& c = GetParam();
  oztest::DemoTreeGame game{soak::ShotPrefix(std::string("odd_names_") + c.name)};
  oztest::TempDir outside;
  ASSERT_TRUE(game.WriteTree());
  if (c.player) {
    ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  }
  ASSERT_TRUE(c.make(game.folder(), outside.path().string()));

  ASSERT_TRUE(game.Start()) << "no window; stdout: " << game.process().Stdout();
  EXPECT_TRUE(ReachMainMenu(game, "main_menu")) << game.Hex() << game.process().Stdout();
  // A request to end from outside is heard.
  ASSERT_EQ(kill(game.process().pid(), SIGTERM), 0);
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(0)) << game.process().Stderr();
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
  c.check(game.folder(), outside.path().string());
}

INSTANTIATE_TEST_SUITE_P(Names, GameOddNames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
