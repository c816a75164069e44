// The application object of the game program: it owns the GUI manager, runs the one main
// loop of fixed 60 Hz update steps with a frame after them, steps the handler of the
// current menu screen and draws. Also the process-wide game pointer and the records the
// shell hands to the game.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/sound/sound.h"
#include "game/game_records.h"
#include "shell/loading_progress.h"
#include "shell/main_loop.h"
#include "shell/pager.h"
#include "shell/save_data.h"
#include "shell/shell_popups.h"

class GuiManager;
class SaveStatusScreen;
struct NeededControl;
class gameTemplate;

class IDrawable {
 public:
  virtual ~IDrawable() = default;
  virtual void draw() = 0;
};

// The game object, created by the menu start-up through createGame; null until then.
extern gameTemplate* gGame;
// Handed to gameTemplate::setup with gGameStrings; the game reads only mapIndex.
extern GameSetup gGameSetup;
// Five strings handed to the game's setup, all empty; the game does not read them.
extern std::vector<std::string> gGameStrings;

// Clears the game pointer (without deleting: the owner does that), empties the five
// strings and sets the setup record to its start values (ints 1, 1, 0).
void resetGameSetup();

class SuperProject_PC : public IDrawable {
 public:
  static constexpr const char* kSettingsFolder = "Data/data_menu/options";
  static constexpr const char* kFirstScreen = "Data/data_menu/logo1";
  static constexpr const char* kGameScreen = "Data/data_menu/menu_game";
  static constexpr const char* kLevelModeScreen = "Data/data_menu/menu_levelMode";
  static constexpr const char* kChooseGameScreen = "Data/data_menu/menu_chooseGame";
  static constexpr int kThumbnailCount = 25;
  static constexpr int kMapCount = 1001;
  static constexpr int kSceneWidth = 1024, kSceneHeight = 768;
  static constexpr int kPreviewWidth = 400, kPreviewHeight = 300;
  static constexpr int kThumbnailWidth = 80, kThumbnailHeight = 60;
  // A canvas size read from a layer list is used only within this bound; a damaged list
  // cannot ask for a render target of any size.
  static constexpr int kMaxTargetSide = 4096;
  // More than this many ticks between the loop's tick and the clock is corrected, not
  // caught up.
  static constexpr int kMaxTickDrift = 60;

  using Handler = void (SuperProject_PC::*)();
  struct ScreenHandler {
    const char* path;
    Handler handler;
  };
  // The handler of each menu screen, by exact path; a path without a row has none.
  static const std::vector<ScreenHandler>& screenHandlers();
  static Handler findHandler(const std::string& path);
  // The controls a player needs on each screen and popup the flow relies on, to use it and
  // to leave it; the menu start-up stops the game on a file that lacks one. What only adds
  // to a screen (a caption, a picture, the pause's Restart, the volume sliders) is not here:
  // without it the player is not stuck, and the screen plays on.
  static const std::vector<NeededControl>& neededControls();

  explicit SuperProject_PC(MainLoopHost& host = MainLoopHost::engine());
  ~SuperProject_PC() override;
  SuperProject_PC(const SuperProject_PC&) = delete;
  SuperProject_PC& operator=(const SuperProject_PC&) = delete;

  // init, the render targets, then the main loop until quitRequested (never, in the game).
  void run();
  void init();
  void createRenderTargets();
  void mainLoop();
  // One 60 Hz step: the GUI with pointer 0, the current screen's handler, one typed
  // character taken, the message pump, the tick.
  void updateStep();
  void updateScreen();
  void draw() override;
  // What a request to end the program does (the window's close, a quit, a signal): a copy
  // that another copy's hold on the folder turned away ends with the status that says so;
  // in a game, keepGameOnEnd. The process then ends with status 0. Registered with the
  // window layer for the object's life.
  void endOnRequest();
  // The nine popups of the screens, built by the menu start-up once the language is chosen.
  void createPopups();

  // --- Profile screen ---
  static constexpr const char* kProfileScreen = "Data/data_menu/menu_changeProfile";
  // The slots' buttons are kProfilePlayer + 1 to 5.
  static constexpr const char* kProfilePlayer = "menu_changeProfile/player";
  static constexpr const char* kProfileOk = "menu_changeProfile/OK";
  static constexpr const char* kProfileNewProfile = "menu_changeProfile/NewProfile";
  static constexpr const char* kProfileBack = "menu_changeProfile/Back";
  // The screens a chosen profile leads to, by profileTarget.
  static const char* profileTargetScreen(int target);
  void updateProfiles();
  // --- end of the profile screen ---

