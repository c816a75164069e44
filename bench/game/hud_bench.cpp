// The HUD written per frame for a busy state (a growing score, a notice, four effects, one
// of them ammunition) through updateHud and the GUI manager's path operations, beside a
// plain loop formatting the same numbers and setting the same texts, icons and hidden
// flags on controls looked up once; and drawing the written "menu_game" screen alone, on
// the render facade over a recording device that records nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/recording_facade.h"
#include "bench/support/scratch_folder.h"
#include "engine/render/irender.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "game/bonus.h"
#include "game/format.h"
#include "game/game.h"
#include "game/headless.h"
#include "game/hud.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/standard_controls.h"
#include "options/config.h"
#include "tools/game_screen_writer.h"

namespace {

const ozbench::ScratchFolder gScratch("oz_bench_hud_");

std::string Root() { return gScratch.path(); }

// The screen and its settings folder, written once; the manager over them on a facade.
struct HudScreen : ozbench::RecordingFacade {
  HudScreen() : RecordingFacade(tools::GameScreen::kWidth, tools::GameScreen::kHeight) {
    static const bool written = [] {
      tools::GameScreen places;
      return tools::WriteGameScreenSettings(Root() + "/options", places) &&
             tools::WriteGameScreen(Root() + "/menu_game", places);
    }();
    ok = written;
    RegisterStandardControls(ControlRegistry());
    gui.LoadGlobalSettings(Root() + "/options");
    gui.LoadScreens(Root() + "/menu_game", true);
    gui.Update(0, 0, 0);
  }

  bool ok = false;
  GuiManager gui;
};

const std::vector<std::pair<int, int>>& BusyEffects() {
  static const std::vector<std::pair<int, int>> effects = {
      {Brixel::bonusFromName("rocket_launcher"), -10},
      {Brixel::bonusFromName("magnetic_paddle"), 12},
      {Brixel::bonusFromName("faster_balls"), 7},
      {Brixel::bonusFromName("protective_wall"), 25},
  };
  return effects;
}

void BM_UpdateHud(benchmark::State& state) {
  HudScreen screen;
  if (!screen.ok) return state.SkipWithError("the screen was not written");
  ConfigManager::instance().config().resolution = 1;
  Brixel::ScriptedHost host;
  game_Brixel_PC game(host);
  game.hudFolder = Root() + "/menu_game";
  game.loadHudIcons();
  game.lives = 3;
  game.activeEffects = BusyEffects();
  game.notice.text = L"Magnetic paddle bonus!";
  int score = 1234567;
  for (auto _ : state) {
    game.score = score++;
    game.updateHud(&screen.gui, 0);
  }
  state.SetLabel("4 effects");
}
BENCHMARK(BM_UpdateHud);

// The same texts, icons and flags on the controls found once, without the paths.
void BM_SameHudWrittenDirectly(benchmark::State& state) {
  HudScreen screen;
  if (!screen.ok) return state.SkipWithError("the screen was not written");
  const std::map<int, std::string> icons = Brixel::readHudIcons(Root() + "/menu_game");
  const auto find = [&](const std::string& name) {
    return screen.gui.FindControl("menu_game/" + name);
  };
  Super_Control* score = find("Score_value");
  Super_Control* lives = find("Lives_value");
  Super_Control* heading = find("Heading");
  Super_Control *panels[4], *views[4], *counters[4];
  for (int k = 0; k < 4; ++k) {
    const std::string n = std::to_string(k + 1);
    panels[k] = find("bonus" + n);
    views[k] = find("bonus" + n + "_view");
    counters[k] = find("bonus" + n + "_counter");
    if (!panels[k] || !views[k] || !counters[k]) return state.SkipWithError("a control is missing");
  }
  if (!score || !lives || !heading) return state.SkipWithError("a label is missing");
  const auto& effects = BusyEffects();
  const std::wstring notice = L"Magnetic paddle bonus!";
  int value = 1234567;
  for (auto _ : state) {
    score->implementation->SetText(Brixel::formatScore(value++));
    lives->implementation->SetText(Brixel::toWideText(std::max(3 - 1, 0)));
    heading->implementation->SetText(notice);
    for (int k = 0; k < 4; ++k) {
      panels[k]->hidden = k == 3 ? 0 : 2;
      views[k]->hidden = counters[k]->hidden = 0;
      views[k]->implementation->SetImageFile(icons.at(effects[k].first));
      const std::string count = intToString(std::abs(effects[k].second));
      counters[k]->implementation->SetText(std::wstring(count.begin(), count.end()));
    }
  }
  state.SetLabel("4 effects");
}
BENCHMARK(BM_SameHudWrittenDirectly);

// Drawing the screen the HUD was written into, for the scale of the writing's cost.
void BM_DrawGameScreen(benchmark::State& state) {
  HudScreen screen;
  if (!screen.ok) return state.SkipWithError("the screen was not written");
  ConfigManager::instance().config().resolution = 1;
  Brixel::ScriptedHost host;
  game_Brixel_PC game(host);
  game.hudFolder = Root() + "/menu_game";
  game.loadHudIcons();
  game.score = 1234567;
  game.lives = 3;
  game.activeEffects = BusyEffects();
  game.notice.text = L"Magnetic paddle bonus!";
  game.updateHud(&screen.gui, 0);
  for (auto _ : state) {
    screen.render.BeginScreenFrame();
    screen.gui.Draw();
    screen.render.FinishFrame(false, false, 1, false);
  }
  benchmark::DoNotOptimize(screen.device.drawCount);
  state.SetLabel("4 effects");
}
BENCHMARK(BM_DrawGameScreen);

}  // namespace
