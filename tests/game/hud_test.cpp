// The HUD written into the game screen through a GUI manager over the written "menu_game"
// folder: the icon table read from the screen, score and lives, the panels and slots for
// every number of effects, the ammunition counter and the bonus notice on the game's clock.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/bonus.h"
#include "game/hud.h"
#include "gui/canvas.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/standard_controls.h"
#include "gui/text_table.h"
#include "tests/game/game_fixture.h"
#include "tests/gui/gui_test_set.h"
#include "tools/bonus_icon_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace game_test {
namespace {

// The fixture writes a complete game screen to a temporary folder, loads it into a GUI manager and
// lets the game fill it through updateHud. The tests then read texts, hidden flags and picture
// paths back from the controls by name. Order matters in the constructor: the folders are written
// before they are loaded, and the game's icon table is read from the same folder, so its paths can
// be compared with those iconOf builds. The text table is shared by the whole process, so it is
// emptied before and after each test.
class HudTest : public testing::Test {
 protected:
  HudTest() {
    root = dir.file("data_menu");
    folder = root + "/menu_game";
    EXPECT_TRUE(tools::WriteGameScreenSettings(root + "/options", places));
    EXPECT_TRUE(tools::WriteGameScreen(folder, places));
    RegisterStandardControls(ControlRegistry());  // as the shell does at start
    gui.LoadGlobalSettings(root + "/options");
    gui.LoadScreens(folder, true);
    TextTable.clear();
    // The first blank ends the key and the rest is the text. The notice puts the bonus's name
    // before this header, so "Laser" and "bonus!" give "Laser bonus!".
    AddTextTableLine(L"brx_bonus_header bonus!");
    AddTextTableLine(L"brx_bonus_laser Laser");
    AddTextTableLine(L"brx_bonus_machine_gun Machine gun");
    // Must be set before loadHudIcons, which reads the icons of this folder.
    t.game.hudFolder = folder;
    t.game.loadHudIcons();
  }
  ~HudTest() override { TextTable.clear(); }

  bool hidden(const std::string& control) const {
    // A control that is not found is recorded as a failure and reported as not hidden, so the test
    // goes on without following a null pointer.
    const Super_Control* c = gui.FindControl("menu_game/" + control);
    EXPECT_NE(c, nullptr) << control;
    return c && c->hidden != 0;
  }
  std::wstring text(const std::string& control) { return gui.GetControlText("menu_game/" + control); }
  std::string image(const std::string& control) const {
    const Super_Control* c = gui.FindControl("menu_game/" + control);
    // The picture belongs to the control's implementation, and the cast gives null for a control
    // that is no canvas.
    auto* canvas = c ? dynamic_cast<Sub_Canvas*>(c->implementation) : nullptr;
    EXPECT_NE(canvas, nullptr) << control;
    return canvas ? canvas->image.imagePath : "";
  }
  // Builds the expected path from the writer's own list, so the game's table is not compared with
  // itself. A bonus without an icon gives an empty string.
  std::string iconOf(const std::string& bonus) const {
    for (const auto& icon : places.icons)
      if (icon.bonus == bonus) return folder + "/" + icon.imageFile;
    return "";
  }

