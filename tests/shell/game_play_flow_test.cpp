// The program Game on the demo tree with a save of one player, driven by real input on the
// test display from the main menu through the map choice and through level mode to the game
// screen and back, a map of one brick played to completion and booked, the map choice's
// thumbnails drawn again after each resolution change, and out through the credits. Screens
// are told apart by their background pixels; the screenshots stay in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "options/config.h"
#include "tests/support/display_support.h"
#include "tests/support/game_process.h"
#include "tests/shell/game_routes.h"
#include "tests/shell/missing_files_log.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

// Last: its macros (None, Bool, Status) would break the headers above.
#include <X11/Xlib.h>

namespace {

// The gold medal's colour.
constexpr uint32_t kGold = 0xF0C020;
// World 2, page 2, cell 1: map 26 of world 2.
constexpr int kChosenCell = 1, kChosenMap = 26;

using oztest::NearColour;
using oztest::Pixmap;
using oztest::ShowsPicture;

tools::MenuControlCentre Centre(const std::string& screen, const std::string& control) {
  return oztest::ControlCentre(screen, control);
}

// A profile's result of one map in the save image (251 a world), or nothing when the image
// cannot be read.
std::optional<int> ReadMapResult(const std::string& path, size_t profile, int world, int map) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.size() != tools::kSaveImageSize) return std::nullopt;
  const size_t at = tools::kSaveProfileOffset + profile * tools::kSaveProfileSize + 32 +
                    static_cast<size_t>((world - 1) * 251 + map - 1);
  return static_cast<int8_t>(bytes[at]);
}

// A small window of our own on the test display that takes the focus away from the game.
class OtherWindow {
 public:
  OtherWindow() {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(display_, window_);
    XSync(display_, False);
  }
  ~OtherWindow() {
    if (!display_) return;
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }
  uint64_t id() const { return window_; }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
};

class GamePlayFlow : public testing::Test {
 protected:
  void WriteTree(const tools::SaveImageContent& save) {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), save));
  }
  std::string savePath() const { return game.File("Oz3_Backup_Save.dat"); }

  // Starts the program (with environment entries "NAME=value" added) and waits for the
  // main menu with the window focused.
  void Start(std::vector<std::string> environment = {}) {
    ASSERT_TRUE(game.Start(std::move(environment))) << game.process().Stderr();
    ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
        << game.Hex() << game.process().Stdout();
    ASSERT_TRUE(game.Focus());
  }

  // Takes screenshots until `test` holds for one, kept in picture_; false when time runs out.
  bool WaitForPicture(const std::string& shot, const std::function<bool(const Pixmap&)>& test,
                      int seconds = 60) {
    std::optional<Pixmap> p = game.WaitForPicture(shot, test, seconds);
    if (p) picture_ = std::move(*p);
    return p.has_value();
  }
  bool Thumbnails(const std::string& shot, int seconds = 60) {
    return WaitForPicture(shot, [&](const Pixmap& p) { return oztest::ThumbnailsShown(game, p); },
                          seconds);
  }

  // The keyboard focus on a window of the test's own.
  static void FocusOn(uint64_t target) {
    bool focused = false;
    for (int i = 0; i < 100 && !focused; ++i) {
      oztest::Run("xdotool windowfocus --sync " + std::to_string(target));
      focused = oztest::Run("xdotool getwindowfocus") == std::to_string(target);
      if (!focused) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(focused) << target;
  }

  // From the game screen: Esc, Exit, Yes, back on the main menu.
  void LeaveGame(const std::string& prefix) {
    ASSERT_TRUE(oztest::LeaveGame(game, prefix)) << game.Hex();
  }

  // From the main menu: Exit, Yes, the credits, a click; the program ends with status 0.
  void ExitThroughCredits(const std::string& prefix) {
    const std::optional<int> status = oztest::ExitThroughCredits(game, prefix);
    ASSERT_TRUE(status.has_value()) << "still running after the click on the credits";
    EXPECT_EQ(*status, 0) << game.process().Stderr();
  }

  // From the main menu: the map choice, world 2, Next, page 2 shown with its thumbnails in
  // picture_ (shot names start with prefix).
  void ToPageTwoOfWorldTwo(const std::string& prefix) {
    ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, prefix + "grid"))
        << game.Hex() << game.process().Stdout();
    ASSERT_TRUE(Thumbnails(prefix + "grid")) << "world 1 shows no thumbnails";
    // World 2's button takes the pressed face world 1's had; a swallowed click is repeated.
    const tools::MenuControlCentre w1 = Centre("menu_chooseGame", "world1");
    const tools::MenuControlCentre w2 = Centre("menu_chooseGame", "world2");
    const uint32_t pressed = picture_.At(w1.x - 100, w1.y);
    bool world2 = false;
    for (int attempt = 0; attempt < 5 && !world2; ++attempt) {
      game.Click("menu_chooseGame", "world2");
      game.MoveAway();
      world2 = WaitForPicture(prefix + "world2", [&](const Pixmap& p) {
        return NearColour(p.At(w2.x - 100, w2.y), pressed);
      }, 10);
    }
    ASSERT_TRUE(world2) << "world 2 is not chosen";
    ASSERT_TRUE(Thumbnails(prefix + "world2")) << "world 2 shows no thumbnails";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Thumbnails(prefix + "world2"));
    const Pixmap page1 = picture_;
    const tools::MenuControlCentre pageNumber = Centre("menu_chooseGame", "actPage");
    bool turned = false;
    for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
      game.Click("menu_chooseGame", "Next");
      turned = WaitForPicture(prefix + "world2_page2", [&](const Pixmap& p) {
        return p.Area(pageNumber.x, pageNumber.y, 28, 14) !=
               page1.Area(pageNumber.x, pageNumber.y, 28, 14);
      }, 10);
    }
    ASSERT_TRUE(turned) << "Next turns no page";
    ASSERT_TRUE(Thumbnails(prefix + "world2_page2", 30));
    // The medals follow the thumbnails; one more moment for them.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(Thumbnails(prefix + "world2_page2", 30));
  }

  oztest::DemoTreeGame game{std::string("game_play_flow_") +
                            testing::UnitTest::GetInstance()->current_test_info()->name() + "_"};
  Pixmap picture_;  // the screenshot the last wait accepted
};

