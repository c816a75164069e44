// The program Game on the demo tree, driven by real input on the test display, where saves
// fail (a folder stands where the save's temporary file goes) or the save image can be
// neither read nor moved aside, and on a first start at both screen sizes: a level-mode
// run left through a failed save brings the menu music back and is what the next working
// save writes; the options left that way lead back to the menus, not into the old game; an
// image that cannot be used is named on screen and never written over; and between the
// first start's message and the main menu no other screen shows. The screenshots stay in
// the build folder.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "options/config.h"
#include "shell/save_data.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/image_writer.h"
#include "tools/save_image_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kImage = "Oz3_Backup_Save.dat";
constexpr const char* kMessage = "menu_saveCommunicate";
constexpr const char* kChooseProfile = "menu_chooseProfile";

// Opens of one file, seen through inotify: a music module is read each time its tune starts.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& file) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) watch_ = inotify_add_watch(fd_, file.c_str(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watching() const { return watch_ >= 0; }
  // The opens so far.
  int Opens() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (char* at = buffer; at < buffer + n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->mask & IN_OPEN) ++opens_;
        at += sizeof(inotify_event) + event->len;
      }
    }
    return opens_;
  }
  bool WaitForOpens(int count, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (Opens() < count && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return Opens() >= count;
  }

 private:
  int fd_ = -1;
  int watch_ = -1;
  int opens_ = 0;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class GameFailedSave : public testing::Test {
 protected:
  // Ada in level mode at world-map with score points; the program on the main menu.
  void Start(int world, int map, int score) {
    ASSERT_TRUE(game.WriteTree());
    tools::SaveImageContent save = oztest::OnePlayer();
    tools::SaveImageProfile& ada = save.profiles[0];
    ada.previewWorld = ada.levelWorld = static_cast<int8_t>(world);
    ada.previewMap = ada.levelMap = static_cast<uint8_t>(map);
    ada.levelScore = score;
    ada.levelLives = 3;
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), save));
    ASSERT_TRUE(game.Start()) << game.process().Stderr();
    ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
        << game.Hex() << game.process().Stdout();
    ASSERT_TRUE(game.Focus());
  }
  // Level mode, Play: the run in play.
  void PlayLevelMode(const std::string& prefix) {
    ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true,
                                prefix + "level_screen"))
        << game.Hex() << game.process().Stdout();
    ASSERT_TRUE(game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, prefix + "game"))
        << game.Hex();
  }
  void FailSaves() { ASSERT_TRUE(fs::create_directory(game.File(std::string(kImage) + ".tmp"))); }
  void MendSaves() { fs::remove(game.File(std::string(kImage) + ".tmp")); }

  // The failed-save message, read and clicked away; then the profile choice.
  void ClickTheMessageAway(const std::string& prefix) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::optional<oztest::Pixmap> message = game.Screenshot(prefix + "message");
    ASSERT_TRUE(message.has_value());
    EXPECT_GE(oztest::TextLines(*message, kMessage, "text", 400, 50), 2);
    ASSERT_TRUE(game.ClickUntil(kMessage, "text", kChooseProfile, true, prefix + "choose_profile"))
        << game.Hex() << game.process().Stdout();
  }
  // From the profile choice: Continue, Ada, OK; the main menu.
  void BackToTheMainMenu(const std::string& prefix) {
    ASSERT_TRUE(game.ClickUntil(kChooseProfile, "Continue", "menu_changeProfile", true,
                                prefix + "profiles"));
    game.Click("menu_changeProfile", "player1");
    ASSERT_TRUE(game.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true,
                                prefix + "main_menu"))
        << game.Hex();
  }
  std::optional<oztest::SavedRun> WaitForRun(bool valid) {
    std::optional<oztest::SavedRun> run;
    for (int i = 0; i < 50; ++i) {
      run = oztest::ReadSavedRun(game.File(kImage), 0);
      if (run && (run->snapshotValid != 0) == valid) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return run;
  }
  void End(const std::string& prefix) {
    EXPECT_EQ(oztest::ExitThroughCredits(game, prefix), std::optional<int>(0))
        << game.process().Stderr();
    EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
  }

  oztest::DemoTreeGame game{soak::ShotPrefix(
      std::string("failed_save_") + testing::UnitTest::GetInstance()->current_test_info()->name())};
};