  // --- Map choice screen ---
  static constexpr int kMapsPerPage = 25;
  static constexpr int kWorldPages = 10;
  // The eleventh page, offered with "group5", holds only its first cell.
  static constexpr int kExtraPage = 11;
  // The grid's cells are kChooseGameCell + 1 to 25.
  static constexpr const char* kChooseGameCell = "menu_chooseGame/map";
  static constexpr const char* kChooseGamePlay = "menu_chooseGame/Play";
  // What renderMapImage draws.
  enum MapImageMode { kMapThumbnail = 0, kMapPreview = 1 };
  void updateChooseGame();
  // Prepares the 25 cells of the pager's page of world w; deselect releases every cell.
  void refreshMapGrid(int w, bool deselect);
  // Fills the next cell of the page; true when its thumbnail was in the cache already.
  bool renderNextThumbnail();
  // Renders the map through the game object into target (or the shared target of the mode)
  // and returns it; null for an unknown mode, a map that is out of range or no game.
  Oz3::Bitmap* renderMapImage(int world, int map, int mode, Oz3::Bitmap* target);
  // Deletes every cached thumbnail; the grid's canvases go back to their placeholders first,
  // so none keeps a deleted bitmap.
  void freeThumbnails();
  // The cache entry of a map: (world - 1) * 250 + map - 1.
  static int thumbnailIndex(int world, int map) { return world * 250 + map - 250 - 1; }
  // --- end of the map choice screen ---
  // --- High-score screen ---
  static constexpr const char* kHighScoreScreen = "Data/data_menu/menu_hs";
  void updateHighScores();
  // The ten rows of the pager's page: number, name, level, score, and the highlight.
  void drawHighScoreRows();
  // --- end of the high-score screen ---
  // --- Level-mode screen ---
  void updateLevelMode();
  // The current profile's snapshot: handed to the game for its next reset when valid;
  // marked valid and, in level mode, captured from the game; no longer valid.
  void readLevelSnapshot();
  void writeLevelSnapshot();
  void resetLevelSnapshot();
  // --- end of the level-mode screen ---
  // --- Options screen ---
  static constexpr const char* kOptionsScreen = "Data/data_menu/menu_options";
  static constexpr const char* kOptionsOk = "menu_options/OK";
  static constexpr const char* kOptionsBack = "menu_options/Back";
  static constexpr const char* kOptionsResList = "menu_options/res_list";
  static constexpr const char* kOptionsResCollection = "res";
  void updateOptions();
  // Lets go of the rendered map thumbnails before a video mode change: they belong to the
  // old mode's rendering. The map choice screen renders them again when next shown.
  void releaseThumbnailsForVideoChange();
  // The options click played while the effects slider moves, counted.
  int optionsClicks = 0;
  // --- end of the options screen ---
  // --- Game screen ---
  // The game screen: entry and set-up of the map, play with the pause popup and its
  // questions, the end of the game booked into the profile, the after-game popups, leaving.
  void updateGame();
  // What the HUD adds to the game's score: the run's score so far in level mode.
  int levelModeScoreOffset() const;
  // A pair the profile's results hold (world 1 to 4, map 1 to 251): the only pairs booked.
  static bool isBookablePair(int world, int map);
  // The end of the game: the result into the profile and the store; false when the save
  // took the flow to another screen.
  bool finishGame();
  // The game screen's leaving step: when it has faded out, or at once when a save's
  // message took its place and sent the flow on.
  void leaveGame();
  // A level-mode run left in the middle of its map into the store: its lives into the
  // profile, its board into the snapshot. They stay together whatever the save answers.
  void keepLevelRun();
  // SaveData::save with the game scene behind the store's messages.
  bool saveFromGame();
  // saveFromGame; when the save's message took the game screen's place and sent the flow
  // on, the leaving step at once, and false.
  bool saveOrLeaveGame();
  // A request to end while the game screen is current: what leaving it would write (the
  // level-mode run, or the result of a game that has just finished) is saved at once, with
  // no message that waits; what could not be written is said on standard output
  // (kNotSavedOnEndLine and what it was). Nothing already saved is saved again.
  void keepGameOnEnd();
  static constexpr const char* kNotSavedOnEndLine =
      "NOT SAVED: the program ends as asked, and Oz3_Backup_Save.dat could not be written: ";
  // A save of the game screen's own is under way (its message may be up).
  bool savingFromGame = false;
  // The pause popup was closed for the options screen and opens again on the way back.
  bool pauseOnReturn = false;
  // The finished game's result is in the profile; the next set-up clears it.
  bool resultBooked = false;
  // --- end of the game screen ---

  // The size of the first "<normal>" layer inside a group whose mark-up has name=canvas, in
  // the folder's layer list; false (sizes untouched) when there is none or it is out of
  // bounds.
  static bool findCanvasSize(const std::string& folder, const char* canvas, int& width,
                             int& height);

