// The start of the menu system and the handlers of the main menu, the credits and the help.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/process.h"
#include "engine/sound/sound.h"
#include "engine/window/input.h"
#include "engine/window/window.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/layers_file.h"
#include "gui/text_table.h"
#include "options/config.h"
#include "shell/data_check.h"
#include "shell/language.h"
#include "shell/music.h"
#include "shell/save_status_screen.h"
#include "shell/startup.h"
#include "shell/super_project.h"

namespace {

constexpr int kScreenShown = 2;
constexpr uint32_t kEscKey = 27;

// The game's end texts come from the text table, with no substitution values.
std::wstring gameText(const char* key) { return LookupText(key); }

bool anyProfileUsed() {
  for (int slot = 1; slot <= static_cast<int>(SaveData::kProfileCount); ++slot)
    if (SaveData::instance().isProfileUsed(slot)) return true;
  return false;
}

// The number right after "<canvas name=map_view", as far as its digits go; 0 when there is
// none or it is too long to be a thumbnail's.
int placeholderNumber(const std::string& groupPath, size_t at) {
  int n = 0, digits = 0;
  for (; at < groupPath.size() && groupPath[at] >= '0' && groupPath[at] <= '9'; ++at) {
    if (++digits > 4) return 0;
    n = n * 10 + (groupPath[at] - '0');
  }
  return n;
}

}  // namespace

const std::vector<std::string>& SuperProject_PC::menuFolders() {
  static const std::vector<std::string> folders = {
      "Data/data_menu/logo1",          "Data/data_menu/logo2",
      "Data/data_menu/menu_changeProfile", "Data/data_menu/menu_chooseGame",
      "Data/data_menu/menu_credits",   "Data/data_menu/menu_game",
      "Data/data_menu/menu_help",      "Data/data_menu/menu_hs",
      "Data/data_menu/menu_levelMode", "Data/data_menu/menu_loading",
      "Data/data_menu/menu_mainMenu",  "Data/data_menu/menu_options"};
  return folders;
}

const std::vector<std::string>& SuperProject_PC::statusFolders() {
  static const std::vector<std::string> folders = {SaveStatusScreen::kScreen,
                                                   SaveData::kStatusReturnScreen};
  return folders;
}

const std::vector<std::string>& SuperProject_PC::popupFolders() {
  static const std::vector<std::string> folders = {kPopupFolder, kPauseFolder, kAfterGameFolder,
                                                   kNewProfileFolder};
  return folders;
}

MapPair SuperProject_PC::randomMap(int r1, int r2) {
  MapPair pick;
  pick.world = r1 % 4 + 1;
  pick.map = pick.world == 4 ? r2 % 251 + 1 : r2 % 250 + 1;
  return pick;
}

void SuperProject_PC::updateLogo() {
  if (gui->screenSwitched) {
    logoCountdown = kLogoSteps;
    Oz3::SetCursorVisible(true);
  }
  if (logoCountdown-- > 0) return;
  if (gui->GetCurrentScreenPath() == kFirstScreen) {
    gui->GoToScreen(kLogo2Screen, false);
    return;
  }
  // Still fading in: the step comes again.
  if (gui->GetCurrentScreenState() != kScreenShown) return;
  // The store's messages are shown in the chosen language: its texts come first.
  loadLanguageTexts();
  // A status screen that took logo2's place asked for the profile choice; the main menu
  // asked for here replaces that request.
  SaveData::instance().load();
  loadMenus();
  // The options wait for a start that has gone through: one that stops on the menus' data
  // leaves them unwritten.
  writeStartupConfig();
  gui->GoToScreen(kMainMenuScreen, false);
  // The loading screen has faded out to black in front of logo2: the main menu comes in
  // from there, with no frame of logo2 in between.
  gui->EndFadeOut();
  // The loading blocked the loop for many ticks: they are not to be caught up.
  tick = static_cast<int32_t>(host().ticks60());
}

void SuperProject_PC::loadMedalImages() {
  const std::string folder = kChooseGameScreen;
  LayersFile file;
  file.Load(folder);
  Oz3::Bitmap* const medals[] = {&medalEmpty, &medalBronze, &medalSilver, &medalGold};
  const char* const names[] = {"<canvas name=marks>/<empty>", "<canvas name=marks>/<bronze>",
                               "<canvas name=marks>/<silver>", "<canvas name=marks>/<gold>"};
  for (int i = 0; i < 4; ++i) medals[i]->Load(folder + "/" + file.Find(names[i]).imageFile);

  static const std::string prefix = "<canvas name=map_view";
  for (const LayerRecord& record : file.layers) {
    if (record.groupPath.compare(0, prefix.size(), prefix) != 0) continue;
    const int n = placeholderNumber(record.groupPath, prefix.size());
    if (n < 1 || n > kThumbnailCount) continue;
    thumbnailPlaceholders[n - 1].Load(folder + "/" + record.imageFile);
  }
}

