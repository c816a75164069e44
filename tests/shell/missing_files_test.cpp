// The program Game on a fresh demo tree with one player, the file layer logging every file
// that did not open: logos, main menu, help and back, Exit, Yes, the credits and the end. The log may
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
#include "options/config.h"
#include "tests/support/game_screen.h"
#include "tools/save_image_writer.h"

namespace {

// Files asked for that may be absent, each with its reason: a path matches an entry when it
// begins with its head and ends with its tail. The demo tree ships "menu_chooseProfile", so
// the screen a failed load asks for is not among them.
struct MayBeAbsent {
  const char* head;
  const char* tail;
  const char* reason;
};
const MayBeAbsent kMayBeAbsent[] = {
    {"Oz3_Backup_Save.dat", "", "the save image: none before the first start has written it"},
    {"config.bin", "", "the options file: none before the first start has saved it"},
    {"unknown/", "", "the loading screen fades out by switching to \"unknown\", no screen"},
    {"Engine/shaders/", ".txt", "the fragment-program overrides: optional, the device's own serve"},
    {"Data/data_menu/", "/paths.txt", "a screen's named curves: optional beside its layer list"},
    {"Data/", ".3DN.xml", "a world scene's side file: optional"},
    {"Data/", ".3dn.xml", "the effects' and the sun's side file: optional"},
};

bool Allowed(const std::string& path) {
  for (const MayBeAbsent& entry : kMayBeAbsent) {
    const std::string head = entry.head, tail = entry.tail;
    if (path.size() >= head.size() + tail.size() && path.compare(0, head.size(), head) == 0 &&
        path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

// Goes through the screens; false at the first step that fails.
bool PlayThrough(oztest::DemoTreeGame& game) {
  const struct Step {
    const char* screen;
    const char* control;  // clicked on screen, then awaited shows
    const char* awaited;
    const char* shot;
  } steps[] = {{"menu_mainMenu", "Help", "menu_help", "help"},
               {"menu_help", "Back", "menu_mainMenu", "help_back"},
               {"menu_mainMenu", "Exit", "menu_popup", "quit_question"},
               {"menu_popup", "Yes", "menu_credits", "credits"}};
  if (!game.WaitForScreen("menu_mainMenu", "main_menu", 120)) {
    ADD_FAILURE() << "no main menu: " << game.Hex();
    return false;
  }
  if (!game.Focus()) return false;
  for (const Step& step : steps)
    if (!game.ClickUntil(step.screen, step.control, step.awaited, true, step.shot)) {
      ADD_FAILURE() << step.screen << "/" << step.control << " did not lead to " << step.awaited
                    << ": " << game.Hex();
      return false;
    }
  std::optional<int> status;
  for (int attempt = 0; attempt < 5 && !status; ++attempt) {
    game.Click("menu_credits", "text");
    status = game.process().WaitForExit(10000);
  }
  EXPECT_EQ(status, std::optional<int>(0)) << game.process().Stderr();
  return status.has_value();
}

TEST(MissingFiles, APlayerGoingThroughTheMenusAsksOnlyForFilesThatMayBeAbsent) {
  oztest::DemoTreeGame game("missing_files_");
  ASSERT_TRUE(game.WriteTree());
  // One player, chosen: the start leads to the main menu.
  tools::SaveImageContent save;
  save.profiles[0].name = u"Ada";
  ASSERT_TRUE(tools::WriteSaveImage(game.File("Oz3_Backup_Save.dat"), save));
  ConfigManager options;
  options.config().profileSlot = 1;
  ASSERT_TRUE(options.save(game.File("config.bin")));

  const std::string log = game.File("missing_files.txt");
  ASSERT_TRUE(game.Start({std::string(Oz3::kMissingFilesLogVariable) + "=" + log}))
      << game.process().Stderr();
  EXPECT_TRUE(PlayThrough(game)) << game.process().Stdout();
  // Whatever part of the way was gone, what it asked for is checked.
  std::set<std::string> missing;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) missing.insert(line);
  // The loading screen always asks for its fade-out folder: an empty log logged nothing.
  EXPECT_FALSE(missing.empty());
  for (const std::string& path : missing)
    EXPECT_TRUE(Allowed(path)) << path << " was asked for and is not in the demo tree";
}

}  // namespace
