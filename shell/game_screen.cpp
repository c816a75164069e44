// The game screen "menu_game": a map is set up on entry and ticked once per step with its
// HUD; Esc, the Menu button or a lost window focus pause it; the end of the game books the
// result into the current profile and the save image and shows the after-game popup.
#include <cstdio>
#include <string>

#include "engine/window/input.h"
#include "engine/window/window.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "shell/music.h"
#include "shell/save_status_screen.h"
#include "shell/super_project.h"

namespace {

constexpr const char* kMenuButton = "menu_game/Menu";
constexpr const char* kLevelValue = "menu_game/Level_value";
constexpr const char* kTotalScore = "menu_game/totalScoreVal";
constexpr int kBonusIcons = 4;
constexpr int kStartLives = 3;

game_Brixel_Base* TheGame() { return dynamic_cast<game_Brixel_Base*>(gGame); }

// Esc went down in this step: down now and up in the previous one, so a held key counts once.
bool EscPressed() {
  return Oz3::IsKeyDown(Oz3::kKeyEscape) && !Oz3::WasKeyDown(Oz3::kKeyEscape);
}

std::string Pair(int world, int map) {
  return std::to_string(world) + "-" + std::to_string(map);
}

void Close(const std::unique_ptr<PopupDialog>& popup) {
  if (popup) popup->close();
}

bool Clicked(const std::unique_ptr<PopupDialog>& popup, int id) {
  return popup && popup->isButtonClicked(id);
}

bool IsOpen(const std::unique_ptr<PopupDialog>& popup) { return popup && popup->isOpen(); }

void Open(const std::unique_ptr<PopupDialog>& popup) {
  if (popup) popup->open();
}

}  // namespace

bool SuperProject_PC::isBookablePair(int world, int map) {
  return world >= 1 && world <= ProfileRecord::kWorlds && map >= 1 &&
         map <= ProfileRecord::kMapsPerWorld;
}

int SuperProject_PC::levelModeScoreOffset() const {
  if (!levelMode) return 0;
  ProfileRecord profile;
  SaveData::instance().getProfile(profileSlot, profile);
  // An empty slot reads as -1: the run has no score to add then.
  return profile.levelScore > 0 ? profile.levelScore : 0;
}

bool SuperProject_PC::saveFromGame() {
  SaveData& store = SaveData::instance();
  if (statusScreen_) statusScreen_->setBackdrop(this);
  savingFromGame = true;
  const bool ok = store.save();
  savingFromGame = false;
  if (statusScreen_) statusScreen_->setBackdrop(nullptr);
  return ok;
}

void SuperProject_PC::keepGameOnEnd() {
  game_Brixel_Base* game = TheGame();
  // A save of the game's own under way has written what it could: its outcome stands.
  if (!game || savingFromGame || !gui || gui->GetCurrentScreenPath() != kGameScreen) return;
  SaveData& store = SaveData::instance();
  std::string what;
  const bool finished = !gameEnded && !resultBooked && game->isFinished();
  if (finished) {
    what = "the result of the game on " + Pair(world, map);
  } else if (levelMode && !snapshotHandled) {
    what = "the level-mode run on " + Pair(world, map) + " (its lives and its board)";
  } else if (store.dirty()) {
    what = "the changes since the last save";
  } else {
    return;
  }
  // The player asked to end: no message may wait for a click.
  SaveStatusSink* sink = store.statusSink();
  store.setStatusSink(nullptr);
  if (finished) {
    finishGame();
  } else {
    if (levelMode && !snapshotHandled) {
      keepLevelRun();
      snapshotHandled = 1;
    }
    saveFromGame();
  }
  store.setStatusSink(sink);
  if (!store.lastSaveWritten()) {
    std::fputs((kNotSavedOnEndLine + what + "\n").c_str(), stdout);
    std::fflush(stdout);
  }
}

bool SuperProject_PC::saveOrLeaveGame() {
  if (saveFromGame() || gui->GetCurrentScreenPath() == kGameScreen) return true;
  // The store's message screen took the place of the game screen and sent the flow on:
  // this screen will not fade out, so its leaving step is done here.
  leaveGame();
  return false;
}

