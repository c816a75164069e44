// The GUI manager on written screen sets, on a clock the test drives: loading with links,
// the settings folder, fading and immediate switches, loading screens, popups and their
// retirement, reloading, controls by path and the keyboard's fixed answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "gui/gui_manager.h"
#include "gui/gui_resource_cache.h"
#include "gui/gui_screen.h"
#include "gui/text_style.h"
#include "tests/gui/gui_test_set.h"

namespace {

using guitest::Button;
using guitest::Marker;
using guitest::Probe;
using guitest::ProbeButton;

// The clock: microseconds the test sets, plus a step added on every read (so that loops
// drawing frames of their own see time pass, a fraction of a millisecond per frame).
uint64_t gNow = 0;
uint64_t gStepPerRead = 0;
uint64_t ReadClock() { return gNow += gStepPerRead; }

class GuiManagerTest : public testing::Test {
 protected:
  GuiManagerTest() {
    guitest::RegisterProbe();
    gNow = 1000000;
    gStepPerRead = 0;
    Oz3::SetClockCounterForTesting({&ReadClock, 1000000});
    root = dir.file("data_menu") + "/";
  }

  void WriteScreen(const std::string& name, const std::string& screenTag,
                   const std::vector<std::string>& links, const std::string& extra = "") {
    tools::ScreenWriter writer(640, 480);
    if (!screenTag.empty()) writer.Layer(Marker(screenTag));
    Button(writer, "ok", 100, 100);
    int y = 200;
    for (const std::string& link : links) Button(writer, "to_" + link, 100, y += 50, " link=" + link);
    if (!extra.empty()) writer.Layer(Marker(extra));
    ASSERT_TRUE(writer.Write(root + name));
  }

  // The settings folder: fades of 0.2 s to black and the "normal" style.
  void WriteSettings(const std::string& global = "<global fadein_time=0.2 fadeout_time=0.2 "
                                                 "fadein=black fadeout=black "
                                                 "sound_pressed=sounds/click.wav>") {
    tools::ScreenWriter writer(640, 480);
    writer.Layer(Marker(global));
    writer.Style({"normal", "fonts/menu.png", "fonts/menu.data", 0xFFFFFFFF, 0, 0, 1, 1});
    ASSERT_TRUE(writer.Write(root + "options"));
    std::filesystem::create_directories(root + "fonts");
    // A glyph table that does not parse: the cache keeps its entry without a device.
    guitest::WriteText(root + "fonts/menu.png", "png");
    guitest::WriteText(root + "fonts/menu.data", "\n\n\n\nnot numbers");
  }

  // One 60 Hz step and one frame, the clock moved on first.
  void Step(GuiManager& gui, int milliseconds = 17, int buttons = 0, float x = 0, float y = 0) {
    gNow += static_cast<uint64_t>(milliseconds) * 1000;
    gui.Update(x, y, buttons);
    gui.Draw();
  }

  int IndexOf(const GuiManager& gui, const std::string& name) {
    for (size_t i = 0; i < gui.Screens().size(); ++i)
      if (gui.Screens()[i]->shortName == name) return static_cast<int>(i);
    return -1;
  }

  guitest::ScopedFadeRender render;
  oztest::TempDir dir;
  std::string root;
};

TEST_F(GuiManagerTest, LoadsLinksSmallestFolderFirstEachOnce) {
  WriteScreen("b", "", {"c", "a"});
  WriteScreen("a", "", {"d", "b"});
  WriteScreen("c", "", {"a"});
  WriteScreen("d", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "b", true);
  std::vector<std::string> order;
  for (const GuiScreen* s : gui.Screens()) order.push_back(s->shortName);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "c", "d"}));
  EXPECT_EQ(gui.currentIndex, 0);
  EXPECT_EQ(gui.Screens()[1]->parentFolder, root);

  gui.LoadScreens(root + "b", true);
  gui.LoadScreens(root + "b/", true);
  EXPECT_EQ(gui.Screens().size(), 4u);
  // Normalised before the look-up: no second copy of "c".
  gui.FindOrLoadScreen(root + "c/");
  EXPECT_EQ(gui.Screens().size(), 4u);
  EXPECT_EQ(gui.targetIndex, 2);
}

