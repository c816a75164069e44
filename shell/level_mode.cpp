// The level-mode screen: the profile's run (score, map, lives, player) with a preview of
// the board as the run left it; Play leads to the game screen for the profile's map. Also
// the shell's side of the level-mode snapshot.
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/window/window.h"
#include "game/format.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "shell/level_snapshot.h"
#include "shell/super_project.h"

namespace {

constexpr const char* kScoreValue = "menu_levelMode/Score_value";
constexpr const char* kLevelValue = "menu_levelMode/Level_value";
constexpr const char* kLivesValue = "menu_levelMode/lifes_value";
constexpr const char* kPlayerValue = "menu_levelMode/Player_value";
constexpr const char* kMapView = "menu_levelMode/map_view";

game_Brixel_Base* levelGame() { return dynamic_cast<game_Brixel_Base*>(gGame); }

}  // namespace

void SuperProject_PC::updateLevelMode() {
  if (!gui->screenSwitched) return;
  ProfileRecord profile;
  SaveData::instance().getProfile(profileSlot, profile);
  // A damaged image may hold pairs that name no map: the run and its preview start at 1-1
  // then, and the screen shows the map Play leads to.
  const MapPair level = profile.levelPair();
  gui->SetControlText(kScoreValue, Brixel::formatScore(profile.levelScore));
  gui->SetControlTextFromNarrow(kLevelValue,
                                std::to_string(level.world) + "-" + std::to_string(level.map));
  // The lives left besides the one in play; wide so that no stored value overflows.
  const int64_t spare = static_cast<int64_t>(profile.levelLives) - 1;
  gui->SetControlTextFromNarrow(kLivesValue, spare < 0 ? "0" : std::to_string(spare));
  gui->SetControlText(kPlayerValue, profile.name);
  world = static_cast<int8_t>(level.world);
  map = static_cast<uint8_t>(level.map);

  readLevelSnapshot();
  // The preview's reset takes the pending snapshot; the game screen reads it again.
  const MapPair shown = profile.previewPair();
  if (Oz3::Bitmap* preview = renderMapImage(shown.world, shown.map, kMapPreview, nullptr))
    gui->SetControlImage(kMapView, preview);

  if (game_Brixel_Base* game = levelGame()) game->setStartLives(profile.levelLives);
  levelMode = 1;
  Oz3::SetCursorVisible(true);
}

void SuperProject_PC::readLevelSnapshot() {
  SaveData& store = SaveData::instance();
  if (game_Brixel_Base* game = levelGame()) {
    ::readLevelSnapshot(store, profileSlot, *game);
    return;
  }
  // No game to hand a snapshot to.
  std::fputs("Reading level mode snapshot... DONE\n", stdout);
  std::fflush(stdout);
}

void SuperProject_PC::writeLevelSnapshot() {
  ::writeLevelSnapshot(SaveData::instance(), profileSlot, levelMode ? levelGame() : nullptr);
}

void SuperProject_PC::resetLevelSnapshot() { ::resetLevelSnapshot(SaveData::instance(), profileSlot); }