void SuperProject_PC::updateGame() {
  game_Brixel_Base* game = TheGame();
  // The menu start-up creates the game; without one there is nothing to play.
  if (!game) return;
  const bool entered = gui->screenSwitched;

  if (entered) {
    if (!optionsFromGame) {
      gGameSetup.mapIndex = game->setMap(world, map, false);
      // The GUI's next frame time starts from now, not from when the screen was asked for.
      gui->lastUpdateTime = static_cast<int>(host().milliseconds());
      if (!levelMode) game->resetStartLives();
    }
    gui->EnableControl(kMenuButton);
    gui->SetControlLink(kMenuButton, "");
  }

  if (entered || restartRequested) {
    const bool reopenPause = pauseOnReturn;
    pauseOnReturn = false;
    for (int n = 1; n <= kBonusIcons; ++n) {
      gui->HideControl("menu_game/bonus" + std::to_string(n) + "_view");
      gui->HideControl("menu_game/bonus" + std::to_string(n) + "_counter");
    }
    gui->SetControlTextFromNarrow(kLevelValue, Pair(world, map));
    if (!optionsFromGame) {
      if (levelMode && restartRequested) {
        resetLevelSnapshot();
        // The run is settled: should the save's message take the flow away, leaving has
        // nothing more to write.
        snapshotHandled = 1;
        if (!saveOrLeaveGame()) {
          restartRequested = 0;
          tick = static_cast<int32_t>(host().ticks60());
          return;
        }
        snapshotHandled = 0;
      } else if (levelMode) {
        readLevelSnapshot();
      }
      game->setup(gGameSetup, gGameStrings);
      game->reset();
      resultBooked = false;
    } else {
      // Back from the options screen, paused as the game was left.
      // The newest popup takes the screen's updates: opened while the screen still fades
      // in, it would leave the screen black under it. It opens once the screen is shown.
      if (IsOpen(popups.pausePopup) || reopenPause) {
        Close(popups.pausePopup);
        pauseOnReturn = true;
      }
      game->updateHud(gui.get(), levelModeScoreOffset());
    }
    if (entered) playWorldMusic(world, musicWorld);
    // The set-up took its time; the main loop does not catch up for it.
    tick = static_cast<int32_t>(host().ticks60());
    restartRequested = 0;
  }

  const int state = gui->GetCurrentScreenState();
  if (state == GuiScreen::kFadingOut) return;
  if (state == GuiScreen::kFadedOut) {
    leaveGame();
    return;
  }

  // Back from the options: paused until the pause popup can open again.
  if (pauseOnReturn) {
    if (state != GuiScreen::kShown) return;
    pauseOnReturn = false;
    Open(popups.pausePopup);
    return;
  }

  if (!gameEnded && !game->isFinished()) {
    PopupDialog* pause = popups.pausePopup.get();
    if (!pause) return;
    if (!pause->isOpen()) {
      if (EscPressed() || gui->IsControlClicked(kMenuButton) || !Oz3::IsWindowActive()) {
        pause->open();
        return;
      }
      game->tick();
      game->updateHud(gui.get(), levelModeScoreOffset());
      return;
    }

    const bool esc = EscPressed();
    if (pause->isButtonClicked(kPauseExit)) {
      Open(popups.quitPopup);
      optionsFromGame = 0;
    } else {
      if (pause->isButtonClicked(kPauseResume) ||
          (esc && !IsOpen(popups.restartPopup) && !IsOpen(popups.quitPopup))) {
        pause->close();
        optionsFromGame = 0;
        game->saveCursorPos();
        return;
      }
      if (pause->isButtonClicked(kPauseRestart)) {
        Open(popups.restartPopup);
      } else if (pause->isButtonClicked(kPauseOptions)) {
        // The screen fades out only once its popups are gone; the pause popup comes back
        // with the game screen.
        pause->close();
        pauseOnReturn = true;
        gui->GoToScreen(kOptionsScreen, false);
        optionsFromGame = 1;
      }
    }
    if (esc) {
      if (IsOpen(popups.restartPopup))
        popups.restartPopup->close();
      else if (IsOpen(popups.quitPopup))
        popups.quitPopup->close();
    }
    Oz3::SetCursorVisible(true);

    if (Clicked(popups.quitPopup, kQuestionYes)) {
      popups.quitPopup->close();
      pause->close();
      gui->GoToScreen(kMainMenuScreen, false);
      if (levelMode) {
        // The run goes into this one save whole, so leaving has nothing more to write.
        keepLevelRun();
        snapshotHandled = 1;
      }
      saveOrLeaveGame();
    } else if (Clicked(popups.quitPopup, kQuestionNo)) {
      popups.quitPopup->close();
    } else if (Clicked(popups.restartPopup, kQuestionNo)) {
      popups.restartPopup->close();
    } else if (Clicked(popups.restartPopup, kQuestionYes)) {
      popups.restartPopup->close();
      pause->close();
      restartRequested = 1;
      optionsFromGame = 0;
    }
    return;
  }

  // A finished game is booked once, even should the screen not be left after it.
  if (!gameEnded && !resultBooked && game->isFinished()) {
    if (!finishGame()) return;
  }

  if (!gameEnded) return;
  if (Clicked(popups.gameOverPopup, kAfterGameOk)) {
    popups.gameOverPopup->close();
    if (levelMode && lastHighScoreRank > 0) {
      gui->GoToScreen(kHighScoreScreen, false);
      highlightRank = lastHighScoreRank;
    } else {
      gui->GoToScreen(kMainMenuScreen, false);
    }
    gameEnded = 0;
  } else if (Clicked(popups.levelCompletePopup, kAfterGameNext)) {
    restartRequested = 1;
    gGameSetup.mapIndex = game->setMap(world, map, false);
    if (levelMode) {
      ProfileRecord profile;
      SaveData::instance().getProfile(profileSlot, profile);
      gui->SetControlTextFromNarrow(kTotalScore,
                                    std::to_string(profile.levelScore > 0 ? profile.levelScore : 0));
    }
    popups.levelCompletePopup->close();
    gameEnded = 0;
    playWorldMusic(world, musicWorld);
  } else if (Clicked(popups.levelCompletePopup, kAfterGameEnd) ||
             Clicked(popups.mapCompletePopup, kAfterGameEnd)) {
    Close(popups.levelCompletePopup);
    Close(popups.mapCompletePopup);
    gui->GoToScreen(kMainMenuScreen, false);
    gameEnded = 0;
  }
}