TEST_F(GuiManagerTest, LinksUsedAsWrittenWhenNotRelative) {
  WriteScreen("logo", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "logo", false);
  EXPECT_EQ(gui.Screens().size(), 1u);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "logo");
}

TEST_F(GuiManagerTest, SettingsFolderSetsFadesSoundsAndGlobalStyles) {
  WriteSettings();
  WriteScreen("main", "<screen fadeout=white>", {});
  GuiManager gui;
  gui.LoadGlobalSettings(root + "options");
  EXPECT_FLOAT_EQ(gui.fadeInTime, 0.2f);
  EXPECT_EQ(gui.fadeInColour, -1);
  EXPECT_EQ(gui.soundPressed, root + "sounds/click.wav");
  ASSERT_EQ(gui.globalStyles.size(), 1u);
  EXPECT_EQ(gui.globalStyles[0]->name, "normal");
  EXPECT_NE(gui.globalStyles[0]->font, nullptr);
  gui.LoadScreens(root + "main", true);
  const GuiScreen* main = gui.Screens()[0];
  EXPECT_FLOAT_EQ(main->fadeOutTime, 0.2f);
  EXPECT_EQ(main->fadeOutColour, 1);  // the screen tag overrides
  EXPECT_EQ(main->soundPressed, root + "sounds/click.wav");
}

TEST_F(GuiManagerTest, GoToScreenFadesOutThenIn) {
  WriteSettings();
  WriteScreen("main", "", {"credits"});
  WriteScreen("credits", "", {"main"});
  GuiManager gui;
  gui.LoadGlobalSettings(root + "options");
  gui.LoadScreens(root + "main", true);
  const int main = IndexOf(gui, "main"), credits = IndexOf(gui, "credits");
  ASSERT_EQ(gui.currentIndex, main);

  Step(gui);
  EXPECT_TRUE(gui.screenSwitched);
  EXPECT_EQ(gui.Screens()[main]->nextState, GuiScreen::kFadingIn);
  for (int i = 0; i < 20; ++i) Step(gui);
  EXPECT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
  EXPECT_FALSE(gui.screenSwitched);

  // The own folder does nothing, even immediately.
  gui.GoToScreen(root + "main", true);
  EXPECT_EQ(gui.targetIndex, main);
  EXPECT_FALSE(gui.immediateSwitchPending);

  gui.GoToScreen(root + "credits", false);
  EXPECT_EQ(gui.targetIndex, credits);
  std::vector<int> states;
  bool switched = false;
  for (int i = 0; i < 40 && !switched; ++i) {
    render.render.fades.clear();
    Step(gui, 17, 1, 150, 110);  // the button held all along: nothing reacts during a fade
    states.push_back(gui.Screens()[main]->state);
    switched = gui.screenSwitched;
    EXPECT_EQ(Probe(gui.Screens()[main]->FindControl("ok"))->clicks, 0);
  }
  ASSERT_TRUE(switched);
  EXPECT_EQ(states.front(), GuiScreen::kFadingOut);
  EXPECT_EQ(states.back(), GuiScreen::kFadedOut);
  EXPECT_EQ(gui.currentIndex, credits);
  EXPECT_EQ(gui.previousIndex, main);
  EXPECT_TRUE(gui.ignorePointerUntilRelease);
  EXPECT_FALSE(gui.Screens()[main]->ResourcesLoaded());
  EXPECT_TRUE(gui.Screens()[credits]->ResourcesLoaded());

  // The switching update and the next run with time 0, then the fade-in from black in the
  // settings' 0.2 s.
  const float start = gui.Screens()[credits]->fadeTimer;
  EXPECT_FLOAT_EQ(start, 0.2f);
  Step(gui, 100);
  EXPECT_FLOAT_EQ(gui.Screens()[credits]->fadeTimer, start);
  Step(gui, 100);
  EXPECT_NEAR(gui.Screens()[credits]->fadeTimer, 0.1f, 1e-4);
  EXPECT_NEAR(gui.Screens()[credits]->fadeAmount, -1.0f, 1e-4);
  for (int i = 0; i < 30; ++i) Step(gui);
  EXPECT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
  EXPECT_FLOAT_EQ(gui.Screens()[credits]->fadeAmount, 0.0f);
  // The pointer was ignored until the button was let go.
  EXPECT_FALSE(gui.ignorePointerUntilRelease);
}

