// The start of the menu system on the demo tree, without a display: the two logos' steps,
// the first start, the menu start-up behind the loading bar, the main menu's greeting and
// profile gate, the quit question, the credits' exit and the help's first tab.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/core/image.h"
#include "engine/window/input.h"
#include "game/game.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/sub_button.h"
#include "gui/text_table.h"
#include "options/config.h"
#include "shell/language.h"
#include "shell/save_data.h"
#include "shell/save_status_screen.h"
#include "shell/super_project.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tools/demo_tree.h"
#include "tools/language_folder_writer.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

using shelltest::gNowUs;


tools::MenuControlCentre Centre(const std::string& screen, const std::string& control) {
  for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
    if (c.screen == screen && c.control == control) return c;
  ADD_FAILURE() << "no centre for " << screen << "/" << control;
  return {};
}

class ScreenFlowTest : public shelltest::ShellLoopTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tools::WriteDemoTree("."));
    // Large enough for a pointer inside any button.
    device.loadedSize = 320;
    SaveData::instance().reset();
    ConfigManager::instance().config() = BrixelConfig();
  }
  // The game object and the global font belong to this test's device.
  void TearDown() override { Finish(); }
  void Finish() {
    app.reset();
    // The program keeps its game to the end; a test takes it apart.
    if (auto* game = dynamic_cast<game_Brixel_Base*>(gGame)) {
      game->destroy();
      game->releaseWorldAssets();
    }
    delete gGame;
    gGame = nullptr;
    DestroyGlobalFont();
  }

  // A save image with the named profiles (slot, name) and "config.bin" naming `slot`.
  void WriteSave(const std::vector<std::pair<int, std::u16string>>& profiles, int slot) {
    tools::SaveImageContent content;
    for (const auto& [n, name] : profiles) content.profiles[n - 1].name = name;
    ASSERT_TRUE(tools::WriteSaveImage(SaveData::kFileName, content));
    BrixelConfig config;
    config.profileSlot = static_cast<uint32_t>(slot);
    ConfigManager::instance().config() = config;
    ASSERT_TRUE(ConfigManager::instance().save(ConfigManager::kFileName));
  }

  // An update step and a frame; the frame moves the clock one tick on.
  void Step() {
    app->updateStep();
    host.beginFrame();
    app->draw();
    host.finishFrame();
  }
  bool StepUntil(const std::string& screen, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      if (app->gui->GetCurrentScreenPath() == std::string(kMenu) + screen &&
          app->gui->GetCurrentScreenState() == GuiScreen::kShown)
        return true;
      Step();
    }
    return false;
  }
  // Pictures of the recording device load as one transparent pixel, which no pointer hits:
  // the buttons of the screen and of its popups get opaque pictures of their own size.
  void MakeHittable() {
    GuiScreen* screen = app->gui->CurrentScreen();
    ASSERT_NE(screen, nullptr);
    std::vector<GuiScreen*> screens = {screen};
    for (GuiScreen* popup : screen->popups) screens.push_back(popup);
    for (GuiScreen* s : screens)
      for (Super_Control* control : s->controls) {
        auto* button = dynamic_cast<Sub_Button*>(control->implementation);
        if (!button) continue;
        for (SpriteRef& image : button->skin.images) {
          if (!image.bitmap || !image.bitmap->IsReady()) continue;
          DeviceTexture* texture = image.bitmap->GetTextureObject()->texture;
          const int w = std::max(1, image.bitmap->GetWidth());
          const int h = std::max(1, image.bitmap->GetHeight());
          std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4, 0xFF);
          device.CreateTexture(kTextureRgba, w, h, pixels.data(), texture->flags, texture);
          image.bitmap->GetTextureObject()->DropReadback();
        }
      }
  }
  // Down for a few steps, then up: the GUI sees the pointer one step late.
  void Click(int x, int y) {
    host.x = x;
    host.y = y;
    // The pointer rests there first: a press counts only where the pointer already was.
    host.buttons = 0;
    for (int i = 0; i < 2; ++i) Step();
    MakeHittable();
    host.buttons = 1;
    for (int i = 0; i < 6; ++i) Step();
    host.buttons = 0;
    for (int i = 0; i < 3; ++i) Step();
  }
  void Click(const std::string& screen, const std::string& control) {
    const tools::MenuControlCentre c = Centre(screen, control);
    Click(c.x, c.y);
  }

  void PressEsc(bool down) {
    Oz3::InputEvent event;
    event.kind = Oz3::kInputKey;
    event.payload.key.code = 27;
    event.payload.key.down = down ? 1 : 0;
    Oz3::ApplyKeyEvent(event);
  }

  // The program's start up to the main menu (or wherever the save sends it).
  void Start() {
    app = std::make_unique<SuperProject_PC>(host);
    app->loadingPresenter = [&](GuiManager& gui) {
      gui.Draw();
      bar.push_back(gui.GetControlValue("menu_loading/progress"));
      gNowUs += 16667;
    };
    testing::internal::CaptureStdout();
    app->init();
    app->tick = static_cast<int32_t>(host.ticks60());
  }
  std::string StartOutput() { return testing::internal::GetCapturedStdout(); }

  std::unique_ptr<SuperProject_PC> app;
  std::vector<float> bar;
};

