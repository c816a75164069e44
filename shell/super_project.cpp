#include "shell/super_project.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/core/backup_save.h"
#include "engine/core/process.h"
#include "engine/window/window.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "shell/data_check.h"
#include "shell/shell_popups.h"
#include "shell/save_status_screen.h"

gameTemplate* gGame = nullptr;
GameSetup gGameSetup;
std::vector<std::string> gGameStrings(5);

void resetGameSetup() {
  gGame = nullptr;
  gGameStrings.assign(5, std::string());
  gGameSetup = GameSetup();
  gGameSetup.value0 = 1;
  gGameSetup.mapIndex = 1;
  gGameSetup.value2 = 0;
}

const std::vector<SuperProject_PC::ScreenHandler>& SuperProject_PC::screenHandlers() {
  // The screens' handlers join this list as they are built. Paths without a row (the mode
  // and world choices, the save messages, any other) have no handler.
  static const std::vector<ScreenHandler> rows = {
      // The screen flow.
      {kFirstScreen, &SuperProject_PC::updateLogo},
      {kLogo2Screen, &SuperProject_PC::updateLogo},
      {kMainMenuScreen, &SuperProject_PC::updateMainMenu},
      {kCreditsScreen, &SuperProject_PC::updateCredits},
      {kHelpScreen, &SuperProject_PC::updateHelp},
      // End of the screen flow.
      // --- Profile screen ---
      {kProfileScreen, &SuperProject_PC::updateProfiles},
      // --- end of the profile screen ---
      // --- Map choice screen ---
      {kChooseGameScreen, &SuperProject_PC::updateChooseGame},
      // --- end of the map choice screen ---
      // --- High-score screen ---
      {kHighScoreScreen, &SuperProject_PC::updateHighScores},
      // --- end of the high-score screen ---
      // --- Level-mode screen ---
      {kLevelModeScreen, &SuperProject_PC::updateLevelMode},
      // --- end of the level-mode screen ---
      // --- Options screen ---
      {kOptionsScreen, &SuperProject_PC::updateOptions},
      // --- end of the options screen ---
      // --- Game screen ---
      {kGameScreen, &SuperProject_PC::updateGame},
      // --- end of the game screen ---
  };
  return rows;
}

SuperProject_PC::Handler SuperProject_PC::findHandler(const std::string& path) {
  for (const ScreenHandler& row : screenHandlers())
    if (path == row.path) return row.handler;
  return nullptr;
}

const std::vector<NeededControl>& SuperProject_PC::neededControls() {
  using U = ControlUse;
  using namespace popup_control;
  // Buttons whose links lead on are followed by the GUI itself: the handler adds only what
  // its table says, so a button without its link leaves the player where he is.
  static const std::vector<NeededControl> rows = {
      // The way out, and the play buttons, whose links lead on once a profile is chosen.
      {kMainMenuScreen, kMainMenuLevelMode, U::kFollow},
      {kMainMenuScreen, kMainMenuChooseGame, U::kFollow},
      {kMainMenuScreen, kMainMenuRandomGame, U::kFollow},
      {kMainMenuScreen, kMainMenuExit, U::kPress},
      // The credits are left through Back when they were entered from the help.
      {kCreditsScreen, kCreditsBack, U::kFollow},
      {kHelpScreen, "menu_help/Back", U::kFollow},
      // A slot is chosen, or a profile made in it, and the choice taken on; or back.
      {kProfileScreen, kProfilePlayer, U::kPress, static_cast<int>(SaveData::kProfileCount)},
      {kProfileScreen, kProfileNewProfile, U::kPress},
      {kProfileScreen, kProfileOk, U::kPress},
      {kProfileScreen, kProfileBack, U::kFollow},
      // Where the flow goes on after a save that failed: on to the profile choice.
      {SaveData::kStatusReturnScreen, "menu_chooseProfile/Continue", U::kFollow},
      {kChooseGameScreen, kChooseGameCell, U::kPress, kThumbnailCount},
      {kChooseGameScreen, kChooseGamePlay, U::kFollow},
      {kChooseGameScreen, "menu_chooseGame/Back", U::kFollow},
      {kLevelModeScreen, "menu_levelMode/Play", U::kFollow},
      {kLevelModeScreen, "menu_levelMode/Back", U::kFollow},
      {kHighScoreScreen, "menu_hs/Back", U::kFollow},
      // OK and Back stay disabled while the list gives no selection; a new video mode waits
      // for the fade-out that OK's link starts.
      {kOptionsScreen, kOptionsResList, U::kChoose, 0, kOptionsResCollection},
      {kOptionsScreen, kOptionsBack, U::kFollow},
      {kOptionsScreen, kOptionsOk, U::kFollow},
      // A question's answers.
      {kPopupFolder, kYes, U::kPress},
      {kPopupFolder, kNo, U::kPress},
      // The pause's ways back to the game and to the menu.
      {kPauseFolder, kPause[kPauseResume], U::kPress},
      {kPauseFolder, kPause[kPauseExit], U::kPress},
      // On to the next map or to the menu; the single button of a completed map or game over.
      {kAfterGameFolder, kNext, U::kPress},
      {kAfterGameFolder, kEnd, U::kPress},
      {kAfterGameFolder, kOk, U::kPress},
      {kNewProfileFolder, kNameBox, U::kTypeIn},
      {kNewProfileFolder, kNext, U::kPress},
      {kNewProfileFolder, kEnd, U::kPress},
  };
  return rows;
}