  MainLoopHost& host() { return host_; }
  SaveStatusScreen* statusScreen() const { return statusScreen_.get(); }

  std::unique_ptr<GuiManager> gui;
  std::string currentScreen;
  std::string previousScreen;
  Oz3::Bitmap medalEmpty, medalBronze, medalSilver, medalGold;
  uint8_t quitRequested = 0;
  int logoCountdown = 0;
  std::unique_ptr<Pager> mapPager, scorePager;
  int32_t tick = 0;
  uint8_t gameEnded = 0, mapCompleted = 0, restartRequested = 0, optionsFromGame = 0,
          videoChangePending = 0;
  int highlightRank = -1;
  ShellPopups popups;
  int lastHighScoreRank = 0;
  int profileSlot = -1;
  int8_t world = -1;
  uint8_t map = 255;
  uint8_t levelMode = 0;
  Oz3::Sound goodSound, errorSound, clickSound;
  int profileTarget = 0;
  Oz3::Bitmap sceneTarget;
  Oz3::Bitmap previewTarget;
  std::array<Oz3::Bitmap, kThumbnailCount> thumbnailTargets;
  int thumbNext = 0, thumbLast = 0, thumbMap = 0, thumbWorld = 0;
  ProfileRecord profileCopy;
  // One rendered thumbnail per map index, owned.
  std::vector<Oz3::Bitmap*> thumbnailCache;
  int thumbnailWidth = kThumbnailWidth, thumbnailHeight = kThumbnailHeight;
  // The preview size createRenderTargets chose.
  int previewWidth = kPreviewWidth, previewHeight = kPreviewHeight;
  std::array<Oz3::Bitmap, kThumbnailCount> thumbnailPlaceholders;
  uint8_t snapshotHandled = 0;

  // --- Screen flow: the logos, the menu start-up, the main menu, the credits, the help ---
  static constexpr const char* kLogo2Screen = "Data/data_menu/logo2";
  static constexpr const char* kLoadingScreen = "Data/data_menu/menu_loading";
  static constexpr const char* kMainMenuScreen = "Data/data_menu/menu_mainMenu";
  static constexpr const char* kCreditsScreen = "Data/data_menu/menu_credits";
  static constexpr const char* kHelpScreen = "Data/data_menu/menu_help";
  static constexpr int kLogoSteps = 120;
  static constexpr const char* kMainMenuExit = "menu_mainMenu/Exit";
  static constexpr const char* kMainMenuRandomGame = "menu_mainMenu/RandomGame";
  static constexpr const char* kMainMenuLevelMode = "menu_mainMenu/LevelMode";
  static constexpr const char* kMainMenuChooseGame = "menu_mainMenu/ChooseGame";
  static constexpr const char* kCreditsBack = "menu_credits/Back";
  // What the play buttons ask the profile screen to lead on to.
  enum ProfileTarget { kTargetNone = 0, kTargetChooseGame = 1, kTargetRandomGame = 2,
                       kTargetLevelMode = 3 };
  // The screen folders the menu start-up loads, in order, and the popup folders it registers.
  static const std::vector<std::string>& menuFolders();
  // The save store's message screen and the profile choice it leads to, loaded with the
  // menus: a save that fails once the working folder has gone can read neither from disk.
  static const std::vector<std::string>& statusFolders();
  static const std::vector<std::string>& popupFolders();
  static constexpr const char* kPopupFolder = "Data/data_menu/menu_popup";
  static constexpr const char* kPauseFolder = "Data/data_menu/menu_popupIngame";
  static constexpr const char* kAfterGameFolder = "Data/data_menu/menu_popupAfterGame";
  static constexpr const char* kNewProfileFolder = "Data/data_menu/menu_popupProfile";

  // The random game's map from two successive values of std::rand: world 4 has map 251.
  static MapPair randomMap(int r1, int r2);

  void updateLogo();
  // Runs once, from logo2: the loading screen with its 13 steps.
  void loadMenus();
  void updateMainMenu();
  void updateCredits();
  void updateHelp();
  // The medal images and the thumbnail placeholders from the map choice's layer list.
  void loadMedalImages();

  // Draws the loading screen's frames; empty for the render facade's default.
  LoadingProgress::FramePresenter loadingPresenter;
  // Kept with its manager to the end of the process.
  std::unique_ptr<LoadingProgress> loading;
  int musicWorld = 0;
  // The welcome label's own text, before the greeting was added to it, and the greeting.
  std::wstring welcomeText, welcomeGreeting;
  bool welcomeTextRead = false;
  int creditsButtons = 0;
  // --- end of the screen flow ---

 private:
  void frame();

  MainLoopHost& host_;
  std::unique_ptr<SaveStatusScreen> statusScreen_;
};