// Level mode at 1-2 with 4200 points, saves made to fail in play, Esc, Exit, Yes: the
// failed-save message, and once it is clicked away the menu music and the profile choice.
// The run left is kept in memory: the next save that works (a new profile's) writes it.
TEST_F(GameFailedSave, ALevelModeRunQuitThroughAFailedSaveIsWrittenByTheNextSave) {
  Start(1, 2, 4200);
  if (HasFatalFailure()) return;
  PlayLevelMode("quit_");
  if (HasFatalFailure()) return;
  FailSaves();
  OpenWatch menuMusic(game.File("Data/music/menu.xm"));
  ASSERT_TRUE(menuMusic.watching());
  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "quit_pause")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Exit", "menu_popup", true, "quit_question"));
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", kMessage, true, "quit_message"))
      << game.Hex() << game.process().Stdout();
  const int opensBefore = menuMusic.Opens();
  ClickTheMessageAway("quit_");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(menuMusic.WaitForOpens(opensBefore + 1, 10)) << "no menu music after the game";
  std::string out = game.process().Stdout();
  EXPECT_EQ(Count(out, SaveData::kWriteFailedLine), 1u) << out;
  EXPECT_EQ(Count(out, "Wring level mode snapshot... DONE"), 1u) << out;

  MendSaves();
  BackToTheMainMenu("quit_");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(oztest::MakeProfile(game, 2, "Bo", "quit_bo_")) << game.Hex();
  std::optional<oztest::SavedRun> run = WaitForRun(true);
  ASSERT_TRUE(run.has_value());
  oztest::ExpectRunLeftAt(*run, 1, 2, 4200, 3);
  EXPECT_EQ(oztest::StoredName(soak::FileBytes(game.File(kImage)), 2), u"Bo");
  out = game.process().Stdout();
  EXPECT_EQ(Count(out, "Wring level mode snapshot... DONE"), 1u) << out;

  game.Click("menu_changeProfile", "player1");
  ASSERT_TRUE(game.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "quit_chosen"));
  End("quit_");
}

// Level mode on 1-1, Esc, saves made to fail, the pause's Options: the message, the profile
// choice. The main menu's Options and Back then lead back to the main menu, and a random
// game starts on its own board, playing; its quit's save writes the run left on 1-1.
TEST_F(GameFailedSave, TheOptionsLeftThroughAFailedSaveLeadBackToTheMenusNotIntoTheGame) {
  Start(1, 1, 0);
  if (HasFatalFailure()) return;
  PlayLevelMode("options_");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "options_pause")) << game.Hex();
  FailSaves();
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Options", kMessage, true, "options_message"))
      << game.Hex() << game.process().Stdout();
  ClickTheMessageAway("options_");
  if (HasFatalFailure()) return;
  BackToTheMainMenu("options_");
  if (HasFatalFailure()) return;

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Options", "menu_options", true, "options_menu"));
  ASSERT_TRUE(game.ClickUntil("menu_options", "Back", "menu_mainMenu", true, "options_back"))
      << game.Hex();

  MendSaves();
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "random"));
  EXPECT_FALSE(game.WaitForScreen("menu_popupIngame", "random_playing", 3)) << "paused at once";
  ASSERT_TRUE(oztest::LeaveGame(game, "random_")) << game.Hex();
  const std::optional<oztest::SavedRun> run = WaitForRun(true);
  ASSERT_TRUE(run.has_value());
  oztest::ExpectRunLeftAt(*run, 1, 1, 0, 3);
  End("options_");
}

