// The options screen: the effects and music sliders, full screen and the resolution list.
// Volumes apply while the sliders move; OK stores the record and applies a new video mode
// once the screen has faded out; Back brings the stored record back.
#include <optional>
#include <string>

#include "engine/render/irender.h"
#include "engine/sound/sound.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/text_table.h"
#include "options/config.h"
#include "shell/language.h"
#include "shell/super_project.h"

namespace {

constexpr const char* kFullScreen = "menu_options/FullScreen_ch";
constexpr const char* kSoundVolume = "menu_options/sound_vol";
constexpr const char* kMusicVolume = "menu_options/music_vol";
constexpr const char* kResList = SuperProject_PC::kOptionsResList;
constexpr const char* kResCollection = SuperProject_PC::kOptionsResCollection;
constexpr const char* kOk = SuperProject_PC::kOptionsOk;
constexpr const char* kBack = SuperProject_PC::kOptionsBack;
constexpr const char* kMainMenu = "Data/data_menu/menu_mainMenu";
constexpr int kShown = 2, kFadedOut = 4;

// The effects volume the last click was played at, one for the process.
std::optional<float> gLastEffectsVolume;

// The record as the screen found it: Back falls back on it when "config.bin" cannot be read.
BrixelConfig gOnEntry;

// A resolution other than 1 is laid out as 1024x768.
void ModeSize(uint32_t resolution, int& width, int& height) {
  width = resolution == 1 ? 1280 : 1024;
  height = resolution == 1 ? 720 : 768;
}

}  // namespace

void SuperProject_PC::releaseThumbnailsForVideoChange() { freeThumbnails(); }

void SuperProject_PC::updateOptions() {
  ConfigManager& options = ConfigManager::instance();
  BrixelConfig& record = options.config();

  if (gui->screenSwitched) {
    gOnEntry = record;
    gui->SetControlPressed(kFullScreen, record.fullscreen != 0);
    gui->SetControlValue(kSoundVolume, record.effectsVolume);
    gui->SetControlValue(kMusicVolume, record.musicVolume);
    // The items stand res2, res1: column 0 is 1280x720.
    if (record.resolution == 1)
      gui->ScrollListTo(kResList, kResCollection, 0, 0, false);
    else if (record.resolution == 0)
      gui->ScrollListTo(kResList, kResCollection, 1, 0, false);
    Oz3::SetCursorVisible(true);
  }

  if (gui->GetCurrentScreenState() == kShown) {
    record.musicVolume = ClampVolume(gui->GetControlValue(kMusicVolume));
    record.effectsVolume = ClampVolume(gui->GetControlValue(kSoundVolume));
    const std::string selection = gui->GetListSelection(kResList, kResCollection);
    if (!selection.empty()) {
      if (selection == "res1") record.resolution = 0;
      if (selection == "res2") record.resolution = 1;
      gui->EnableControl(kOk);
      gui->EnableControl(kBack);
    } else {
      // The list is still moving: no item to take yet.
      gui->DisableControl(kOk);
      gui->DisableControl(kBack);
    }
    Oz3::SetSfxVolume(record.effectsVolume);
    Oz3::SetMusicVolume(record.musicVolume);
    if (!gLastEffectsVolume) gLastEffectsVolume = record.effectsVolume;
    if (record.effectsVolume != *gLastEffectsVolume) {
      // Played at the new volume, so the player hears what was chosen.
      if (optionsClickSound) optionsClickSound->PlaySfx(1.0f, false, 1.0f, 100);
      ++optionsClicks;
      gLastEffectsVolume = record.effectsVolume;
    }
  }

  const char* const returnScreen = optionsFromGame ? kGameScreen : kMainMenu;
  if (gui->IsControlClicked(kOk) || videoChangePending) {
    int width = 0, height = 0;
    ModeSize(record.resolution, width, height);
    int viewWidth = 0, viewHeight = 0;
    float aspect = 1.0f;
    if (Oz3::gRender) Oz3::gRender->GetViewport(viewWidth, viewHeight, aspect);
    const bool fullScreen = gui->IsControlPressed(kFullScreen);
    const bool changed =
        fullScreen != (record.fullscreen != 0) || viewWidth != width || viewHeight != height;
    if (changed) {
      videoChangePending = 1;
      if (gui->GetCurrentScreenState() == kFadedOut) {
        record.fullscreen = fullScreen ? 1 : 0;
        options.save(ConfigManager::kFileName);
        Oz3::SetVideoMode(width, height, fullScreen);
        if (!fullScreen) Oz3::SetDisplayMode(width, -height);  // a fixed-size window
        Oz3::SetVirtualScreenSize(width, height);
        gui->ReloadAllScreens();
        loadLanguage(*gui);
        gui->GoToScreen(returnScreen, false);
        videoChangePending = 0;
        return;
      }
      releaseThumbnailsForVideoChange();
    } else if (!videoChangePending) {
      options.save(ConfigManager::kFileName);
      gui->GoToScreen(returnScreen, false);
    }
  }

  if (gui->IsControlClicked(kBack)) {
    // From the main menu the screen file's link leads back by itself.
    if (optionsFromGame) gui->GoToScreen(kGameScreen, false);
    if (!options.load(ConfigManager::kFileName)) record = gOnEntry;
    Oz3::SetSfxVolume(record.effectsVolume);
    Oz3::SetMusicVolume(record.musicVolume);
  }
}