  // Members are destroyed in reverse order: the game and the GUI manager go first, while the
  // folder and this render object still exist.
  guitest::ScopedFadeRender render;
  oztest::TempDir dir;
  std::string root, folder;
  tools::GameScreen places;
  GuiManager gui;
  TestGame t;
};

TEST_F(HudTest, IconTableHoldsEveryBonusOfTheWrittenScreen) {
  // The timed ones the HUD shows, and the rest, whose pictures the capsules wear.
  ASSERT_EQ(t.game.hudIcons.size(), 20u);
  for (const std::string& name : tools::TimedBonusNames()) {
    const int type = bonusFromName(name.c_str());
    ASSERT_GT(type, 0) << name;
    EXPECT_NE(bonusInfo(type).duration, 0) << name;
  }
  // Types count from 1 and the writer's list from 0, so type 1 is compared with entry 0. Both
  // lists must keep the same order.
  for (int type = 1; type <= kBonusCount; ++type) {
    const std::string name = bonusName(type);
    EXPECT_EQ(t.game.hudIcons[type], iconOf(name)) << name;
    EXPECT_EQ(tools::BonusKinds()[type - 1].name, name);
    EXPECT_STREQ(tools::BonusKinds()[type - 1].capsule, bonusInfo(type).part) << name;
  }
}

// Seven layers are written and two count. A layer needs a known bonus name after its "=" and must
// lie directly in the bonus_icons group, not in a group inside it or beside it.
TEST(HudIcons, OnlyNamedLayersOfTheIconGroupCount) {
  oztest::TempDir dir;
  tools::ScreenWriter w(64, 64);
  w.BeginGroup("<canvas name=bonus_icons hide>");
  w.Layer(tools::FlatLayer("=laser>", 0, 0, 4, 4, 0xFF0000FF));          // counts
  w.Layer(tools::FlatLayer("<icon=machine_gun>", 0, 0, 4, 4, 0xFF0000FF));  // text before "=" is free
  w.Layer(tools::FlatLayer("no_equals", 0, 0, 4, 4, 0xFF0000FF));
  w.Layer(tools::FlatLayer("=not_a_bonus>", 0, 0, 4, 4, 0xFF0000FF));
  w.Layer(tools::FlatLayer("=", 0, 0, 4, 4, 0xFF0000FF));
  w.BeginGroup("<inner>");
  w.Layer(tools::FlatLayer("=super_ball>", 0, 0, 4, 4, 0xFF0000FF));   // nested: another path
  w.EndGroup();
  w.EndGroup();
  w.BeginGroup("<canvas name=other>");
  w.Layer(tools::FlatLayer("=spike_ball>", 0, 0, 4, 4, 0xFF0000FF));
  w.EndGroup();
  const std::string folder = dir.file("menu_game");
  ASSERT_TRUE(w.Write(folder));
  const auto icons = readHudIcons(folder);
  ASSERT_EQ(icons.size(), 2u);
  // Layer files are numbered from 000 in the order the layers were added, and each path starts
  // with the folder that was passed in.
  EXPECT_EQ(icons.at(bonusFromName("laser")), folder + "/layer_000.png");
  EXPECT_EQ(icons.at(bonusFromName("machine_gun")), folder + "/layer_001.png");
  // A folder that does not exist gives an empty table, not an error.
  EXPECT_TRUE(readHudIcons(dir.file("missing")).empty());
}

TEST_F(HudTest, ScoreWithOffsetAndLivesWithoutTheBallInPlay) {
  struct Row {
    int score, offset, lives;
    std::wstring scoreText, livesText;
  };
  // The offset is added before the digits are grouped in threes: 1234000 + 567 is shown as "1 234
  // 567". Lives are shown less one but never below zero, so 0 and 1 both give "0" and 5 gives "4".
  const Row rows[] = {
      {0, 0, 0, L"0", L"0"},
      {5, 0, 1, L"5", L"0"},
      {12000, 5, 2, L"12 005", L"1"},
      {1234000, 567, 5, L"1 234 567", L"4"},
  };
  for (const Row& r : rows) {
    t.game.score = r.score;
    t.game.lives = r.lives;
    t.game.updateHud(&gui, r.offset);
    EXPECT_EQ(text("Score_value"), r.scoreText) << r.score;
    EXPECT_EQ(text("Lives_value"), r.livesText) << r.lives;
  }
  t.game.updateHud(nullptr, 0);  // no screen: nothing to write
}

TEST_F(HudTest, OnePanelPerEffectCountAndASlotPerShownEffect) {
  // Five effects for four slots: the last one has no place and must not disturb the others.
  const std::vector<std::pair<int, int>> all = {{bonusFromName("laser"), -10},
                                                {bonusFromName("super_ball"), 7},
                                                {bonusFromName("camera_shake"), 3},
                                                {bonusFromName("machine_gun"), -15},
                                                {bonusFromName("wider_paddle"), 9}};
  // Counters show the amount without its sign, so -10 and -15 appear as "10" and "15".
  const char* expectedCounters[] = {"10", "7", "3", "15"};
  // Down and up again: slots left from a longer list are hidden once it shrinks.
  for (int n : {0, 1, 2, 3, 4, 5, 2, 0}) {
    SCOPED_TRACE(n);
    t.game.activeEffects.assign(all.begin(), all.begin() + n);
    t.game.updateHud(&gui, 0);
    // A panel shows only when its number equals the count of effects. With five effects no panel
    // shows, though all four slots do.
    for (int p = 1; p <= 4; ++p)
      EXPECT_EQ(hidden("bonus" + std::to_string(p)), p != n) << "panel " << p;
    for (int k = 1; k <= 4; ++k) {
      const std::string slot = "bonus" + std::to_string(k);
      const bool shown = k <= n;
      EXPECT_EQ(hidden(slot + "_view"), !shown) << slot;
      EXPECT_EQ(hidden(slot + "_counter"), !shown) << slot;
      if (!shown) continue;
      EXPECT_EQ(image(slot + "_view"), t.game.hudIcons[all[k - 1].first]) << slot;
      EXPECT_EQ(ToNarrowString(text(slot + "_counter")), expectedCounters[k - 1]) << slot;
    }
  }
  EXPECT_FALSE(hidden("Score_value"));
  // The icon group stays hidden throughout; the slots take their pictures from its files.
  EXPECT_TRUE(hidden("bonus_icons"));
}

TEST_F(HudTest, RocketCounterCountsDownWithEachShot) {
  const int rocket = bonusFromName("rocket_launcher");
  t.game.activeEffects = {{rocket, bonusInfo(rocket).duration}};
  t.game.updateHud(&gui, 0);
  EXPECT_EQ(text("bonus1_counter"), L"10");
  EXPECT_EQ(image("bonus1_view"), iconOf("rocket_launcher"));
  // Writing the HUD clears the flag, and the shot below sets it again.
  EXPECT_FALSE(t.game.hudDirty);
  t.game.useAmmo(rocket);
  EXPECT_TRUE(t.game.hudDirty);
  t.game.updateHud(&gui, 0);
  EXPECT_EQ(text("bonus1_counter"), L"9");
  EXPECT_FALSE(t.game.hudDirty);
}

// A caught capsule, through the game's catch pass.
void catchOnPaddle(TestGame& t, int type) {
  Vec2fx c = t.game.paddle->shape->center();
  // Starts the capsule so close to the paddle that a single tick catches it.
  t.game.spawnCapsule(type, {c.x, c.y - 800});
  const size_t before = t.game.caughtCapsules.size();
  t.advanceTicks(1);
  // A failed ASSERT leaves only this helper; the calling test carries on.
  ASSERT_EQ(t.game.caughtCapsules.size(), before + 1) << bonusName(type);
}

TEST_F(HudTest, NoticeIsReplacedWithinThreeSecondsAndExpiresOnTheClock) {
  t.start(bricks({square(0, -6)}));
  EXPECT_TRUE(t.game.hudDirty);
  // The clock counts microseconds. The second catch comes at t0 + 2000000 and its notice lasts
  // 3000000, so it still stands at 4999000 and is gone at exactly 5000000.
  const uint64_t t0 = t.host.now;
  catchOnPaddle(t, bonusFromName("laser"));
  t.game.updateHud(&gui, 0);
  EXPECT_EQ(text("Heading"), L"Laser bonus!");

  t.host.now = t0 + 2000000;
  t.game.tick();
  EXPECT_EQ(t.game.notice.text, L"Laser bonus!");
  catchOnPaddle(t, bonusFromName("machine_gun"));
  EXPECT_EQ(t.game.notice.text, L"Machine gun bonus!");

  // The first notice's three seconds are over; the second's restarted with its catch.
  t.host.now = t0 + 4999000;
  t.game.tick();
  EXPECT_EQ(t.game.notice.text, L"Machine gun bonus!");
  t.host.now = t0 + 5000000;
  t.game.tick();
  EXPECT_TRUE(t.game.notice.text.empty());
  EXPECT_TRUE(t.game.notice.shown);
  // The tick empties the notice inside the game; the label follows only when the HUD is written.
  t.game.updateHud(&gui, 0);
  EXPECT_EQ(text("Heading"), L"");

  // A reset empties a notice still showing.
  catchOnPaddle(t, bonusFromName("laser"));
  t.game.updateHud(&gui, 0);
  t.game.reset();
  EXPECT_TRUE(t.game.notice.text.empty());
  EXPECT_TRUE(t.game.hudDirty);
}

TEST(HudNotice, MissingTextsStillJoinWithOneBlank) {
  TextTable.clear();
  // Name and header are both missing here, which leaves just the blank between them.
  EXPECT_EQ(bonusNoticeText(bonusFromName("laser")), L" ");
  AddTextTableLine(L"brx_bonus_header Bonus");
  EXPECT_EQ(bonusNoticeText(99), L" Bonus");  // "brx_bonus_?" is no key
  TextTable.clear();
}

}  // namespace
}  // namespace game_test