bool SuperProject_PC::finishGame() {
  game_Brixel_Base* game = TheGame();
  frame();

  GameResult result;
  game->getResult(result);
  gameEnded = 1;
  resultBooked = true;
  mapCompleted = result.lost == 0 ? 1 : 0;
  (mapCompleted ? goodSound : errorSound).PlaySfx(1.0f, false, 1.0f, 100);

  SaveData& store = SaveData::instance();
  ProfileRecord profile;
  store.getProfile(profileSlot, profile);
  // Only a player's pair the results hold is booked: anything else would index past them
  // and lead the run to a map that does not exist. Map 251 of worlds 1 to 3 is such a pair:
  // the map choice's last page plays the next world's first map under it.
  if (store.isProfileUsed(profileSlot) && isBookablePair(world, map)) {
    int8_t r = profile.getMapResult(world, map);
    if (mapCompleted && r < 3) r = 3;
    profile.setMapResult(world, map, r);

    if (levelMode) {
      profile.levelLives = game->getLives();
      if (mapCompleted) {
        profile.levelScore += game->getScore();
        game->setStartLives(profile.levelLives);
        int nextWorld = 0, nextMap = 0;
        if (game_Brixel_Base::nextMap(world, map, nextWorld, nextMap)) {
          world = static_cast<int8_t>(nextWorld);
          map = static_cast<uint8_t>(nextMap);
          profile.levelWorld = profile.previewWorld = world;
          profile.levelMap = profile.previewMap = map;
        } else {
          HighScoreRecord entry;
          entry.name = profile.name;
          entry.score = profile.levelScore;
          entry.level = HighScoreRecord::packLevel(world, map);
          profile.levelWorld = profile.previewWorld = 1;
          profile.levelMap = profile.previewMap = 1;
          world = 1;
          map = 1;
          lastHighScoreRank = entry.score > 0 ? store.insertHighScore(entry) : 0;
          profile.levelLives = kStartLives;
          game->resetStartLives();
          gGameSetup.mapIndex = game->setMap(1, 1, false);
          profile.levelScore = 0;
        }
      } else {
        // The run starts again where it was lost; a damaged stored pair started it at 1-1.
        const MapPair level = profile.levelPair();
        HighScoreRecord entry;
        entry.name = profile.name;
        entry.score = game->getScore() + profile.levelScore;
        entry.level = HighScoreRecord::packLevel(level.world, level.map);
        profile.previewWorld = static_cast<int8_t>(level.world);
        profile.previewMap = static_cast<uint8_t>(level.map);
        lastHighScoreRank = entry.score > 0 ? store.insertHighScore(entry) : 0;
        profile.levelLives = kStartLives;
        game->resetStartLives();
        profile.levelScore = 0;
      }
    }
  }
  if (levelMode) {
    // The run on this map is over either way: nothing of it is left to resume.
    resetLevelSnapshot();
    snapshotHandled = 1;
  }

  store.setProfile(profileSlot, profile);
  if (!saveOrLeaveGame()) {
    gameEnded = 0;
    return false;
  }
  // Still on the game screen (the message screen never showed or could not be left): the
  // result is booked, and the popup is the player's way on.
  if (!mapCompleted)
    Open(popups.gameOverPopup);
  else if (levelMode)
    Open(popups.levelCompletePopup);
  else
    Open(popups.mapCompletePopup);
  return true;
}

void SuperProject_PC::keepLevelRun() {
  game_Brixel_Base* game = TheGame();
  SaveData& store = SaveData::instance();
  if (game && store.isProfileUsed(profileSlot)) {
    ProfileRecord profile;
    store.getProfile(profileSlot, profile);
    profile.levelLives = game->getLives();
    store.setProfile(profileSlot, profile);
  }
  writeLevelSnapshot();
}

void SuperProject_PC::leaveGame() {
  if (IsOpen(popups.quitPopup)) {
    popups.quitPopup->close();
    Close(popups.pausePopup);
  }
  Close(popups.levelCompletePopup);
  Close(popups.mapCompletePopup);
  Close(popups.gameOverPopup);
  musicWorld = 0;
  stopMusic();
  playMusic(kMenuMusic, true);
  if (levelMode && !snapshotHandled) {
    keepLevelRun();
    saveFromGame();
  }
  snapshotHandled = 0;
  // Only the way to the options and back returns to this game as it was left. Anything
  // else, a save's message that sent the flow on included, ends it: the next entry sets a
  // game up afresh.
  if (gui->GetCurrentScreenPath() != kGameScreen || !optionsFromGame) {
    optionsFromGame = 0;
    pauseOnReturn = false;
  }
}