TEST_F(ScreenFlowTest, EachLogoStays120StepsThenTheMenusLoadBehindTheBarToTheMainMenu) {
  WriteSave({{1, u"Ada"}}, 1);
  Start();
  // The entry step counts: 120 steps on logo1 change nothing, the 121st asks for logo2.
  for (int i = 0; i < 120; ++i) Step();
  EXPECT_EQ(app->gui->targetIndex, app->gui->currentIndex);
  Step();
  EXPECT_NE(app->gui->targetIndex, app->gui->currentIndex);
  ASSERT_TRUE(StepUntil("logo2", 600));
  // logo2's count began on its entry step, during its fade in.
  int onLogo2 = 0;
  while (!app->loading && onLogo2 < 600) {
    ++onLogo2;
    Step();
  }
  EXPECT_EQ(app->logoCountdown, -1);
  ASSERT_NE(app->loading, nullptr);
  const std::string out = StartOutput();
  EXPECT_EQ(out.find("FIRST START"), std::string::npos) << out;

  // The bar: 1, then 20, then the maps and the world assets, then 100; never back.
  ASSERT_FALSE(bar.empty());
  EXPECT_FLOAT_EQ(bar.back(), 1.0f);
  bool saw1 = false, saw20 = false;
  for (size_t i = 0; i < bar.size(); ++i) {
    saw1 = saw1 || bar[i] == 0.01f;
    saw20 = saw20 || bar[i] == 0.2f;
    if (i) {
      EXPECT_GE(bar[i] + 1e-6f, bar[i - 1]) << "frame " << i;
    }
  }
  EXPECT_TRUE(saw1);
  EXPECT_TRUE(saw20);

  GuiManager& gui = *app->gui;
  EXPECT_EQ(gui.popupFolders, SuperProject_PC::popupFolders());
  for (const std::string& folder : SuperProject_PC::menuFolders())
    EXPECT_TRUE(gui.loadedFolders.count(folder)) << folder;
  ASSERT_NE(gGame, nullptr);
  // The game's end texts come from the language's table, not the raw keys.
  auto* game = dynamic_cast<game_Brixel_Base*>(gGame);
  ASSERT_NE(game, nullptr);
  for (int lives : {0, 2}) {
    game->ended = true;
    game->lives = lives;
    GameResult result;
    game->getResult(result);
    EXPECT_EQ(result.endText, lives == 0 ? L"Game over" : L"Map completed!");
  }
  game->ended = false;
  EXPECT_NE(app->popups.quitPopup, nullptr);
  ASSERT_NE(app->mapPager, nullptr);
  EXPECT_EQ(app->mapPager->countLabelPath(), "menu_chooseGame/allPages");
  EXPECT_EQ(app->scorePager->countLabelPath(), "menu_hs/AllPages");
  for (const Oz3::Bitmap* medal : {&app->medalEmpty, &app->medalBronze, &app->medalSilver,
                                   &app->medalGold})
    EXPECT_GT(medal->GetWidth(), 0);
  for (int n = 0; n < SuperProject_PC::kThumbnailCount; ++n)
    EXPECT_GT(app->thumbnailPlaceholders[n].GetWidth(), 0) << "placeholder " << n + 1;

  ASSERT_TRUE(StepUntil("menu_mainMenu"));
  EXPECT_EQ(gui.GetControlText("menu_mainMenu/welcome"), L"Welcome Ada");
}

