// Screens read from written folders: controls grouped from consecutive records, names, tabs,
// links, the screen tag, styles; the fade state machine; the pointer as controls see it; and
// resources given back only when held.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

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

// Each test writes a folder with a ScreenWriter, loads it through LoadScreen, and checks the
// controls, tabs, links, styles and resources that come out. Controls whose group tag starts with
// "probe" become ProbeButton objects, which count the calls they get. Pointer tests write the
// mouse and button fields of the shared manager straight away and then call the screen's Update,
// which hands them to the controls. Tests that begin in a given state set both state and
// nextState, so that no pending change is applied first. The render facade records fade amounts in
// place of drawing them.
class GuiScreenTest : public testing::Test {
 protected:
  // The prototype is a static object, so every test registers the same one again, and it outlives
  // each fixture that makes controls from it.
  GuiScreenTest() { guitest::RegisterProbe(); }

  // Loads a written folder as the manager does.
  GuiScreen& LoadScreen(const tools::ScreenWriter& writer, const std::string& name = "menu") {
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function
    // must return the screen.
    EXPECT_TRUE(writer.Write(dir.file(name)));
    // Set before Load, since the controls and styles made there are expected to point at this
    // manager.
    screen.manager = &manager;
    links = screen.Load(dir.file(name));
    return screen;
  }

  // Declared first, so it is built before the manager and the screen and destroyed after them: the
  // global render pointer stays on the recorder for their whole lives.
  guitest::ScopedFadeRender render;
  oztest::TempDir dir;
  GuiManager manager;
  // Declared after the manager, so it is destroyed first, while the manager it points to still
  // exists.
  GuiScreen screen;
  std::vector<std::string> links;
};

// Six records make four controls: the loose layer, the three g1 layers together, g2, and the later
// g1 on its own. A change of group between neighbours is what starts a new control.
TEST_F(GuiScreenTest, ConsecutiveRecordsOfOneGroupFormOneControl) {
  tools::ScreenWriter writer(640, 480);
  // The layer's own name holds "name=a", yet the control stays unnamed, because names are taken
  // from the group tag and this layer has no group.
  writer.Layer(Marker("<loose name=a>"));
  writer.BeginGroup("<g1 name=b>").Layer(Marker("one")).Layer(Marker("two")).Layer(Marker("three"));
  writer.EndGroup();
  writer.BeginGroup("<g2 name=c>").Layer(Marker("four")).EndGroup();
  // The same group again, not adjacent: a control of its own, which takes the name.
  writer.BeginGroup("<g1 name=b>").Layer(Marker("five")).EndGroup();
  GuiScreen& s = LoadScreen(writer);

  ASSERT_EQ(s.controls.size(), 4u);
  EXPECT_EQ(s.controls[0]->name, "");  // a control's tag is its group's: none here
  EXPECT_EQ(s.controls[1]->name, "b");
  EXPECT_EQ(s.controls[2]->name, "c");
  // Controls 1 and 3 are both named "b" and both stay in the list, but a lookup by name gives the
  // later one.
  EXPECT_EQ(s.FindControl("b"), s.controls[3]);
  EXPECT_EQ(s.FindControl("missing"), nullptr);
  EXPECT_EQ(s.designWidth, 640);
  EXPECT_EQ(s.designHeight, 480);
  EXPECT_EQ(s.shortName, "menu");
  EXPECT_EQ(s.folderPath, dir.file("menu"));
}

TEST_F(GuiScreenTest, ControlRecordsCarryTheFolderAndTheirGroup) {
  tools::ScreenWriter writer(640, 480);
  Button(writer, "ok", 10, 10);
  GuiScreen& s = LoadScreen(writer);
  ASSERT_EQ(s.controls.size(), 1u);
  EXPECT_EQ(s.controls[0]->typeName, "probe");
  ProbeButton* probe = Probe(s.controls[0]);
  ASSERT_NE(probe, nullptr);
  // The probe stores the size of the record list passed to Init, so 1 shows that the group's
  // single layer arrived and nothing else did.
  EXPECT_EQ(probe->records_, 1u);
  EXPECT_EQ(probe->rect.x, 10);
  EXPECT_EQ(probe->manager, &manager);
  EXPECT_EQ(probe->screen, &s);
}