void SuperProject_PC::loadMenus() {
  loading = std::make_unique<LoadingProgress>(kLoadingScreen, "menu_loading/progress",
                                              kSettingsFolder);
  if (loadingPresenter) loading->setFramePresenter(loadingPresenter);
  loading->begin();
  while (loading->fadeInStep()) {
  }
  loading->setPercent(1);

  for (const std::string& folder : popupFolders()) gui->RegisterPopupFolder(folder);
  for (const std::string& folder : menuFolders()) gui->LoadScreens(folder, true);
  // A first start has shown the message already; a loaded folder is not loaded again.
  for (const std::string& folder : statusFolders()) gui->LoadScreens(folder, true);
  requireLoadedScreens(*gui);
  requirePopupFolders(popupFolders());
  // Here, at the start, rather than when a player first meets the screen or popup.
  requireNeededControls(*gui, neededControls());
  loading->setPercent(20);

  previousScreen = currentScreen = gui->GetCurrentScreenPath();

  loadLanguage(*gui);
  InitTextTable();
  resetGameSetup();
  Brixel::setTextLookup(gameText);
  gGame = createGame();
  CreateGlobalFont();

  mapPager = std::make_unique<Pager>(gui.get(), 4, "menu_chooseGame", "Prev", "Next", "actPage",
                                     "allPages");
  scorePager = std::make_unique<Pager>(gui.get(), 3, "menu_hs", "Prev", "Next", "ActPage",
                                       "AllPages");

  loadMedalImages();

  musicWorld = 0;
  stopMusic();
  playMusic(kMenuMusic, true);

  goodSound.Load("Data/sounds/good.ogg");
  errorSound.Load("Data/sounds/error.ogg");
  clickSound.Load("Data/sounds/click2.ogg");

  if (auto* game = dynamic_cast<game_Brixel_Base*>(gGame)) {
    // An empty board would be won at once: a map that does not load stops the game here.
    if (const Brixel::MapFault fault = game->preloadAllMaps(loading.get()); fault.map != 0)
      stopOnUnloadedFile(fault.file, "map", fault.what);
    game->preloadWorldAssets(loading.get());
  }

  createPopups();

  loading->setPercent(100);
  while (loading->finishStep()) {
  }
}

void SuperProject_PC::updateMainMenu() {
  const std::string welcome = "menu_mainMenu/welcome";
  if (gui->screenSwitched) {
    // The label keeps what the greeting adds, so each entry starts again from its own text;
    // a text that is not the last greeting was set anew (a language load) and is the base.
    const std::wstring shown = gui->GetControlText(welcome);
    if (!welcomeTextRead || shown != welcomeGreeting) welcomeText = shown;
    welcomeTextRead = true;
    SaveData& store = SaveData::instance();
    BrixelConfig& config = ConfigManager::instance().config();
    const int slot = static_cast<int>(config.profileSlot);
    if (anyProfileUsed() && store.isProfileUsed(slot)) {
      profileSlot = slot;
      ProfileRecord record;
      store.getProfile(slot, record);
      welcomeGreeting = welcomeText + L" " + record.name;
    } else {
      welcomeGreeting = welcomeText + L" " + LookupText("menu_unknownProfile");
      config.profileSlot = static_cast<uint32_t>(-1);
      profileSlot = -1;
      ConfigManager::instance().save(ConfigManager::kFileName);
    }
    gui->SetControlText(welcome, welcomeGreeting);
    profileTarget = kTargetNone;
    Oz3::SetCursorVisible(true);
  }

  PopupDialog* quit = popups.quitPopup.get();
  if (gui->IsControlClicked(kMainMenuExit) && quit) quit->open();
  if (quit && quit->isButtonClicked(kQuestionYes)) {
    quit->close();
    gui->GoToScreen(kCreditsScreen, false);
  }
  if (quit && quit->isButtonClicked(kQuestionNo)) quit->close();

  const auto profileCheck = [&](int target) {
    if (!anyProfileUsed() || profileSlot == -1) {
      profileTarget = target;
      gui->GoToScreen(kProfileScreen, false);
    }
  };
  if (gui->IsControlClicked(kMainMenuRandomGame)) {
    levelMode = 0;
    const int r1 = std::rand();
    const int r2 = std::rand();
    const MapPair pick = randomMap(r1, r2);
    world = static_cast<int8_t>(pick.world);
    map = static_cast<uint8_t>(pick.map);
    profileCheck(kTargetRandomGame);
  }
  if (gui->IsControlClicked(kMainMenuLevelMode)) profileCheck(kTargetLevelMode);
  if (gui->IsControlClicked(kMainMenuChooseGame)) profileCheck(kTargetChooseGame);
}

void SuperProject_PC::updateCredits() {
  const bool fromMainMenu = previousScreen == kMainMenuScreen;
  const int buttons = host().pointerButtons();
  if (gui->screenSwitched) {
    if (fromMainMenu) gui->HideControl(kCreditsBack);
    Oz3::SetCursorVisible(true);
    creditsButtons = buttons;
  }
  if (!fromMainMenu) return;
  const bool released = buttons == 0 && creditsButtons != 0;
  creditsButtons = buttons;
  if (released || Oz3::IsKeyDown(kEscKey)) Oz3::Exit();
}

void SuperProject_PC::updateHelp() {
  if (!gui->screenSwitched) return;
  gui->SetControlPressed("menu_help/help_tabs/objectives", true);
  Oz3::SetCursorVisible(true);
}