TEST_F(ScreenFlowTest, AFirstStartShowsItsMessageHalfASecondWritesTheImageAndLoadsTheMenus) {
  std::filesystem::remove(SaveData::kFileName);
  Start();
  uint64_t shownAt = 0, goneAt = 0;
  host.onFrame = [&](int) {
    shelltest::SetTicks(Oz3::GetTicks60() + 1);
    const bool status = app->gui->GetCurrentScreenPath() == std::string(kMenu) + "menu_saveCommunicate";
    if (status && !shownAt) shownAt = gNowUs;
    if (!status && shownAt && !goneAt) goneAt = gNowUs;
  };
  for (int i = 0; i < 1000 && !app->loading; ++i) Step();
  ASSERT_NE(app->loading, nullptr);
  const std::string out = StartOutput();
  EXPECT_NE(out.find("#### FIRST START"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::file_size(SaveData::kFileName), SaveData::kImageSize);
  ASSERT_NE(shownAt, 0u);
  // The message is still up when the menus start to load: it may only go after that.
  if (goneAt) {
    EXPECT_GE(goneAt - shownAt, 500000u);
  }
  // The message asked for the profile choice; the main menu asked for after the load
  // replaces that request.
  EXPECT_TRUE(StepUntil("menu_mainMenu")) << app->gui->GetCurrentScreenPath();
}

// Between the logos (and the save's message on a first start, or the damaged-data one) and
// the main menu the player sees the loading bar and nothing else: no other menu screen is
// drawn, not even for a frame, and neither the message nor logo2, covered by the bar, comes
// back once it has faded out.
TEST_F(ScreenFlowTest, AfterTheLoadingBarNoEarlierScreenComesBackBeforeTheMainMenu) {
  struct Case {
    const char* name;
    bool save, damaged;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"first start", false, false,
       {"logo1", "logo2", "menu_saveCommunicate", "loading", "menu_mainMenu"}},
      {"damaged", false, true,
       {"logo1", "logo2", "menu_saveCommunicate", "loading", "menu_mainMenu"}},
      {"with a save", true, false, {"logo1", "logo2", "loading", "menu_mainMenu"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(SaveData::kFileName);
    std::filesystem::remove_all(std::string(SaveData::kFileName) + ".bad");
    if (c.damaged) std::filesystem::create_directory(SaveData::kFileName);
    if (c.save) WriteSave({{1, u"Ada"}}, 1);
    Start();
    // What each frame shows: the main manager's current screen unless it has faded out to
    // black, or the loading bar.
    std::vector<std::string> shown;
    const auto see = [&](const std::string& what) {
      if (shown.empty() || shown.back() != what) shown.push_back(what);
    };
    int onStatus = 0;
    host.onFrame = [&](int) {
      shelltest::SetTicks(Oz3::GetTicks60() + 1);
      const std::string path = app->gui->GetCurrentScreenPath();
      const GuiScreen* screen = app->gui->CurrentScreen();
      if (screen && screen->state != GuiScreen::kFadedOut) see(path.substr(path.rfind('/') + 1));
      // The damaged-data message waits for a click.
      onStatus = path == SaveStatusScreen::kScreen ? onStatus + 1 : 0;
      host.buttons = onStatus >= 20 && onStatus < 25 ? 1 : 0;
    };
    const LoadingProgress::FramePresenter bar = app->loadingPresenter;
    app->loadingPresenter = [&](GuiManager& gui) {
      bar(gui);
      see("loading");
    };
    EXPECT_TRUE(StepUntil("menu_mainMenu")) << app->gui->GetCurrentScreenPath();
    StartOutput();
    EXPECT_EQ(shown, c.want);
    Finish();
    host.onFrame = nullptr;
    host.buttons = 0;
  }
}

// The text of a key in a language of the demo tree.
std::wstring DemoText(const std::string& code, const std::string& key) {
  for (const tools::TextLine& line : tools::GameLanguageTexts(code).menu)
    if (line.key == key) return std::wstring(line.text.begin(), line.text.end());
  ADD_FAILURE() << "no " << key << " in " << code;
  return L"";
}

// The save messages before the menus exist, in each language: the first start's, and the
// message that the damaged image was kept, and under which name, with its word that a
// click goes on (a folder stands where the image should be). The label shows each
// message's text as soon as the message is up.
TEST_F(ScreenFlowTest, TheSaveMessagesSpeakTheChosenLanguage) {
  for (const char* code : tools::kLanguageCodes) {
    for (const bool damaged : {false, true}) {
      SCOPED_TRACE(std::string(code) + (damaged ? ", damaged" : ", first start"));
      std::ofstream(kLanguageFile) << code << "\n";
      std::filesystem::remove_all(SaveData::kFileName);
      std::filesystem::remove_all(std::string(SaveData::kFileName) + ".bad");
      if (damaged) std::filesystem::create_directory(SaveData::kFileName);
      // The folder is kept aside, and the message names where.
      std::wstring kept = DemoText(code, "menu_dataSetAside");
      if (const size_t at = kept.find(L"%s"); at != std::wstring::npos)
        kept.replace(at, 2, L"Oz3_Backup_Save.dat.bad");
      const std::wstring corrupted = kept + L" " + DemoText(code, "menu_clickToGoOn");
      const std::wstring creating = DemoText(code, "menu_creatingSave");
      Start();
      std::vector<std::wstring> shown;
      int onCorrupted = 0;
      host.onFrame = [&](int) {
        shelltest::SetTicks(Oz3::GetTicks60() + 1);
        GuiScreen* screen = app->gui->CurrentScreen();
        if (!screen || screen->folderPath != SaveStatusScreen::kScreen ||
            screen->state != GuiScreen::kShown)
          return;
        const std::wstring text = app->gui->GetControlText(SaveStatusScreen::kLabel);
        if (shown.empty() || shown.back() != text) shown.push_back(text);
        // The damaged-data message waits for a click: pressed, then released.
        if (text == corrupted) host.buttons = ++onCorrupted >= 5 && onCorrupted < 10 ? 1 : 0;
      };
      for (int i = 0; i < 1000 && !app->loading; ++i) Step();
      ASSERT_NE(app->loading, nullptr);
      StartOutput();
      const std::vector<std::wstring> want =
          damaged ? std::vector<std::wstring>{corrupted, creating} : std::vector<std::wstring>{creating};
      EXPECT_EQ(shown, want);
      EXPECT_FALSE(creating.empty());
      EXPECT_EQ(std::filesystem::is_directory(std::string(SaveData::kFileName) + ".bad"), damaged);
      Finish();
      host.onFrame = nullptr;
      host.buttons = 0;
    }
  }
}

// The random game draws from std::rand, which each start seeds anew from the clock: two
// starts a moment apart do not draw the same maps.
TEST_F(ScreenFlowTest, EachStartSeedsTheRandomGameAfresh) {
  std::vector<int> draws[2];
  for (std::vector<int>& draw : draws) {
    std::srand(1);
    Start();
    StartOutput();
    for (int i = 0; i < 8; ++i) draw.push_back(std::rand());
    Finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::srand(1);
  std::vector<int> unseeded;
  for (int i = 0; i < 8; ++i) unseeded.push_back(std::rand());
  EXPECT_NE(draws[0], unseeded);
  EXPECT_NE(draws[0], draws[1]);
}

// The save's message and the profile choice it leads to are loaded with the menus, for a
// save that fails once nothing can be read any more: a damaged file of either stops the
// start, naming it, rather than a failed save in play.
TEST_F(ScreenFlowTest, ADamagedSaveMessageOrProfileChoiceStopsTheStartNamingItsFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  WriteSave({{1, u"Ada"}}, 1);
  for (const std::string& folder : SuperProject_PC::statusFolders()) {
    const std::string file = folder + "/layers_QV.txt";
    std::ifstream in(file, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    ASSERT_FALSE(whole.empty()) << file;
    for (const char* damaged : {"", "\x93\x01zq`\n\xff"}) {
      SCOPED_TRACE(file + (*damaged ? ": noise" : ": empty"));
      std::ofstream(file, std::ios::binary | std::ios::trunc) << damaged;
      EXPECT_EXIT(
          {
            Start();
            StepUntil("menu_mainMenu", 3000);
          },
          testing::ExitedWithCode(1), "Game: " + file + ": the screen cannot be loaded");
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << whole;
  }
  // Mended, both are loaded by the start-up.
  Start();
  ASSERT_TRUE(StepUntil("menu_mainMenu", 3000));
  StartOutput();
  for (const std::string& folder : SuperProject_PC::statusFolders())
    EXPECT_TRUE(app->gui->loadedFolders.count(folder)) << folder;
}

TEST_F(ScreenFlowTest, PlaceholdersTakeOnlyCellsOneTo25AndMissingMedalsStayEmpty) {
  const std::vector<std::pair<std::string, bool>> groups = {
      {"<canvas name=map_view1 align=center>", true},
      {"<canvas name=map_view25>", true},
      {"<canvas name=map_view0 align=center>", false},
      {"<canvas name=map_view26 align=center>", false},
      {"<canvas name=map_view4294967297 align=center>", false},
      {"<canvas name=map_view align=center>", false},
      {"<canvas name=map_viewer7>", false},
  };
  std::vector<std::pair<std::string, tools::ScreenLayer>> layers;
  for (const auto& [group, loads] : groups)
    layers.push_back({group, tools::FlatLayer("<normal>", 10, 10, 40, 30, 0xFF0000FF)});
  WriteScreen("menu_chooseGame", 0x102030FF, layers);
  SuperProject_PC app(host);
  app.loadMedalImages();
  for (int n = 1; n <= SuperProject_PC::kThumbnailCount; ++n) {
    EXPECT_EQ(app.thumbnailPlaceholders[n - 1].GetWidth() > 0, n == 1 || n == 25) << n;
  }
  for (const Oz3::Bitmap* medal : {&app.medalEmpty, &app.medalBronze, &app.medalSilver,
                                   &app.medalGold})
    EXPECT_EQ(medal->GetWidth(), 0);
}

class MainMenuTest : public ScreenFlowTest {
 protected:
  void EnterMainMenu(const std::vector<std::pair<int, std::u16string>>& profiles, int slot) {
    ASSERT_NO_FATAL_FAILURE(WriteSave(profiles, slot));
    Start();
    const bool reached = StepUntil("menu_mainMenu", 3000);
    StartOutput();
    ASSERT_TRUE(reached) << app->gui->GetCurrentScreenPath();
  }
};

TEST_F(MainMenuTest, TheGreetingAndThePlayButtonsFollowTheChosenProfile) {
  const struct {
    const char* what;
    std::vector<std::pair<int, std::u16string>> profiles;
    int slot;
    const wchar_t* greeting;
    int shellSlot;
    uint32_t storedSlot;
  } cases[] = {
      {"slot 3 used and chosen", {{3, u"Ada"}}, 3, L"Welcome Ada", 3, 3},
      {"slot 4 chosen but empty", {{3, u"Ada"}}, 4, L"Welcome stranger", -1, 0xFFFFFFFFu},
      {"no profile at all", {}, 1, L"Welcome stranger", -1, 0xFFFFFFFFu},
  };
  const struct {
    const char* button;
    int target;
    const char* link;
  } buttons[] = {{"RandomGame", SuperProject_PC::kTargetRandomGame, "menu_game"},
                 {"LevelMode", SuperProject_PC::kTargetLevelMode, "menu_levelMode"},
                 {"ChooseGame", SuperProject_PC::kTargetChooseGame, "menu_chooseGame"}};
  for (const auto& c : cases) {
    for (const auto& b : buttons) {
      SCOPED_TRACE(std::string(c.what) + ", " + b.button);
      ASSERT_NO_FATAL_FAILURE(EnterMainMenu(c.profiles, c.slot));
      EXPECT_EQ(app->gui->GetControlText("menu_mainMenu/welcome"), c.greeting);
      EXPECT_EQ(app->profileSlot, c.shellSlot);
      ConfigManager stored;
      ASSERT_TRUE(stored.load(ConfigManager::kFileName));
      EXPECT_EQ(stored.config().profileSlot, c.storedSlot);
      EXPECT_EQ(app->profileTarget, 0);

      app->levelMode = 1;
      Click("menu_mainMenu", b.button);
      if (b.target == SuperProject_PC::kTargetRandomGame) {
        EXPECT_EQ(app->levelMode, 0);
        EXPECT_TRUE(isPlayableMap(app->world, app->map));
      }
      const bool gated = c.shellSlot == -1;
      EXPECT_EQ(app->profileTarget, gated ? b.target : 0);
      EXPECT_TRUE(StepUntil(gated ? "menu_changeProfile" : b.link))
          << app->gui->GetCurrentScreenPath();
      Finish();
      host.onFrame = nullptr;
      host.buttons = 0;
    }
  }
}

TEST_F(MainMenuTest, TheGreetingDoesNotGrowOnEveryReturnAndFollowsANewLanguage) {
  ASSERT_NO_FATAL_FAILURE(EnterMainMenu({{1, u"Ada"}}, 1));
  Click("menu_mainMenu", "Help");
  ASSERT_TRUE(StepUntil("menu_help"));
  Click("menu_help", "Back");
  ASSERT_TRUE(StepUntil("menu_mainMenu"));
  EXPECT_EQ(app->gui->GetControlText("menu_mainMenu/welcome"), L"Welcome Ada");

  // A language chosen meanwhile sets the label's own text anew: the greeting follows it.
  Click("menu_mainMenu", "Help");
  ASSERT_TRUE(StepUntil("menu_help"));
  app->gui->SetControlText("menu_mainMenu/welcome", L"Willkommen");
  Click("menu_help", "Back");
  ASSERT_TRUE(StepUntil("menu_mainMenu"));
  EXPECT_EQ(app->gui->GetControlText("menu_mainMenu/welcome"), L"Willkommen Ada");
}

TEST(RandomGame, OnlyWorldFourCanPickMap251) {
  const struct {
    int r1, r2;
    MapPair pick;
  } cases[] = {{0, 0, {1, 1}},       {3, 250, {4, 251}},       {2, 250, {3, 1}},
               {1, 249, {2, 250}},   {7, 500, {4, 250}},       {2147483647, 2147483647, {4, 187}},
               {2147483646, 2147483646, {3, 147}}};
  for (const auto& c : cases) {
    const MapPair pick = SuperProject_PC::randomMap(c.r1, c.r2);
    EXPECT_EQ(pick, c.pick) << c.r1 << ", " << c.r2;
    EXPECT_TRUE(isPlayableMap(pick.world, pick.map));
  }
}

TEST_F(MainMenuTest, ExitAsksFirstNoStaysAndYesLeadsToTheCreditsWithoutBack) {
  ASSERT_NO_FATAL_FAILURE(EnterMainMenu({{1, u"Ada"}}, 1));
  PopupDialog& quit = *app->popups.quitPopup;
  Click("menu_mainMenu", "Exit");
  ASSERT_TRUE(quit.isOpen());
  Click("menu_popup", "No");
  EXPECT_FALSE(quit.isOpen());
  EXPECT_TRUE(StepUntil("menu_mainMenu"));

  Click("menu_mainMenu", "Exit");
  ASSERT_TRUE(quit.isOpen());
  Click("menu_popup", "Yes");
  EXPECT_FALSE(quit.isOpen());
  ASSERT_TRUE(StepUntil("menu_credits"));
  Super_Control* back = app->gui->FindControl("menu_credits/Back");
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->hidden != 0);

  // Holding the button does nothing; its release ends the process with status 0. The
  // child runs this test alone, so that it holds only this test's objects when it ends.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  host.buttons = 1;
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_EXIT(
      {
        host.buttons = 0;
        Step();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        PressEsc(true);
        Step();
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MainMenuTest, CreditsReachedFromTheHelpAreAnOrdinaryScreen) {
  ASSERT_NO_FATAL_FAILURE(EnterMainMenu({{1, u"Ada"}}, 1));
  Click("menu_mainMenu", "Help");
  ASSERT_TRUE(StepUntil("menu_help"));
  EXPECT_TRUE(app->gui->IsControlPressed("menu_help/help_tabs/objectives"));
  Click("menu_help", "Credits");
  ASSERT_TRUE(StepUntil("menu_credits"));
  EXPECT_FALSE(app->gui->FindControl("menu_credits/Back")->hidden != 0);
  // A click on the text or Esc is no way out; Back is.
  Click("menu_credits", "text");
  PressEsc(true);
  Step();
  PressEsc(false);
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), std::string(kMenu) + "menu_credits");
  Click("menu_credits", "Back");
  EXPECT_TRUE(StepUntil("menu_help"));
}

}  // namespace