TEST_F(GuiScreenTest, LinksAreSortedAndUniqueAndScreenTagSetsFadesAndSounds) {
  tools::ScreenWriter writer(640, 480);
  writer.BeginGroup("<screen fadein_time=0.25 fadeout_time=0.5 fadein=white fadeout=black "
                    "sound_in=s/in.wav sound_out=s/out.wav>")
      .Layer(Marker("<marker>"))
      .EndGroup();
  Button(writer, "b", 0, 0, " link=zeta");
  Button(writer, "a", 0, 50, " link=alpha");
  Button(writer, "c", 0, 100, " link=zeta");
  // A layer outside any group that has the word "link" in its name adds nothing to the returned
  // links.
  writer.Layer(Marker("<loose link>"));
  GuiScreen& s = LoadScreen(writer);
  EXPECT_EQ(links, (std::vector<std::string>{"alpha", "zeta"}));
  EXPECT_FLOAT_EQ(s.fadeInTime, 0.25f);
  EXPECT_FLOAT_EQ(s.fadeOutTime, 0.5f);
  // The colour is a sign, 1 for white and -1 for black, and the fade amount carries the same sign
  // while the screen fades.
  EXPECT_EQ(s.fadeInColour, 1);
  EXPECT_EQ(s.fadeOutColour, -1);
  // As written: a screen's sounds are relative to the working directory.
  EXPECT_EQ(s.soundInName, "s/in.wav");
  EXPECT_EQ(s.soundOutName, "s/out.wav");
}

TEST_F(GuiScreenTest, StylesReadAgainstTheFolderParent) {
  tools::ScreenWriter writer(640, 480);
  writer.Style({"title", "fonts/t.png", "fonts/t.data", 0xFF102030, 0, 0, 1, 1});
  GuiScreen& s = LoadScreen(writer);
  ASSERT_EQ(s.styles.size(), 1u);
  EXPECT_EQ(s.styles[0]->name, "title");
  // The screen's folder is "menu" inside the temporary directory, and the font path is joined to
  // the directory above it, so that screens side by side can share fonts.
  EXPECT_EQ(s.styles[0]->fontImageFile, dir.path().string() + "/fonts/t.png");
  EXPECT_EQ(s.styles[0]->manager, &manager);
}

TEST_F(GuiScreenTest, TabGroupsPagesAndSwitching) {
  tools::ScreenWriter writer(640, 480);
  writer.BeginGroup("<tabs name=opts>");
  // The tab_link value must equal the tab value of a page: "video" here opens the page that holds
  // controls 2 and 3.
  writer.BeginGroup("<probe name=t1 tab_link=video>").Layer(Marker("<normal>", 0, 0, 50, 20)).EndGroup();
  writer.BeginGroup("<probe name=t2 tab_link=sound>").Layer(Marker("<normal>", 60, 0, 50, 20)).EndGroup();
  writer.BeginGroup("<page tab=video>");
  writer.BeginGroup("<probe name=res>").Layer(Marker("<normal>")).EndGroup();
  writer.BeginGroup("<probe name=full>").Layer(Marker("<normal>")).EndGroup();
  writer.EndGroup();
  writer.BeginGroup("<page tab=sound>");
  writer.BeginGroup("<probe name=vol>").Layer(Marker("<normal>")).EndGroup();
  writer.EndGroup();
  writer.EndGroup();
  GuiScreen& s = LoadScreen(writer);

  // Tab buttons and page controls share one list in written order: t1 and t2 are 0 and 1, res and
  // full are 2 and 3, vol is 4. First and last indexes are both inclusive.
  ASSERT_EQ(s.controls.size(), 5u);
  ASSERT_EQ(s.tabGroups.size(), 1u);
  const TabGroup& group = s.tabGroups[0];
  EXPECT_EQ(group.name, "opts");
  EXPECT_EQ(group.firstTabButton, 0);
  EXPECT_EQ(group.lastTabButton, 1);
  EXPECT_EQ(group.tabLinks, (std::vector<std::string>{"video", "sound"}));
  ASSERT_EQ(group.pages.size(), 2u);
  EXPECT_EQ(group.pages[0].name, "video");
  EXPECT_EQ(group.pages[0].firstControl, 2);
  EXPECT_EQ(group.pages[0].lastControl, 3);
  EXPECT_EQ(group.pages[1].firstControl, 4);
  // Keys carry the tab prefix; each control's tag holds its own group only.
  EXPECT_EQ(s.FindControl("opts/t1"), s.controls[0]);
  EXPECT_EQ(s.FindControl("opts/video/res"), s.controls[2]);
  EXPECT_EQ(s.FindControl("opts/sound/vol"), s.controls[4]);
  EXPECT_EQ(s.controls[2]->typeName, "probe");
  // After loading, no page is open yet: the controls of both pages are hidden until a switch shows
  // one.
  for (int i : {2, 3, 4}) EXPECT_EQ(s.controls[i]->hidden, 1) << i;

  s.controls[3]->hidden = 2;  // hidden by the manager: tabs leave it alone
  s.SwitchTab("opts", "video");
  EXPECT_EQ(s.controls[2]->hidden, 0);
  EXPECT_EQ(s.controls[3]->hidden, 2);
  EXPECT_EQ(s.controls[4]->hidden, 1);
  s.SwitchTab("opts", "sound");
  EXPECT_EQ(s.controls[2]->hidden, 1);
  EXPECT_EQ(s.controls[4]->hidden, 0);
  EXPECT_EQ(s.tabGroups[0].currentPage, 1);

  // A held tab button switches its page in the update.
  s.state = s.nextState = GuiScreen::kShown;
  Probe(s.controls[0])->skin.pressed = true;
  // Equal current and previous states make this a button held down and not a new press. The
  // pointer at (10, 10) lies inside t1, which covers 50 by 20 from the origin.
  manager.buttonState = manager.prevButtonState = 1;
  manager.mouseX = manager.prevMouseX = 10;
  manager.mouseY = manager.prevMouseY = 10;
  s.Update(0.0f);
  EXPECT_EQ(s.tabGroups[0].currentPage, 0);
  EXPECT_EQ(s.controls[2]->hidden, 0);
}