// A folder at the image's name, and all 100 set-aside names taken: the message names the
// file and says nothing will be kept; the game plays on, a new profile is made without a
// message, and the folder stays as it was.
TEST_F(GameFailedSave, AnImageThatCanNeitherBeReadNorMovedAsideIsNamedAndNeverWrittenOver) {
  ASSERT_TRUE(game.WriteTree());
  ASSERT_TRUE(oztest::WritePlayer(game.folder()));
  const std::string image = game.File(kImage);
  fs::remove(image);
  fs::create_directory(image);
  oztest::WriteBytes(image + "/inside", {5});
  for (int n = 1; n <= 100; ++n)
    oztest::WriteBytes(image + ".bad" + (n > 1 ? "." + std::to_string(n) : ""), {1});
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen(kMessage, "unusable", 120)) << game.Hex() << game.process().Stdout();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<oztest::Pixmap> message = game.Screenshot("unusable");
  ASSERT_TRUE(message.has_value());
  EXPECT_GE(oztest::TextLines(*message, kMessage, "text", 400, 50), 3);
  ASSERT_TRUE(game.ClickUntil(kMessage, "text", "menu_mainMenu", true, "unusable_main_menu"))
      << game.Hex();
  EXPECT_EQ(Count(game.process().Stdout(), SaveData::kNotSetAsideLine), 1u) << game.process().Stdout();

  ASSERT_TRUE(oztest::MakeProfile(game, 2, "Bo", "unusable_")) << game.Hex();
  EXPECT_FALSE(game.WaitForScreen(kMessage, "unusable_no_message", 5)) << game.process().Stdout();
  game.Click("menu_changeProfile", "player2");
  ASSERT_TRUE(game.ClickUntil("menu_changeProfile", "OK", "menu_mainMenu", true, "unusable_bo"))
      << game.Hex();
  const std::string out = game.process().Stdout();
  EXPECT_EQ(Count(out, SaveData::kNotWrittenLine), 1u) << out;
  EXPECT_EQ(Count(out, SaveData::kWriteFailedLine), 0u) << out;
  EXPECT_TRUE(fs::is_directory(fs::symlink_status(image)));
  EXPECT_EQ(oztest::ReadBytes(image + "/inside"), std::vector<uint8_t>{5});
  EXPECT_FALSE(fs::exists(fs::symlink_status(image + ".tmp")));
  End("unusable_");
  EXPECT_EQ(oztest::ReadBytes(image + "/inside"), std::vector<uint8_t>{5});
}

// A first start at a screen size: screenshots every 0.1 s from the window's first picture
// to the main menu, each kept as a PNG, and the probe's pixel in between; each told apart by
// its background at the probe. From the save's message on, only the message, the loading
// bar, the black between fades and the main menu show.
class GameFirstStart : public testing::TestWithParam<std::pair<int, int>> {};