// A fading switch whose screen something else has already covered: the screen is drawn in
// the colour its fade-out ends in (black when it has none) from the next frame on, with no
// frame of the fade, and the next update goes on to the new screen's fade-in.
TEST_F(GuiManagerTest, EndFadeOutDrawsTheFadesEndAtOnceAndTheNextUpdateSwitches) {
  struct Case {
    const char* name;
    std::string global, screenTag;
    float drawn;  // the fade the covered screen is drawn with
  };
  const std::vector<Case> cases = {
      {"to black", "<global fadein_time=0.2 fadeout_time=0.2 fadein=black fadeout=black>", "",
       -1.0f},
      {"to white", "<global fadein_time=0.2 fadeout_time=0.2 fadein=black fadeout=black>",
       "<screen fadeout=white>", 1.0f},
      {"to no colour", "<global fadein_time=0.2 fadeout_time=0.2 fadein=black>", "", -1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.global);
    WriteScreen("main", c.screenTag, {"credits"});
    WriteScreen("credits", "", {"main"});
    GuiManager gui;
    gui.LoadGlobalSettings(root + "options");
    gui.LoadScreens(root + "main", true);
    const int main = IndexOf(gui, "main"), credits = IndexOf(gui, "credits");
    for (int i = 0; i < 30; ++i) Step(gui);
    ASSERT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);

    gui.GoToScreen(root + "credits", false);
    gui.EndFadeOut();
    EXPECT_EQ(gui.GetCurrentScreenState(), GuiScreen::kFadedOut);
    render.render.fades.clear();
    gui.Draw();
    EXPECT_EQ(render.render.fades, std::vector<float>{c.drawn});
    // Done already: a second call changes nothing.
    gui.EndFadeOut();
    EXPECT_EQ(gui.GetCurrentScreenState(), GuiScreen::kFadedOut);

    Step(gui);
    EXPECT_TRUE(gui.screenSwitched);
    EXPECT_EQ(gui.currentIndex, credits);
    EXPECT_EQ(gui.previousIndex, main);
    EXPECT_EQ(gui.Screens()[credits]->nextState, GuiScreen::kFadingIn);
    EXPECT_FLOAT_EQ(gui.Screens()[credits]->fadeTimer, 0.2f);
  }
}

TEST_F(GuiManagerTest, ImmediateSwitchCompletesInTheNextUpdate) {
  WriteScreen("main", "", {"credits"});
  WriteScreen("credits", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  Step(gui);
  gui.GoToScreen(root + "credits", true);
  Step(gui);
  EXPECT_TRUE(gui.screenSwitched);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "credits");
  EXPECT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
  EXPECT_FALSE(gui.immediateSwitchPending);
}

TEST_F(GuiManagerTest, LoadingScreensLoadOnceEvenWhenTheyNameThemselvesOrEachOther) {
  WriteScreen("loading", "<screen loading_screen=static loading_screen_file=loading>", {});
  WriteScreen("load_a", "<screen loading_screen=static loading_screen_file=load_b>", {});
  WriteScreen("load_b", "<screen loading_screen=static loading_screen_file=load_a>", {});
  WriteScreen("main", "<screen loading_screen=static loading_screen_file=loading>", {"other"});
  WriteScreen("other", "<screen loading_screen=dynamic loading_screen_file=load_a>", {});
  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  // "other" names load_a, a static loading screen that names load_b in the static slot.
  ASSERT_NE(gui.StaticLoadingScreen(), nullptr);
  EXPECT_EQ(gui.StaticLoadingScreen()->shortName, "load_b");
  EXPECT_EQ(gui.StaticLoadingScreen()->parentFolder, root);
  ASSERT_NE(gui.DynamicLoadingScreen(), nullptr);
  EXPECT_EQ(gui.DynamicLoadingScreen()->shortName, "load_a");
  EXPECT_EQ(gui.Screens().size(), 2u);
  // A second load names them again: replaced, the old ones unloaded and deleted.
  gui.LoadStaticLoadingScreen(root + "loading\\");
  EXPECT_EQ(gui.StaticLoadingScreen()->shortName, "loading");
  EXPECT_EQ(gui.StaticLoadingScreen()->folderPath, root + "loading");
}

