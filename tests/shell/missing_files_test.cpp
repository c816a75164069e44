// The program Game on a fresh demo tree, with the file layer logging every file that did
// not open: logos, main menu, help and back, Exit, Yes, the credits and the end. The log may
// hold only the files the game asks for while knowing they can be absent, each with its
// reason; anything else is a file the demo tree lacks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/core/file.h"
#include "tests/support/game_process.h"
#include "tests/support/game_window.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kBrixelData = std::string(OZ_BINARY_DIR) + "/bin/brixel-data";
const std::string kShots = std::string(OZ_BINARY_DIR) + "/tests/shell/missing_files_";

// Files asked for that may be absent, each with its reason.
const std::map<std::string, std::string>& AllowedMissing() {
  static const std::map<std::string, std::string> allowed = {
      {"Oz3_Backup_Save.dat", "the save image, absent on a first start until it is written"},
      {"config.bin", "the options file, absent on a first start until it is saved"},
  };
  return allowed;
}

// Prefixes of paths that may be absent: whole families of optional files.
const std::map<std::string, std::string>& AllowedMissingPrefixes() {
  static const std::map<std::string, std::string> allowed = {
      {"Data/data_menu/unknown",
       "the folder the loading screen switches to so that it fades out: it names no screen"},
  };
  return allowed;
}

bool Allowed(const std::string& path) {
  if (AllowedMissing().count(path)) return true;
  for (const auto& [prefix, reason] : AllowedMissingPrefixes())
    if (path.compare(0, prefix.size(), prefix) == 0) return true;
  return false;
}

TEST(MissingFiles, AFirstStartThroughTheMenusAsksOnlyForFilesThatMayBeAbsent) {
  oztest::TempDir dir;
  ASSERT_EQ(std::system((kBrixelData + " demo " + dir.path().string() + " > /dev/null").c_str()), 0);
  const std::string log = dir.file("missing_files.txt");
  std::set<std::string> missing;
  {
    oztest::GameProcess game(dir.path().string(), true, {},
                             {std::string(Oz3::kMissingFilesLogVariable) + "=" + log});
    oztest::GameWindow window(game, kShots);
    ASSERT_TRUE(window.Open()) << game.Stderr();
    ASSERT_TRUE(window.WaitForScreen("menu_mainMenu", "main_menu", 120))
        << window.LastHex() << game.Stdout();
    ASSERT_TRUE(window.Focus());
    ASSERT_TRUE(window.ClickUntil("menu_mainMenu", "Help", "menu_help", true, "help"))
        << window.LastHex();
    ASSERT_TRUE(window.ClickUntil("menu_help", "Back", "menu_mainMenu", true, "help_back"))
        << window.LastHex();
    ASSERT_TRUE(window.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, "quit_question"))
        << window.LastHex();
    ASSERT_TRUE(window.ClickUntil("menu_popup", "Yes", "menu_credits", true, "credits"))
        << window.LastHex();
    std::optional<int> status;
    for (int attempt = 0; attempt < 5 && !status; ++attempt) {
      window.Click("menu_credits", "text");
      status = game.WaitForExit(10000);
    }
    EXPECT_EQ(status, std::optional<int>(0)) << game.Stderr();
    EXPECT_NE(game.Stdout().find("FIRST START"), std::string::npos) << "not a first start";
  }
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) missing.insert(line);
  // A first start asks for the save image at least: an empty log means nothing was logged.
  EXPECT_TRUE(missing.count("Oz3_Backup_Save.dat")) << "the log holds " << missing.size() << " lines";
  for (const std::string& path : missing)
    EXPECT_TRUE(Allowed(path)) << path << " was asked for and is not in the demo tree";
}

}  // namespace