namespace {

void EndOnRequest(void* app) { static_cast<SuperProject_PC*>(app)->endOnRequest(); }

}  // namespace

SuperProject_PC::SuperProject_PC(MainLoopHost& host)
    : thumbnailCache(kMapCount, nullptr), host_(host) {
  Oz3::SetEndRequestHandler(&EndOnRequest, this);
}

SuperProject_PC::~SuperProject_PC() {
  Oz3::SetEndRequestHandler(nullptr, nullptr);
  SaveData& store = SaveData::instance();
  if (statusScreen_ && store.statusSink() == statusScreen_.get()) store.setStatusSink(nullptr);
  for (Oz3::Bitmap*& thumbnail : thumbnailCache) {
    delete thumbnail;
    thumbnail = nullptr;
  }
}

void SuperProject_PC::run() {
  init();
  createRenderTargets();
  mainLoop();
}

void SuperProject_PC::init() {
  // The random game draws from std::rand: from the clock, each start picks anew.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto us =
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
  std::srand(static_cast<unsigned>(us ^ (us >> 32)));
  gui = std::make_unique<GuiManager>();
  gui->LoadGlobalSettings(kSettingsFolder);
  requireGlobalFonts(*gui);
  gui->LoadScreens(kFirstScreen, false);
  requireLoadedScreens(*gui);
  previousScreen = currentScreen = gui->GetCurrentScreenPath();
  SaveData& store = SaveData::instance();
  store.init();
  statusScreen_ = std::make_unique<SaveStatusScreen>(*gui, host_);
  store.setStatusSink(statusScreen_.get());
  resetGameSetup();
}

bool SuperProject_PC::findCanvasSize(const std::string& folder, const char* canvas, int& width,
                                     int& height) {
  LayersFile file;
  file.Load(folder);
  for (const LayerRecord& record : file.layers) {
    MarkupTag tag;
    tag.Parse(record.groupPath.c_str());
    if (!tag.Has("name", canvas) || record.name != "<normal>") continue;
    if (record.width < 1 || record.height < 1 || record.width > kMaxTargetSide ||
        record.height > kMaxTargetSide)
      return false;
    width = record.width;
    height = record.height;
    return true;
  }
  return false;
}

void SuperProject_PC::createRenderTargets() {
  previewWidth = kPreviewWidth;
  previewHeight = kPreviewHeight;
  findCanvasSize(kLevelModeScreen, "map_view", previewWidth, previewHeight);
  int width = kThumbnailWidth, height = kThumbnailHeight;
  findCanvasSize(kChooseGameScreen, "map_view1", width, height);
  sceneTarget.CreateTarget(kSceneWidth, kSceneHeight);
  previewTarget.CreateTarget(previewWidth, previewHeight);
  for (Oz3::Bitmap& target : thumbnailTargets) target.CreateTarget(width, height);
  thumbnailWidth = width;
  thumbnailHeight = height;
}

void SuperProject_PC::mainLoop() {
  tick = static_cast<int32_t>(host_.ticks60());
  while (!quitRequested) {
    const int64_t now = host_.ticks60();
    if (std::llabs(static_cast<int64_t>(tick) - now) > kMaxTickDrift) {
      tick = static_cast<int32_t>(now);
      const char* bar = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
      std::fputs(bar, stdout);
      std::fputs("TIMER DESYNCHRONIZATION! CORRECTING...\n", stdout);
      std::fputs(bar, stdout);
      std::fflush(stdout);
      host_.pumpEvents();
    }
    // No limit on the steps: a handler that blocked sets tick to the clock itself.
    while (static_cast<int64_t>(tick) < host_.ticks60()) updateStep();
    frame();
  }
}

void SuperProject_PC::updateStep() {
  updateGui(*gui, host_);
  updateScreen();
  // A carriage return would hide the on-screen keyboard, which this program never creates;
  // any other code taken here is dropped.
  if (host_.popTypedChar() == 13) gui->HideKeyboard(false);
  host_.pumpEvents();
  ++tick;
}

void SuperProject_PC::updateScreen() {
  const std::string path = gui->GetCurrentScreenPath();
  if (path != currentScreen) {
    previousScreen = currentScreen;
    // A screen loaded on demand (a link, a request) is checked when it first shows.
    requireLoadedScreens(*gui);
  }
  currentScreen = path;
  if (const Handler handler = findHandler(path)) (this->*handler)();
}

void SuperProject_PC::endOnRequest() {
  // Turned away, it ends as a click on its message would end it, however it is asked.
  if (statusScreen_ && statusScreen_->endsProgram()) statusScreen_->endProgram();
  // Kept out of its folder, it is a copy turned away even before its message is up.
  if (Oz3::HoldBackupSaveFolder() != Oz3::FolderHold::kHeld) Oz3::Exit(Oz3::kExitFolderInUse);
  keepGameOnEnd();
}

void SuperProject_PC::frame() {
  host_.beginFrame();
  static_cast<IDrawable*>(this)->draw();
  host_.finishFrame();
}

void SuperProject_PC::draw() {
  if (gGame && gui->GetCurrentScreenPath() == kGameScreen) gGame->advanceAndDraw();
  gui->Draw();
}

void SuperProject_PC::createPopups() { popups = createShellPopups(gui.get()); }