TEST_P(GameFirstStart, FromTheSavesMessageTheFlowGoesStraightToTheMainMenu) {
  const auto [width, height] = GetParam();
  const bool wide = width == oztest::DemoTreeGame::kWideWidth;
  const std::string shots = soak::ShotPrefix("first_start_" + std::to_string(width) + "x" +
                                             std::to_string(height));
  oztest::DemoTreeGame game{shots};
  ASSERT_TRUE(game.WriteTree());
  ConfigManager options;
  options.config().resolution = wide ? 1 : 0;
  options.config().fullscreen = 0;
  ASSERT_TRUE(options.save(game.File("config.bin")));
  ASSERT_FALSE(fs::exists(game.File(kImage)));
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  game.SetWide(wide);

  const std::vector<std::string> known = {"logo1", "logo2", kMessage, "menu_loading",
                                          "menu_mainMenu", kChooseProfile};
  const std::pair<int, int> probe = game.Probe(oztest::ScreenColour("logo1"));
  // Every screen the probe's colour may belong to: shown, or on its way to or from black
  // (dark shades of two screens can be alike); "black"; or "unknown" and the colour.
  const auto classify = [&](uint32_t pixel) -> std::vector<std::string> {
    std::vector<std::string> screens;
    for (const std::string& screen : known)
      if (oztest::FadingColour(pixel, oztest::ScreenColour(screen).rgb)) screens.push_back(screen);
    if (screens.empty() && ((pixel >> 16) & 0xFF) < 12 && ((pixel >> 8) & 0xFF) < 12 &&
        (pixel & 0xFF) < 12)
      screens.push_back("black");
    if (screens.empty()) screens.push_back("unknown " + oztest::HexColour(pixel));
    return screens;
  };

  // A screenshot every 0.1 s ("shot" and its number), and the probe's pixel read as often
  // as it can be in between, so that no screen slips by between two shots.
  struct Sample {
    std::string what;
    long long ms;  // since the start
    uint32_t pixel;
    std::vector<std::string> screens;
  };
  std::vector<Sample> seen;
  std::vector<oztest::Pixmap> pictures;  // written once the main menu is in
  bool mainMenu = false;
  const auto start = std::chrono::steady_clock::now();
  const auto end = start + std::chrono::seconds(120);
  auto nextShot = start;
  while (!mainMenu && std::chrono::steady_clock::now() < end && !game.Ended()) {
    const auto now = std::chrono::steady_clock::now();
    const long long ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
    if (now < nextShot) {
      if (const std::optional<uint32_t> pixel = oztest::GrabPixel(game.window(), probe.first,
                                                                   probe.second))
        seen.push_back({"pixel", ms, *pixel, classify(*pixel)});
      continue;
    }
    nextShot += std::chrono::milliseconds(100);
    std::optional<oztest::Pixmap> p = oztest::GrabWindow(game.window(), "");
    if (!p) continue;
    const uint32_t pixel = p->At(probe.first, probe.second);
    seen.push_back({"shot " + std::to_string(pictures.size()), ms, pixel, classify(pixel)});
    mainMenu = oztest::NearColour(p->At(probe.first, probe.second),
                                  oztest::ScreenColour("menu_mainMenu").rgb);
    EXPECT_EQ(p->width, width);
    EXPECT_EQ(p->height, height);
    pictures.push_back(std::move(*p));
  }
  for (size_t n = 0; n < pictures.size(); ++n) {
    const oztest::Pixmap& p = pictures[n];
    tools::Picture picture(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) picture.Set(x, y, p.At(x, y) << 8 | 0xFF);
    char name[32];
    std::snprintf(name, sizeof name, "%03zu.png", n);
    EXPECT_TRUE(
        tools::WritePicture(std::string(OZ_BINARY_DIR) + "/tests/shell/" + shots + name, picture));
  }
  // The trail: each sample, or one line for a run of pixels alike.
  std::string trail;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (i > 0 && seen[i].what == "pixel" && seen[i - 1].what == "pixel" &&
        seen[i].screens == seen[i - 1].screens)
      continue;
    trail += std::to_string(seen[i].ms) + " ms " + seen[i].what + " " +
             oztest::HexColour(seen[i].pixel) + ":";
    for (const std::string& screen : seen[i].screens) trail += " " + screen;
    trail += "\n";
  }
  std::ofstream(std::string(OZ_BINARY_DIR) + "/tests/shell/" + shots + "screens.txt") << trail;
  ASSERT_TRUE(mainMenu) << trail << game.process().Stdout();
  EXPECT_NE(game.process().Stdout().find("FIRST START"), std::string::npos);

  size_t message = 0;
  while (message < seen.size() && seen[message].screens != std::vector<std::string>{kMessage})
    ++message;
  ASSERT_LT(message, seen.size()) << "the message was never seen\n" << trail;
  // The message, the loading bar and the main menu, or the shades of their fades; a dark
  // shade may round off the line between two screens' colours, and the logos' blues are
  // shades of the main menu's.
  const std::set<std::string> afterMessage = {kMessage, "menu_loading", "black", "menu_mainMenu",
                                              "logo1", "logo2"};
  for (size_t i = 0; i < seen.size(); ++i) {
    const std::vector<std::string>& screens = seen[i].screens;
    // The profile choice's grey, and not a dark shade another screen shares with it.
    EXPECT_NE(screens, std::vector<std::string>{kChooseProfile})
        << i << " " << seen[i].what << "\n" << trail;
    if (i < message) continue;
    const uint32_t c = seen[i].pixel;
    const bool dark = ((c >> 16) & 0xFF) < 48 && ((c >> 8) & 0xFF) < 48 && (c & 0xFF) < 48;
    EXPECT_TRUE(std::any_of(screens.begin(), screens.end(),
                            [&](const std::string& s) { return afterMessage.count(s) > 0; }) ||
                (dark && screens != std::vector<std::string>{kChooseProfile}))
        << i << " " << seen[i].what << "\n" << trail;
  }
  EXPECT_EQ(oztest::ExitThroughCredits(game), std::optional<int>(0));
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameFirstStart,
                         testing::Values(std::make_pair(1024, 768), std::make_pair(1280, 720)),
                         [](const testing::TestParamInfo<std::pair<int, int>>& info) {
                           return "At" + std::to_string(info.param.first) + "x" +
                                  std::to_string(info.param.second);
                         });

}  // namespace