// LoadScreen is not used, as it would write the folder. Loading, drawing and unloading must all
// work on a screen with no controls.
TEST_F(GuiScreenTest, AMissingFolderGivesAnEmptyScreen) {
  screen.manager = &manager;
  EXPECT_TRUE(screen.Load(dir.file("nothing")).empty());
  EXPECT_TRUE(screen.controls.empty());
  screen.LoadResources();
  screen.Draw();
  screen.UnloadResources();
}

// Fades, one table: the time, colour and whether fades are enabled against the amounts seen.
TEST_F(GuiScreenTest, FadeStateMachine) {
  struct Case {
    const char* what;
    bool fadeIn;
    float time;
    int colour;
    bool enabled;
    int steps;          // updates of 0.1 s after the start
    int wantState;      // state after them (next state applied by one more update)
    float wantAmount;   // amount after them
  } cases[] = {
      {"fade-in halfway", true, 0.4f, -1, true, 2, GuiScreen::kFadingIn, -0.5f},
      {"fade-in done", true, 0.4f, -1, true, 5, GuiScreen::kShown, 0.0f},
      {"fade-in of no colour still runs its timer", true, 0.4f, 0, true, 5, GuiScreen::kShown,
       0.0f},
      {"fade-in of time 0 is complete", true, 0.0f, 1, true, 1, GuiScreen::kShown, 0.0f},
      {"fade-in of a negative time is complete", true, -3.0f, 1, true, 1, GuiScreen::kShown, 0.0f},
      // Times read from a file through atof: "nan" and "1e99" must not stall the screen.
      {"fade-in of no number is complete", true, NAN, 1, true, 1, GuiScreen::kShown, 0.0f},
      {"fade-in of an endless time is complete", true, INFINITY, 1, true, 1, GuiScreen::kShown,
       0.0f},
      {"fade-out halfway", false, 0.4f, 1, true, 2, GuiScreen::kFadingOut, 0.5f},
      {"fade-out done keeps its colour", false, 0.4f, 1, true, 6, GuiScreen::kFadedOut, 1.0f},
      {"fade-out of time 0 is complete", false, 0.0f, -1, true, 2, GuiScreen::kFadedOut, -1.0f},
      {"fades disabled: no amount", false, 0.4f, 1, false, 2, GuiScreen::kFadedOut,
       GuiScreen::kNoFade},
  };
  for (const Case& c : cases) {
    GuiScreen s;
    s.manager = &manager;
    manager.fadesEnabled = c.enabled;
    // A fade in starts from a screen not yet entered, a fade out from a shown one.
    s.state = s.nextState = c.fadeIn ? GuiScreen::kNotEntered : GuiScreen::kShown;
    (c.fadeIn ? s.fadeInTime : s.fadeOutTime) = c.time;
    (c.fadeIn ? s.fadeInColour : s.fadeOutColour) = c.colour;
    if (c.fadeIn)
      s.StartFadeIn();
    else
      s.StartFadeOut();
    // Two updates of 0.1 s are half of 0.4 s. A fade in of colour -1 then has half left, giving
    // -0.5; a fade out of colour 1 has half done, giving 0.5.
    for (int i = 0; i < c.steps; ++i) s.Update(0.1f);
    // Zero seconds lets a pending state take effect without moving the fade on.
    s.Update(0.0f);
    EXPECT_EQ(s.state, c.wantState) << c.what;
    // Dividing by a NAN time, or infinity by infinity, would put NAN into the amount, so this is
    // checked on its own to name the cause.
    EXPECT_FALSE(std::isnan(s.fadeAmount)) << c.what;
    EXPECT_NEAR(s.fadeAmount, c.wantAmount, 1e-4) << c.what;
  }
  manager.fadesEnabled = true;
}