TEST_F(GamePlayFlow, AMapChosenOnPageTwoOfWorldTwoIsPlayedAndLeft) {
  tools::SaveImageContent save;
  save.profiles[0].name = u"Ada";
  // The chosen map completed before: its cell carries the gold medal. The results hold
  // 251 maps a world.
  save.profiles[0].mapResults.assign(1004, 0);
  save.profiles[0].mapResults[251 + kChosenMap - 1] = 3;
  WriteTree(save);
  Start();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, "grid_world1"))
      << game.Hex() << game.process().Stdout();
  const tools::MenuControlCentre mark = Centre("menu_chooseGame", "mark" + std::to_string(kChosenCell));
  auto thumbnails = [&](const Pixmap& p) { return oztest::ThumbnailsShown(game, p); };
  ASSERT_TRUE(WaitForPicture("grid_world1", thumbnails)) << "world 1 shows no thumbnails";

  game.Click("menu_chooseGame", "world2");
  // Page 1 of world 2: map 3 was never played, no medal.
  ASSERT_TRUE(WaitForPicture("grid_world2", thumbnails)) << "world 2 shows no thumbnails";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(WaitForPicture("grid_world2", thumbnails));
  EXPECT_FALSE(NearColour(picture_.At(mark.x, mark.y), kGold));

  // Next turns to page 2 (its number replaces the 1), where map 28 shows its medal.
  const Pixmap page1 = picture_;
  const tools::MenuControlCentre pageNumber = Centre("menu_chooseGame", "actPage");
  bool turned = false;
  for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
    game.Click("menu_chooseGame", "Next");
    turned = WaitForPicture("grid_world2_page2", [&](const Pixmap& p) {
      return p.Area(pageNumber.x, pageNumber.y, 28, 14) != page1.Area(pageNumber.x, pageNumber.y, 28, 14);
    }, 10);
  }
  ASSERT_TRUE(turned) << "Next turns no page";
  const bool medal = WaitForPicture("grid_world2_page2", [&](const Pixmap& p) {
    return thumbnails(p) && NearColour(p.At(mark.x, mark.y), kGold);
  }, 30);
  ASSERT_TRUE(medal) << "no gold medal on page 2 of world 2";

  ASSERT_TRUE(oztest::PlayCell(game, kChosenCell, "grid_game")) << game.Hex();
  EXPECT_FALSE(NearColour(game.LastPixel(), oztest::ScreenColour("menu_mainMenu").rgb)) << game.Hex();
  LeaveGame("grid_");
  if (HasFatalFailure()) return;

  ExitThroughCredits("grid_");
}