TEST_F(GuiManagerTest, StaticLoadingScreenFadesEndWithFramesUnderAMillisecond) {
  WriteSettings();
  WriteScreen("loading", "<screen loading_screen=static>", {});
  WriteScreen("main", "<screen loading_screen=static loading_screen_file=loading>", {"game"});
  WriteScreen("game", "<screen loading_screen=static>", {});
  GuiManager gui;
  gui.LoadGlobalSettings(root + "options");
  gui.LoadScreens(root + "main", true);
  ASSERT_NE(gui.StaticLoadingScreen(), nullptr);
  for (int i = 0; i < 30; ++i) Step(gui);
  gui.GoToScreen(root + "game", false);
  // Every clock read moves 50 microseconds: each frame of the loops takes well under 1 ms.
  gStepPerRead = 50;
  for (int i = 0; i < 40 && !gui.screenSwitched; ++i) Step(gui);
  gStepPerRead = 0;
  EXPECT_TRUE(gui.screenSwitched);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "game");
  EXPECT_EQ(gui.StaticLoadingScreen()->state, GuiScreen::kFadedOut);
  EXPECT_GT(render.render.frames, 4);
}

TEST_F(GuiManagerTest, PopupsOpenOnceAndRetireFindableFor30Updates) {
  WriteScreen("main", "", {});
  WriteScreen("popup", "", {"main"});
  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  gui.RegisterPopupFolder(root + "popup");
  gui.RegisterPopupFolder(root + "popup/");
  gui.RegisterPopupFolder(root + "popup\\");
  EXPECT_EQ(gui.popupFolders.size(), 1u);
  Step(gui);

  gui.OpenPopup("popup", "a", "");
  gui.OpenPopup("popup", "a", "");
  GuiScreen* main = gui.Screens()[0];
  ASSERT_EQ(main->popups.size(), 1u);
  EXPECT_EQ(main->popups[0]->shortName, "popup_a");
  EXPECT_EQ(main->popups[0]->state, GuiScreen::kShown);
  // A popup's links resolve against its folder's parent, as a screen's do.
  EXPECT_EQ(main->popups[0]->LinkFolder("main"), root + "main");
  gui.OpenPopup("popup", "b", "main");
  gui.OpenPopup("popup", "c", "nosuchscreen");
  ASSERT_EQ(main->popups.size(), 3u);
  EXPECT_NE(gui.FindControl("popup_c/ok"), nullptr);
  EXPECT_EQ(gui.FindControl("popup_a/ok"), nullptr);  // older popups are not searched

  gui.ClosePopups(-1, "");
  ASSERT_EQ(main->popups.size(), 1u);
  EXPECT_EQ(gui.RetiringPopups().size(), 2u);
  for (int i = 0; i < 29; ++i) Step(gui);
  EXPECT_NE(gui.FindControl("popup_c/ok"), nullptr);
  EXPECT_NE(gui.FindControl("popup_b/ok"), nullptr);
  Step(gui);
  EXPECT_TRUE(gui.RetiringPopups().empty());
  EXPECT_EQ(gui.FindControl("popup_c/ok"), nullptr);
  EXPECT_NE(gui.FindControl("popup_a/ok"), nullptr);
}

// Both ways a held button can see the button go up without it counting as a click.
TEST_F(GuiManagerTest, ClearedReleasesDoNotClick) {
  WriteScreen("main", "", {});
  WriteScreen("popup", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  gui.RegisterPopupFolder(root + "popup");
  for (int i = 0; i < 3; ++i) Step(gui);

  // A plain press and release on the screen clicks: the probe works.
  Step(gui, 17, 1, 150, 110);
  Step(gui, 17, 1, 150, 110);
  Step(gui, 17, 0, 150, 110);
  Step(gui, 17, 0, 150, 110);
  ProbeButton* ok = Probe(gui.FindControl("main/ok"));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->clicks, 1);

  // Hidden while held.
  Step(gui, 17, 1, 150, 110);
  Step(gui, 17, 1, 150, 110);
  ASSERT_TRUE(ok->IsPressed());
  gui.HideControl("main/ok");
  EXPECT_EQ(ok->clicks, 1);
  EXPECT_FALSE(gui.IsControlClicked("main/ok"));
  EXPECT_EQ(gui.FindControl("main/ok")->hidden, 2);
  EXPECT_EQ(gui.buttonState, 1);  // restored
  gui.HideControl("main/ok");
  gui.UnhideControl("main/ok");
  EXPECT_EQ(gui.FindControl("main/ok")->hidden, 0);
  Step(gui, 17, 0, 150, 110);
  Step(gui, 17, 0, 150, 110);
  EXPECT_EQ(ok->clicks, 1);

  // Retired while held: its updates see no buttons, take no text and never click.
  gui.OpenPopup("popup", "p", "");
  Step(gui, 17, 1, 150, 110);
  Step(gui, 17, 1, 150, 110);
  ProbeButton* held = Probe(gui.FindControl("popup_p/ok"));
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(held->IsPressed());
  const int textUpdates = held->textUpdates;
  gui.ClosePopups(1, "");
  for (int i = 0; i < 5; ++i) Step(gui, 17, 1, 150, 110);
  EXPECT_EQ(held->clicks, 0);
  EXPECT_FALSE(gui.IsControlClicked("popup_p/ok"));
  EXPECT_EQ(held->textUpdates, textUpdates);
  EXPECT_GE(held->updates, 5);
}