TEST_F(GuiScreenTest, DrawSetsTheFadeOnlyWhenThereIsOne) {
  screen.manager = &manager;
  render.render.fades.clear();
  screen.Draw();
  EXPECT_TRUE(render.render.fades.empty());
  screen.fadeAmount = -0.5f;
  screen.Draw();
  EXPECT_EQ(render.render.fades, std::vector<float>{-0.5f});
  manager.fadesEnabled = false;
  screen.Draw();
  // The amount is still -0.5, but with fades disabled the draw sets no fade, so the count stays at
  // the one from before.
  EXPECT_EQ(render.render.fades.size(), 1u);
  manager.fadesEnabled = true;
}

TEST_F(GuiScreenTest, ControlsSeeNoButtonsDuringAFadeAndAPressHidesItFromThoseBelow) {
  tools::ScreenWriter writer(640, 480);
  Button(writer, "below", 10, 10);
  Button(writer, "above", 10, 10);  // later in layer order: on top, updated first
  GuiScreen& s = LoadScreen(writer);
  ProbeButton* below = Probe(s.FindControl("below"));
  ProbeButton* above = Probe(s.FindControl("above"));
  // The point (20, 20) is inside both buttons, which cover 100 by 40 from (10, 10), so only the
  // update order can decide which of them gets the press.
  manager.mouseX = manager.prevMouseX = 20;
  manager.mouseY = manager.prevMouseY = 20;
  manager.buttonState = 1;
  manager.prevButtonState = 0;

  s.state = s.nextState = GuiScreen::kFadingIn;
  // With the timer at the full five seconds and an update of zero seconds, the screen is still
  // fading in when its controls are updated.
  s.fadeTimer = 5.0f;
  s.fadeInTime = 5.0f;
  s.Update(0.0f);
  EXPECT_FALSE(above->IsPressed());
  EXPECT_FALSE(below->IsPressed());
  EXPECT_EQ(manager.buttonState, 0);  // gated for the fade

  s.state = s.nextState = GuiScreen::kShown;
  // The fade left buttonState at 0, so the new press is set up again, with the previous state up
  // to make it an edge.
  manager.buttonState = 1;
  manager.prevButtonState = 0;
  s.Update(0.0f);
  EXPECT_TRUE(above->IsPressed());
  EXPECT_FALSE(below->IsPressed());
  EXPECT_EQ(manager.buttonState, 1);  // restored after the update
}

TEST_F(GuiScreenTest, ResourcesLoadOnceAndUnloadOnlyWhatIsHeld) {
  tools::ScreenWriter writer(640, 480);
  writer.Style({"title", "fonts/t.png", "fonts/t.data", 0xFFFFFFFF, 0, 0, 1, 1});
  writer.Style({"nofont", "fonts/none.png", "fonts/none.data", 0xFFFFFFFF, 0, 0, 1, 1});
  Button(writer, "ok", 0, 0);
  std::filesystem::create_directories(dir.file("fonts"));
  // A glyph table that does not parse: the cache keeps an entry without touching a device.
  guitest::WriteText(dir.file("fonts/t.png"), "png");
  guitest::WriteText(dir.file("fonts/t.data"), "\n\n\n\nnot numbers");
  GuiScreen& s = LoadScreen(writer);
  GuiResourceCache& cache = *manager.Cache();

  // A screen that never loaded gives nothing back.
  Oz3::Font* held = cache.AcquireFont(dir.file("fonts/t.png"), dir.file("fonts/t.data"));
  // The test itself holds the font, so a screen that gave back what it never took would drop this
  // count from 1 to 0.
  s.UnloadResources();
  ASSERT_EQ(cache.Fonts().size(), 1u);
  EXPECT_EQ(cache.Fonts()[0].count, 1);

  s.LoadResources();
  s.LoadResources();
  // One hold is the test's and one is the screen's. The second LoadResources call must add
  // nothing, or the single unload that follows would leave a hold behind.
  EXPECT_EQ(cache.Fonts()[0].count, 2);
  EXPECT_EQ(s.styles[0]->font, held);
  // This style's files do not exist, so its font stays null, and loading still goes on to the
  // controls.
  EXPECT_EQ(s.styles[1]->font, nullptr);
  EXPECT_EQ(Probe(s.FindControl("ok"))->loads, 1);
  s.UnloadResources();
  s.UnloadResources();
  // The first unload takes the count from 2 to 1 and the second changes nothing, so the hold taken
  // by the test survives.
  EXPECT_EQ(cache.Fonts()[0].count, 1);
  EXPECT_EQ(Probe(s.FindControl("ok"))->unloads, 1);
  cache.Purge();
  EXPECT_EQ(cache.Fonts().size(), 1u);  // still held by the first acquisition
}

}  // namespace