TEST_F(GamePlayFlow, AMapPlayedToCompletionIsBookedAndShowsItsMedal) {
  tools::SaveImageContent save;
  save.profiles[0].name = u"Ada";
  WriteTree(save);
  if (HasFatalFailure()) return;
  // World 2's map 26 is file 276: one square just above the paddle's start, hit by the first
  // shot at any launch angle. So few bricks also bring the next-map capsule at once, which
  // the paddle waiting in the middle catches: either way the board is completed.
  ASSERT_TRUE(oztest::WriteOneBrickMap(game, 276, 0.0f, 5.5f, 0.5f));
  // The after-game popup and the booking are on no other route that logs missing files.
  const std::string log = game.File("missing_files.txt");
  Start({oztest::MissingFilesLogSetting(log)});
  if (HasFatalFailure()) return;

  const tools::MenuControlCentre mark = Centre("menu_chooseGame", "mark" + std::to_string(kChosenCell));
  ToPageTwoOfWorldTwo("done_");
  if (HasFatalFailure()) return;
  EXPECT_FALSE(NearColour(picture_.At(mark.x, mark.y), kGold)) << "a medal before any play";

  ASSERT_TRUE(oztest::PlayCell(game, kChosenCell, "done_game")) << game.Hex();

  // The launch: a click in the middle of the window keeps the paddle under the board's
  // middle, where the ball and the falling capsule meet it.
  const std::string w = game.Window();
  bool popup = false;
  for (int attempt = 0; attempt < 5 && !popup; ++attempt) {
    oztest::Run("xdotool mousemove --window " + w + " " + std::to_string(tools::kMenuWidth / 2) +
                " 650");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mousedown 1");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    oztest::Run("xdotool mouseup 1");
    popup = game.WaitForScreen("menu_popupAfterGame", "done_after_game", 20);
    if (game.Ended()) break;
  }
  ASSERT_TRUE(popup) << "no after-game popup: " << game.Hex() << game.process().Stdout();
  // The map was chosen, not played in level mode: End alone, in the middle.
  ASSERT_TRUE(game.ClickUntil("menu_popupAfterGame", "OK", "menu_mainMenu", true, "done_main_menu"))
      << game.Hex();

  // The completed map is booked as such in the player's results.
  std::optional<int> result;
  for (int i = 0; i < 50 && result != 3; ++i) {
    result = ReadMapResult(savePath(), 0, 2, kChosenMap);
    if (result != 3) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, 3);
  EXPECT_EQ(ReadMapResult(savePath(), 0, 2, kChosenMap + 1), std::optional<int>(0));

  // And its cell now carries the gold medal.
  ToPageTwoOfWorldTwo("done_again_");
  if (HasFatalFailure()) return;
  const bool medal = WaitForPicture("done_again_world2_page2", [&](const Pixmap& p) {
    return NearColour(p.At(mark.x, mark.y), kGold);
  }, 30);
  EXPECT_TRUE(medal) << "no gold medal after the map was completed";
  ASSERT_TRUE(game.ClickUntil("menu_chooseGame", "Back", "menu_mainMenu", true, "done_back")) << game.Hex();

  ExitThroughCredits("done_");
  oztest::CheckMissingFiles(log, false);
}