TEST_F(GuiManagerTest, ControlOperationsByPath) {
  WriteScreen("main", "", {"other"});
  WriteScreen("other", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  Step(gui);

  // Missing controls, screens and paths without "/" take the absent branch.
  for (const std::string path : {"main/nothing", "nowhere/ok", "main", "", "/ok"}) {
    EXPECT_EQ(gui.FindControl(path), nullptr) << path;
    EXPECT_FALSE(gui.IsControlClicked(path)) << path;
    EXPECT_FALSE(gui.IsControlPressed(path)) << path;
    EXPECT_FALSE(gui.WasControlToggled(path)) << path;
    EXPECT_FALSE(gui.IsControlDisabled(path)) << path;
    EXPECT_EQ(gui.GetControlValue(path), 0.0f) << path;
    EXPECT_TRUE(gui.GetControlText(path).empty()) << path;
    EXPECT_TRUE(gui.GetListSelection(path, "items").empty()) << path;
    gui.SetControlValue(path, 3);
    gui.SetControlText(path, L"x");
    gui.HideControl(path);
    gui.UnhideControl(path);
    gui.EnableControl(path);
    gui.DisableControl(path);
    gui.SetControlImage(path, nullptr);
    gui.SetControlImageFile(path, "x.png");
    gui.ScrollListTo(path, "items", 0, 0, false);
    gui.SetControlLink(path, "x");
    gui.SetControlStep(path, 1);
    gui.SetControlPressed(path, true);
  }

  // A loaded screen that is not current is reached too.
  gui.SetControlValue("other/ok", 0.5f);
  EXPECT_FLOAT_EQ(gui.GetControlValue("other/ok"), 0.5f);
  gui.SetControlTextFromNarrow("main/ok", "\xE9t\xE9");
  EXPECT_EQ(gui.GetControlText("main/ok"), std::wstring(L"\u00e9t\u00e9"));
  gui.SetControlText("main/ok", L"\u20ac");
  EXPECT_EQ(Probe(gui.FindControl("main/ok"))->text, L"\u20ac");
  gui.DisableControl("main/ok");
  EXPECT_TRUE(gui.IsControlDisabled("main/ok"));
  EXPECT_FALSE(Probe(gui.FindControl("main/ok"))->enabled);
  gui.EnableControl("main/ok");
  EXPECT_FALSE(gui.IsControlDisabled("main/ok"));
  EXPECT_TRUE(Probe(gui.FindControl("main/ok"))->enabled);
  gui.SetControlPressed("main/ok", true);
  EXPECT_TRUE(gui.IsControlPressed("main/ok"));
}

TEST_F(GuiManagerTest, SharedShortNamesPreferTheCurrentScreenThenTheFirstLoaded) {
  WriteScreen("a/menu", "", {});
  WriteScreen("b/menu", "", {});
  GuiManager gui;
  gui.LoadScreens(root + "a/menu", true);
  gui.LoadScreens(root + "b/menu", true);
  ASSERT_EQ(gui.Screens().size(), 2u);
  EXPECT_EQ(gui.FindControl("menu/ok"), gui.Screens()[0]->FindControl("ok"));
  gui.currentIndex = 1;
  EXPECT_EQ(gui.FindControl("menu/ok"), gui.Screens()[1]->FindControl("ok"));
}

TEST_F(GuiManagerTest, ReloadAllScreensKeepsTheCurrentScreenAndSharedFonts) {
  WriteSettings();
  // Every screen uses the global style's font files.
  tools::ScreenWriter writer(640, 480);
  writer.Style({"normal", "fonts/menu.png", "fonts/menu.data", 0xFFFFFFFF, 0, 0, 1, 1});
  for (const char* name : {"main", "credits", "setup"}) {
    tools::ScreenWriter w(640, 480);
    w.Style({"normal", "fonts/menu.png", "fonts/menu.data", 0xFFFFFFFF, 0, 0, 1, 1});
    Button(w, "ok", 100, 100);
    for (const char* link : {"main", "credits", "setup"}) Button(w, link, 0, 0, std::string(" link=") + link);
    ASSERT_TRUE(w.Write(root + name));
  }
  GuiManager gui;
  gui.LoadGlobalSettings(root + "options");
  gui.LoadScreens(root + "main", true);
  ASSERT_EQ(gui.Screens().size(), 3u);
  gui.GoToScreen(root + "setup", true);
  Step(gui);
  Step(gui);
  ASSERT_EQ(gui.GetCurrentScreenPath(), root + "setup");
  const GuiResourceCache& cache = *gui.Cache();
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(cache.Fonts()[0].count, 2);  // the global style and the current screen

  render.render.width = 800;
  gui.ReloadAllScreens();
  EXPECT_EQ(gui.renderWidth, 800);
  ASSERT_EQ(gui.Screens().size(), 3u);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "setup");
  EXPECT_EQ(gui.previousIndex, gui.currentIndex);
  EXPECT_EQ(gui.targetIndex, gui.currentIndex);
  EXPECT_EQ(cache.Fonts()[0].count, 2);

  gui.GoToScreen(root + "main", true);
  for (int i = 0; i < 3; ++i) Step(gui);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "main");
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(cache.Fonts()[0].count, 2);
  EXPECT_EQ(gui.globalStyles[0]->font, cache.Fonts()[0].font);
  gui.ReloadAllScreens();
  gui.UnloadResources();
  EXPECT_TRUE(cache.Fonts().empty() || cache.Fonts()[0].count == 0);
}

