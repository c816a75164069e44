// The root of the menu GUI: loads screens with every screen they link to, keeps the current
// one, switches with fades, stacks popups, keeps two loading screens, reads the settings
// folder, owns the resource cache and feeds the pointer to the screens once per 60 Hz step.
// Controls are addressed by "screen/control" paths.
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gui/button_skin.h"

class GuiResourceCache;
class GuiScreen;
class Super_Control;
class TextStyle;

namespace Oz3 {
class Bitmap;
}

class Virtual_Keyboard {
 public:
  virtual void Load() {}
  virtual ~Virtual_Keyboard() = default;
};

class GuiManager {
 public:
  GuiManager();
  ~GuiManager();
  GuiManager(const GuiManager&) = delete;
  GuiManager& operator=(const GuiManager&) = delete;

  // ---- Settings and loading -------------------------------------------------------------
  void LoadGlobalSettings(std::string folder);
  void LoadScreens(std::string folder, bool linksRelativeToParent);
  void FindOrLoadScreen(std::string folder);
  void GoToScreen(std::string folder, bool immediate);
  // The current screen as its fade-out leaves it, without a frame of the fade: for a switch
  // whose screen another has already covered, such as the loading screen that fades out to
  // black in front of it. Black when the screen fades out to no colour.
  void EndFadeOut();
  void ReloadAllScreens();
  void LoadStaticLoadingScreen(std::string folder);
  void LoadDynamicLoadingScreen(std::string folder);
  void LoadGlobalResources();
  void ReleaseGlobalResources();
  void UnloadResources();

  // ---- Popups ---------------------------------------------------------------------------
  void RegisterPopupFolder(std::string folder);
  void OpenPopup(std::string name, const std::string& suffix, const std::string& parent);
  void ClosePopups(int count, const std::string& screen);

  // ---- Per step and per frame -----------------------------------------------------------
  void Update(float x, float y, int buttons);
  void Draw();
  int GetCurrentScreenState() const;
  std::string GetCurrentScreenPath() const;

  // ---- Controls by "screen/control" path ------------------------------------------------
  Super_Control* FindControl(const std::string& path) const;
  bool IsControlClicked(const std::string& path);
  bool IsControlPressed(const std::string& path);
  bool WasControlToggled(const std::string& path);
  void SetControlPressed(const std::string& path, bool pressed);
  void SetControlValue(const std::string& path, float value);
  float GetControlValue(const std::string& path);
  void SetControlStep(const std::string& path, float step);
  void SetControlLink(const std::string& path, std::string link);
  void SetControlText(const std::string& path, std::wstring text);
  void SetControlTextFromNarrow(const std::string& path, std::string text);
  std::wstring GetControlText(const std::string& path);
  std::string GetListSelection(const std::string& path, const std::string& collection);
  void ScrollListTo(const std::string& path, const std::string& collection, int column, int row,
                    bool animate);
  void SetControlImage(const std::string& path, Oz3::Bitmap* image);
  void SetControlImageFile(const std::string& path, const std::string& file);
  void HideControl(const std::string& path);
  void UnhideControl(const std::string& path);
  void EnableControl(const std::string& path);
  void DisableControl(const std::string& path);
  bool IsControlDisabled(const std::string& path);
  // The command script: never set in this program, so nothing runs.
  void RunScript(int offset);

  // ---- The on-screen keyboard, which this program never creates -------------------------
  void ShowKeyboard(bool immediate);
  void HideKeyboard(bool immediate);
  int GetKeyboardState() const;  // 3: hidden
  void ReleaseKeyboard();
  void SetKeyboardText(std::wstring text);
  void SetKeyboardMaxLength(int length);
  std::wstring GetKeyboardText() const;

  // ---- What screens and controls read ---------------------------------------------------
  GuiResourceCache* Cache() const { return cache_; }
  // The pointer as the controls see it in this step.
  PointerState Pointer() const;
  const std::vector<GuiScreen*>& Screens() const { return screens; }
  GuiScreen* CurrentScreen() const;
  GuiScreen* StaticLoadingScreen() const { return staticLoadingScreen; }
  GuiScreen* DynamicLoadingScreen() const { return dynamicLoadingScreen; }
  const std::vector<std::pair<GuiScreen*, int>>& RetiringPopups() const { return retiring; }
  // Cancels the press of every control of a screen (a release that must not click).
  static void CancelPresses(GuiScreen* screen);

  std::set<std::string> loadedFolders;
  std::vector<std::string> popupFolders;
  std::vector<GuiScreen*> screens;  // owned, load order
  Virtual_Keyboard* keyboard = nullptr;
  bool keyboardInUse = false;
  bool keyboardLoaded = false;
  bool keyboardSlides = true;
  int keyboardMaxLength = 0;
  const char* scriptText = nullptr;
  bool ignorePointerUntilRelease = false;
  bool screenSwitched = false;
  bool optionsLoaded = false;
  int lastUpdateTime = 0;
  int zeroTimeFrames = 0;
  int targetIndex = 0;
  float fadeInTime = -2.0f;
  float fadeOutTime = -2.0f;
  std::string soundPressed, soundReleased, soundIn, soundOut;
  int fadeInColour = 0;
  int fadeOutColour = 0;
  int currentIndex = 0;
  int previousIndex = -1;
  std::vector<TextStyle*> globalStyles;  // owned
  bool fadesEnabled = true;
  bool immediateSwitchPending = false;
  // The pointer as the controls see it.
  float mouseX = 0, mouseY = 0, prevMouseX = 0, prevMouseY = 0;
  int buttonState = 0;
  int prevButtonState = 0;
  // False while retiring popups and hidden controls take their cleared updates: text boxes
  // take no typed characters then.
  bool acceptsText = true;
  int renderWidth = 0;
  int renderHeight = 0;

 private:
  // Loads a folder and everything it links to, smallest pending folder first.
  void LoadLinked(const std::string& folder, const std::string& parent, bool relative,
                  bool restartOnOptions);
  void ReplaceLoadingScreen(GuiScreen*& slot, std::string folder);
  int FindScreenByShortName(const std::string& name) const;
  int FindScreenByFolder(const std::string& folder) const;
  // The loading screen fade loop, drawing frames of its own until the state is reached.
  void RunLoadingFade(GuiScreen* screen, bool fadeIn, float endFade);
  // Points the current and target indices at the screens that now hold their folders; the
  // current screen is entered afresh.
  void RemapIndices(const std::string& current, const std::string& target);
  void DeleteScreens();
  void CallCleared(Super_Control* control);

  GuiScreen* staticLoadingScreen = nullptr;   // owned
  GuiScreen* dynamicLoadingScreen = nullptr;  // owned
  std::vector<std::pair<GuiScreen*, int>> retiring;  // owned screens, remaining updates
  GuiResourceCache* cache_ = nullptr;
  // Loading screens named while one screen load is under way, so that each loads once.
  std::set<std::string> loadingScreensThisLoad_;
  int loadDepth_ = 0;
  friend class GuiScreen;
};