TEST_F(GamePlayFlow, ALevelModeRunPausedTwiceIsKeptInTheSave) {
  tools::SaveImageContent save;
  tools::SaveImageProfile& ada = save.profiles[0];
  ada.name = u"Ada";
  ada.previewWorld = ada.levelWorld = 1;
  ada.previewMap = ada.levelMap = 2;
  ada.levelScore = 4200;
  ada.levelLives = 3;
  WriteTree(save);
  Start();
  if (HasFatalFailure()) return;

  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, "level_screen"))
      << game.Hex() << game.process().Stdout();
  const tools::MenuControlCentre preview = Centre("menu_levelMode", "map_view");
  ASSERT_TRUE(WaitForPicture("level_screen", [&](const Pixmap& p) {
    return ShowsPicture(p.Area(preview.x, preview.y, 190, 140));
  })) << "the level-mode preview shows no picture";
  const Pixmap first = picture_;

  ASSERT_TRUE(game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, "level_game")) << game.Hex();
  ASSERT_TRUE(game.EscUntil("menu_popupIngame", "level_pause_esc")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Resume", "menu_popupIngame", false, "level_resumed"))
      << game.Hex();

  {
    // The focus goes to another window: the game pauses by itself.
    OtherWindow other;
    ASSERT_NE(other.id(), 0u);
    FocusOn(other.id());
    ASSERT_TRUE(game.WaitForScreen("menu_popupIngame", "level_pause_focus", 30)) << game.Hex();
    ASSERT_TRUE(game.Focus());
  }
  ASSERT_TRUE(game.ClickUntil("menu_popupIngame", "Resume", "menu_popupIngame", false, "level_resumed2"))
      << game.Hex();
  LeaveGame("level_");
  if (HasFatalFailure()) return;

  // Leaving wrote the run: a valid snapshot of the bricks gone and the map's score so far,
  // the lives kept, the run's map and score as they were.
  std::optional<oztest::SavedRun> run;
  for (int i = 0; i < 50 && !(run = oztest::ReadSavedRun(savePath(), 0), run && run->snapshotValid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(run.has_value());
  oztest::ExpectRunLeftAt(*run, 1, 2, 4200, 3);
  EXPECT_NE(game.process().Stdout().find("Wring level mode snapshot... DONE"), std::string::npos)
      << game.process().Stdout();

  // The level-mode screen shows the same run again: its labels as before.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, "level_screen_again"))
      << game.Hex();
  ASSERT_TRUE(WaitForPicture("level_screen_again", [&](const Pixmap& p) {
    return ShowsPicture(p.Area(preview.x, preview.y, 190, 140));
  }));
  for (const char* label : {"Player_value", "Level_value", "Score_value", "lifes_value"}) {
    const tools::MenuControlCentre c = Centre("menu_levelMode", label);
    EXPECT_EQ(picture_.Area(c.x, c.y, 96, 14), first.Area(c.x, c.y, 96, 14)) << label;
  }
  ASSERT_TRUE(game.ClickUntil("menu_levelMode", "Back", "menu_mainMenu", true, "level_back")) << game.Hex();

  ExitThroughCredits("level_");
}

// The same program at both of its windowed resolutions: a video change frees the map
// choice's thumbnails, and they must be drawn again at the new size.
class VideoChangeFlow : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.WriteTree());
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), oztest::OnePlayer(), oztest::Windowed));
  }

  // The map choice from the main menu, until its first and last cells show pictures.
  bool ThumbnailsDrawn(const std::string& shot, int width, int height) {
    if (!game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, shot)) return false;
    return game
        .WaitForPicture(shot, [&](const Pixmap& p) {
          return p.width == width && p.height == height && oztest::ThumbnailsShown(game, p);
        })
        .has_value();
  }

  oztest::DemoTreeGame game{"game_play_flow_video_"};
};

TEST_F(VideoChangeFlow, TheMapChoiceDrawsItsThumbnailsAgainAfterEachResolutionChange) {
  ASSERT_TRUE(game.Start()) << game.process().Stderr();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  ASSERT_TRUE(game.Focus());

  ASSERT_TRUE(ThumbnailsDrawn("grid", 1024, 768)) << "no thumbnails at 1024x768";
  ASSERT_TRUE(game.ClickUntil("menu_chooseGame", "Back", "menu_mainMenu", true, "back")) << game.Hex();

  ASSERT_TRUE(game.ChangeResolution(-1, 1280, 720, "options_res2"))
      << game.WindowSize().first << "x" << game.WindowSize().second;
  game.SetWide(true);
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu_wide")) << game.Hex();
  ASSERT_TRUE(ThumbnailsDrawn("grid_wide", 1280, 720)) << "no thumbnails at 1280x720";
  ASSERT_TRUE(game.ClickUntil("menu_chooseGame", "Back", "menu_mainMenu", true, "back_wide"))
      << game.Hex();

  ASSERT_TRUE(game.ChangeResolution(+1, 1024, 768, "options_res1"))
      << game.WindowSize().first << "x" << game.WindowSize().second;
  game.SetWide(false);
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu_again")) << game.Hex();
  ASSERT_TRUE(ThumbnailsDrawn("grid_again", 1024, 768)) << "no thumbnails back at 1024x768";
  ASSERT_TRUE(game.ClickUntil("menu_chooseGame", "Back", "menu_mainMenu", true, "back_again"))
      << game.Hex();

  // Exit, Yes, the credits, a click: the program ends with status 0.
  const std::optional<int> status = oztest::ExitThroughCredits(game);
  ASSERT_TRUE(status.has_value()) << "still running after the click on the credits";
  EXPECT_EQ(*status, 0) << game.process().Stderr();
}

}  // namespace