TEST_F(GuiManagerTest, AnOptionsFileRestartLeavesIndicesInsideTheRebuiltList) {
  WriteSettings();
  WriteScreen("m1", "", {"m2", "m3"});
  WriteScreen("m2", "", {});
  WriteScreen("m3", "", {});
  WriteScreen("z_opts", "<screen options_file=options>", {});
  GuiManager gui;
  gui.LoadScreens(root + "m1", true);
  ASSERT_EQ(gui.Screens().size(), 3u);
  gui.currentIndex = 2;
  gui.targetIndex = 2;
  Step(gui);
  gui.LoadScreens(root + "z_opts", true);
  ASSERT_EQ(gui.Screens().size(), 1u);
  EXPECT_FLOAT_EQ(gui.fadeInTime, 0.2f);
  EXPECT_FLOAT_EQ(gui.Screens()[0]->fadeInTime, 0.2f);  // the fresh copy took the settings
  EXPECT_LT(gui.currentIndex, 1);
  EXPECT_LT(gui.targetIndex, 1);
  EXPECT_EQ(gui.previousIndex, -1);
  for (int i = 0; i < 3; ++i) Step(gui);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "z_opts");
}

TEST_F(GuiManagerTest, KeyboardAnswersAreFixed) {
  GuiManager gui;
  gui.ShowKeyboard(true);
  gui.SetKeyboardText(L"name");
  gui.SetKeyboardMaxLength(12);
  EXPECT_EQ(gui.GetKeyboardState(), 3);
  EXPECT_TRUE(gui.GetKeyboardText().empty());
  gui.HideKeyboard(false);
  gui.ReleaseKeyboard();
  EXPECT_EQ(gui.GetKeyboardState(), 3);
  EXPECT_EQ(gui.keyboard, nullptr);
  EXPECT_FALSE(gui.keyboardInUse);
  EXPECT_EQ(gui.keyboardMaxLength, 12);
}

}  // namespace
