// One menu page, popup or loading screen, built from the layer list of one folder: its
// controls (consecutive records of one group form one control), its tab groups, text styles,
// fades and sounds, and the popups stacked on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/control_env.h"
#include "gui/sprite_ref.h"

class GuiManager;
class LayersFile;
class TextStyle;

namespace Oz3 {
class Sound;
}

struct TabPage {
  std::string name;
  int firstControl = 0;
  int lastControl = 0;
};

struct TabGroup {
  std::string name;
  int currentPage = 0;
  std::vector<TabPage> pages;
  int firstTabButton = -1;
  int lastTabButton = -1;
  std::vector<std::string> unused;
  std::vector<std::string> tabLinks;  // the page each tab button opens, in button order
};

class GuiScreen {
 public:
  enum State { kNotEntered = 0, kFadingIn = 1, kShown = 2, kFadingOut = 3, kFadedOut = 4 };
  enum LoadingKind { kStaticLoading = 0, kDynamicLoading = 1, kNoLoading = 2 };
  static constexpr float kNoFade = -20.0f;

  GuiScreen() = default;
  ~GuiScreen();
  GuiScreen(const GuiScreen&) = delete;
  GuiScreen& operator=(const GuiScreen&) = delete;

  // Builds the screen; returns the link values, sorted and without duplicates.
  std::vector<std::string> Load(std::string folder);
  // What Load does once the layer list is read (the settings already copied).
  std::vector<std::string> Build(const std::string& folder, const LayersFile& file);
  void Update(float dt);
  void Draw();
  void StartFadeIn();
  void StartFadeOut();
  // Both only act on what the screen holds: unloading twice, or a screen that never loaded,
  // gives back nothing it did not take.
  void LoadResources();
  void UnloadResources();
  void SwitchTab(const std::string& group, const std::string& page);
  Super_Control* FindControl(const std::string& name) const;

  // Screen size against the design size, for snapped layers.
  SnapFrame Frame() const;
  // Where a control's "link=" value leads: against the screen's parent folder, as the
  // screen's own links are.
  std::string LinkFolder(const std::string& link) const { return parentFolder + link; }
  bool ResourcesLoaded() const { return resourcesLoaded_; }
  // Gives the controls the manager's pointer and buttons as they stand now (cleared while
  // the manager hides a press from them).
  void SyncControlInput();

  std::map<std::string, int> controlIndex;
  int state = kNotEntered;
  int nextState = kNotEntered;
  int loadingKind = kNoLoading;
  GuiManager* manager = nullptr;
  std::string folderPath;
  std::string shortName;
  std::string parentFolder;
  int fadeDirection = 0;  // 0 in, 1 out
  float fadeTimer = -2.0f;
  float fadeAmount = kNoFade;
  int fadeInColour = 0;   // 1 white, -1 black, 0 none
  int fadeOutColour = 0;
  int designWidth = 0;
  int designHeight = 0;
  Oz3::Sound* soundIn = nullptr;   // borrowed from the cache while loaded
  Oz3::Sound* soundOut = nullptr;
  float fadeInTime = -2.0f;
  float fadeOutTime = -2.0f;
  std::string soundPressed, soundReleased, soundInName, soundOutName;
  std::vector<TabGroup> tabGroups;
  std::vector<GuiScreen*> popups;       // owned, oldest first
  std::vector<TextStyle*> styles;       // owned
  std::vector<Super_Control*> controls; // owned, in layer order
  // What the standard controls of this screen read; filled by Build.
  ControlEnv controlEnv;

 private:
  void FillControlEnv();

  bool resourcesLoaded_ = false;
};
