/*
 * Owns the screens and drives them. Loading follows links from folder to folder and appends to one
 * list, in which the current, previous and target screens are kept as indices. A switch is only
 * requested by setting the target; Update carries it out, at once or when the old screen has faded
 * out. A previous index of -1 means the current screen has still to be entered, with its resources
 * loaded. Popups hang on a host screen and, once closed, live on for a while in a retiring list.
 */
#include "gui/gui_manager.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "engine/core/clock.h"
#include "engine/core/file.h"
#include "engine/render/irender.h"
#include "gui/builtin_controls.h"
#include "gui/gui_resource_cache.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/text_style.h"

namespace {

void Slashes(std::string& folder) { std::replace(folder.begin(), folder.end(), '\\', '/'); }

void DropTrailingSlash(std::string& folder) {
  if (!folder.empty() && folder.back() == '/') folder.pop_back();
}

// Keeps the slash, so a relative name can be appended directly: "ui/main/start" gives "ui/main/",
// and a name without a slash gives an empty string.
std::string ParentOf(const std::string& folder) {
  const size_t at = folder.rfind('/');
  return at == std::string::npos ? std::string() : folder.substr(0, at + 1);
}

std::string LastComponent(const std::string& folder) {
  const size_t at = folder.rfind('/');
  return at == std::string::npos ? folder : folder.substr(at + 1);
}

void PresentEmptyFrame() {
  if (!Oz3::gRender) return;
  Oz3::gRender->BeginScreenFrame();
  Oz3::gRender->FinishFrame(true, true, 1, false);
}

void PresentScreen(GuiScreen* screen, const float* fade) {
  if (!Oz3::gRender) return;
  Oz3::gRender->BeginScreenFrame();
  if (screen) screen->Draw();
  // Set after the screen has drawn, so it overrides a fade value set during that drawing. A null
  // fade leaves the renderer's value alone.
  if (fade) Oz3::gRender->SetFade(*fade, 0);
  Oz3::gRender->FinishFrame(true, true, 1, false);
}

}  // namespace

GuiManager::GuiManager() {
  // The control words must be registered before a screen is loaded, or its groups would become
  // plain image groups.
  RegisterBuiltinControls();
  if (Oz3::gRender) {
    Oz3::gRender->SetFade(0.0f, 0);
    float aspect = 1.0f;
    Oz3::gRender->GetViewport(renderWidth, renderHeight, aspect);
  }
  cache_ = new GuiResourceCache;
  lastUpdateTime = static_cast<int>(Oz3::GetMilliseconds());
}

GuiManager::~GuiManager() {
  // Screens, fonts, loading screens and retiring popups all go before the cache is deleted, since
  // releasing them may still need it.
  DeleteScreens();
  for (TextStyle* style : globalStyles) {
    // The font is given back by its pair of file names, so this must happen before the style
    // holding them is deleted.
    if (style->font) cache_->ReleaseFont(style->fontImageFile, style->glyphTableFile);
    style->font = nullptr;
    delete style;
  }
  globalStyles.clear();
  for (GuiScreen* loading : {staticLoadingScreen, dynamicLoadingScreen}) {
    if (!loading) continue;
    loading->UnloadResources();
    delete loading;
  }
  staticLoadingScreen = dynamicLoadingScreen = nullptr;
  delete[] scriptText;
  for (auto& entry : retiring) {
    entry.first->UnloadResources();
    delete entry.first;
  }
  retiring.clear();
  cache_->ReleaseAll();
  delete cache_;
}

void GuiManager::DeleteScreens() {
  for (GuiScreen* screen : screens) {
    screen->UnloadResources();
    delete screen;
  }
  screens.clear();
}

GuiScreen* GuiManager::CurrentScreen() const {
  // An empty list or an index out of range gives null, so callers have to test the result.
  if (currentIndex < 0 || currentIndex >= static_cast<int>(screens.size())) return nullptr;
  return screens[currentIndex];
}

PointerState GuiManager::Pointer() const {
  PointerState p;
  p.x = mouseX;
  p.y = mouseY;
  p.prevX = prevMouseX;
  p.prevY = prevMouseY;
  p.down = buttonState != 0;
  p.downBefore = prevButtonState != 0;
  return p;
}

// ---- Settings and loading ---------------------------------------------------------------

void GuiManager::LoadGlobalSettings(std::string folder) {
  Slashes(folder);
  LayersFile file;
  file.Load(folder);
  const std::string base = ParentOf(folder);
  for (const LayerRecord& record : file.layers) {
    MarkupTag tag;
    tag.Parse(record.groupPath.c_str());
    tag.Parse(record.name.c_str());
    // Layers without a tag word are skipped here because front() needs a non-empty list.
    if (tag.Names().empty()) continue;
    const std::string& word = tag.Names().front();
    if (word == "style") {
      TextStyle* style = new TextStyle;
      style->manager = this;
      style->ReadFromTag(base, tag);
      globalStyles.push_back(style);
    } else if (word == "global") {
      // Attributes that are absent keep the values already set, so several "global" layers can add
      // to each other. A fade colour other than "white" or "black" is ignored.
      if (tag.Has("fadein_time"))
        fadeInTime = static_cast<float>(std::atof(tag.Get("fadein_time", 0).c_str()));
      if (tag.Has("fadeout_time"))
        fadeOutTime = static_cast<float>(std::atof(tag.Get("fadeout_time", 0).c_str()));
      if (tag.Has("fadeout")) {
        if (tag.Get("fadeout", 0) == "white") fadeOutColour = 1;
        if (tag.Get("fadeout", 0) == "black") fadeOutColour = -1;
      }
      if (tag.Has("fadein")) {
        if (tag.Get("fadein", 0) == "white") fadeInColour = 1;
        if (tag.Get("fadein", 0) == "black") fadeInColour = -1;
      }
      // Sound names are relative to the parent of the settings folder: for "ui/global",
      // "click.wav" becomes "ui/click.wav".
      if (tag.Has("sound_pressed")) soundPressed = base + tag.Get("sound_pressed", 0);
      if (tag.Has("sound_released")) soundReleased = base + tag.Get("sound_released", 0);
      if (tag.Has("sound_in")) soundIn = base + tag.Get("sound_in", 0);
      if (tag.Has("sound_out")) soundOut = base + tag.Get("sound_out", 0);
    }
  }
  LoadGlobalResources();
}

int GuiManager::FindScreenByFolder(const std::string& folder) const {
  // The comparison is exact, so callers must bring slashes and a trailing slash into the stored
  // form first.
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i]->folderPath == folder) return static_cast<int>(i);
  return -1;
}

int GuiManager::FindScreenByShortName(const std::string& name) const {
  // There is no early exit: among screens sharing a short name the last in the list wins.
  int found = -1;
  for (size_t i = 0; i < screens.size(); ++i)
    if (screens[i]->shortName == name) found = static_cast<int>(i);
  return found;
}

void GuiManager::LoadScreens(std::string folder, bool linksRelativeToParent) {
  // Cleared first, so that only settings arriving during this load can cause the restart in
  // LoadLinked.
  optionsLoaded = false;
  Slashes(folder);
  if (FindScreenByFolder(folder) >= 0) return;
  DropTrailingSlash(folder);
  if (FindScreenByFolder(folder) >= 0) return;
  LoadLinked(folder, ParentOf(folder), linksRelativeToParent, true);
}

void GuiManager::FindOrLoadScreen(std::string folder) {
  // Normalised before the look-up, so that "X/" finds the screen of "X".
  Slashes(folder);
  DropTrailingSlash(folder);
  const int found = FindScreenByFolder(folder);
  if (found >= 0) {
    targetIndex = found;
    return;
  }
  // Pending folders start with this one alone and a restart is ruled out, so the new screen goes
  // to the present end of the list: with three screens loaded, index 3.
  targetIndex = static_cast<int>(screens.size());
  LoadLinked(folder, ParentOf(folder), true, false);
}

void GuiManager::LoadLinked(const std::string& folder, const std::string& parent, bool relative,
                            bool restartOnOptions) {
  // Loads can nest, and only the outermost one, on returning to depth 0, clears the record of
  // loading screens already loaded.
  ++loadDepth_;
  std::set<std::string> pending = {folder};
  const auto load = [&](const std::string& f) {
    GuiScreen* screen = new GuiScreen;
    // Manager and parent folder are set before Load, which may need them while it reads the
    // layers.
    screen->manager = this;
    screen->parentFolder = parent;
    std::vector<std::string> links = screen->Load(f);
    return std::make_pair(screen, std::move(links));
  };
  // Adds the screen to the list and queues its links. Links are completed with the parent of the
  // starting folder, whichever screen they came from. Removing all folders loaded so far is what
  // ends cycles: when A links to B and B back to A, A is not queued again.
  const auto add = [&](const std::string& f, GuiScreen* screen, std::vector<std::string>& links) {
    screens.push_back(screen);
    for (std::string& link : links)
      if (relative) link = parent + link;
    pending.insert(links.begin(), links.end());
    loadedFolders.insert(f);
    for (const std::string& done : loadedFolders) pending.erase(done);
  };
  bool first = true;
  while (!pending.empty()) {
    // A copy, because the set is cleared or loses this element while the name is still needed. The
    // set is sorted, so pending folders load in path order, not in the order they were found:
    // "ui/help" comes before "ui/shop".
    const std::string f = *pending.begin();
    auto [screen, links] = load(f);
    if (first && restartOnOptions && optionsLoaded) {
      // The settings arrived after the screen had copied them: start again with them. The
      // rebuilt list is shorter, so the indices follow the folders they named.
      const auto folderAt = [&](int index) {
        return index >= 0 && index < static_cast<int>(screens.size()) ? screens[index]->folderPath
                                                                        : std::string();
      };
      const std::string currentFolder = folderAt(currentIndex);
      const std::string targetFolder = folderAt(targetIndex);
      // This drops the screens of earlier loads too. The screen just loaded is not in the list
      // yet, so it is deleted separately below.
      DeleteScreens();
      loadedFolders.clear();
      pending.clear();
      delete screen;
      std::tie(screen, links) = load(f);
      add(f, screen, links);
      while (!pending.empty()) {
        const std::string g = *pending.begin();
        auto [next, more] = load(g);
        add(g, next, more);
      }
      RemapIndices(currentFolder, targetFolder);
      break;
    }
    first = false;
    add(f, screen, links);
  }
  if (--loadDepth_ == 0) loadingScreensThisLoad_.clear();
}

void GuiManager::RemapIndices(const std::string& current, const std::string& target) {
  // A folder that did not come back makes the current index 0, and a lost target falls back to the
  // current screen, so that no switch is left waiting.
  const int c = current.empty() ? -1 : FindScreenByFolder(current);
  currentIndex = c >= 0 ? c : 0;
  // The old current screen was unloaded with the list: the next update enters it afresh.
  previousIndex = -1;
  const int t = target.empty() ? -1 : FindScreenByFolder(target);
  targetIndex = t >= 0 ? t : currentIndex;
}

void GuiManager::GoToScreen(std::string folder, bool immediate) {
  Slashes(folder);
  DropTrailingSlash(folder);
  const GuiScreen* current = CurrentScreen();
  // Asking for the screen already shown does nothing, not even loading or a fade.
  if (current && folder == current->folderPath) return;
  FindOrLoadScreen(folder);
  immediateSwitchPending = immediate;
  GuiScreen* now = CurrentScreen();
  // Only the fade-out starts here. Update waits for the faded-out state before it changes screens,
  // while an immediate switch needs no fade.
  if (!immediate && targetIndex != currentIndex && now) now->StartFadeOut();
}

void GuiManager::EndFadeOut() {
  GuiScreen* current = CurrentScreen();
  if (!current || current->state == GuiScreen::kFadedOut) return;
  // Jumps to the end state of the fade, so a waiting switch can happen at the next Update. A
  // fade-out colour of 0 is taken as -1.
  current->fadeDirection = 1;
  current->fadeTimer = -1.0f;
  current->state = current->nextState = GuiScreen::kFadedOut;
  if (fadesEnabled)
    current->fadeAmount = current->fadeOutColour != 0 ? static_cast<float>(current->fadeOutColour)
                                                      : -1.0f;
}

void GuiManager::ReloadAllScreens() {
  const GuiScreen* current = CurrentScreen();
  const std::string currentFolder = current ? current->folderPath : std::string();
  std::vector<std::string> folders;
  // The folder names must be copied before the screens that hold them are deleted.
  for (const GuiScreen* screen : screens) folders.push_back(screen->folderPath);
  DeleteScreens();

  if (Oz3::gRender) {
    float aspect = 1.0f;
    Oz3::gRender->GetViewport(renderWidth, renderHeight, aspect);
  }

  // The current screen is loaded first. The loop after it passes every other saved folder to
  // LoadScreens, which returns at once for one already in the list.
  if (!folders.empty()) FindOrLoadScreen(currentFolder);
  for (const std::string& folder : folders)
    if (folder != currentFolder) LoadScreens(folder, true);

  // Every index names the rebuilt list.
  const int found = folders.empty() ? -1 : FindScreenByFolder(currentFolder);
  if (found >= 0) {
    // With its resources loaded here and the previous index set, the next Update does not enter
    // the screen again, so there is no new fade-in. The other branch leaves -1 and gets the full
    // entry.
    screens[found]->LoadResources();
    currentIndex = previousIndex = targetIndex = found;
  } else {
    currentIndex = targetIndex = 0;
    previousIndex = -1;
  }
}

void GuiManager::ReplaceLoadingScreen(GuiScreen*& slot, std::string folder) {
  Slashes(folder);
  DropTrailingSlash(folder);
  // A loading screen naming itself, or one that names it back, is loaded once per load.
  if (!loadingScreensThisLoad_.insert(folder).second) return;
  ++loadDepth_;
  GuiScreen* screen = new GuiScreen;
  screen->manager = this;
  screen->parentFolder = ParentOf(folder);
  screen->Load(folder);
  // The slot changes only once the new screen is whole: its own load may have named another.
  GuiScreen* old = slot;
  slot = screen;
  if (old) {
    old->UnloadResources();
    delete old;
  }
  // Forgetting the folder at depth 0 lets a later call load the same loading screen afresh. Doing
  // it in a nested load would lift the guard against loading screens that name each other.
  if (--loadDepth_ == 0) loadingScreensThisLoad_.clear();
}

void GuiManager::LoadStaticLoadingScreen(std::string folder) {
  ReplaceLoadingScreen(staticLoadingScreen, std::move(folder));
}

void GuiManager::LoadDynamicLoadingScreen(std::string folder) {
  ReplaceLoadingScreen(dynamicLoadingScreen, std::move(folder));
}

void GuiManager::LoadGlobalResources() {
  for (TextStyle* style : globalStyles) {
    // Styles that have their font are skipped, so repeated calls do not acquire it twice. If
    // either file is missing the font stays null and is tried again at the next call.
    if (style->font) continue;
    if (Oz3::FileExists(style->glyphTableFile) && Oz3::FileExists(style->fontImageFile))
      style->font = cache_->AcquireFont(style->fontImageFile, style->glyphTableFile);
  }
  if (dynamicLoadingScreen) dynamicLoadingScreen->LoadResources();
  if (staticLoadingScreen) staticLoadingScreen->LoadResources();
}

void GuiManager::ReleaseGlobalResources() {
  for (TextStyle* style : globalStyles) {
    if (style->font) cache_->ReleaseFont(style->fontImageFile, style->glyphTableFile);
    // Null marks the font as given back: the destructor will not release it again, and
    // LoadGlobalResources will acquire it anew.
    style->font = nullptr;
  }
  if (dynamicLoadingScreen) dynamicLoadingScreen->UnloadResources();
  if (staticLoadingScreen) staticLoadingScreen->UnloadResources();
}

void GuiManager::UnloadResources() {
  if (GuiScreen* current = CurrentScreen()) current->UnloadResources();
  cache_->Purge();
  // Makes the next Update enter the current screen again, which reloads its resources and the
  // global ones.
  previousIndex = -1;
  ReleaseGlobalResources();
}

// ---- Popups -----------------------------------------------------------------------------

void GuiManager::RegisterPopupFolder(std::string folder) {
  Slashes(folder);
  DropTrailingSlash(folder);
  if (std::find(popupFolders.begin(), popupFolders.end(), folder) != popupFolders.end()) return;
  popupFolders.push_back(folder);
}

void GuiManager::OpenPopup(std::string name, const std::string& suffix, const std::string& parent) {
  const int parentIndex = parent.empty() ? -1 : FindScreenByShortName(parent);
  // An empty or unknown parent name falls back to the current screen.
  GuiScreen* host = parentIndex >= 0 ? screens[parentIndex] : CurrentScreen();
  if (!host) return;
  // The suffix tells several openings of one popup apart: "shop" with "gold" becomes "shop_gold".
  // A second request for the same full name on this host is ignored.
  const std::string fullName = name + "_" + suffix;
  for (const GuiScreen* popup : host->popups)
    if (popup->shortName == fullName) return;
  for (size_t i = 0; i < popupFolders.size(); ++i) {
    // A copy, with the loop counting by index, so that a popup folder registered during the calls
    // below cannot invalidate either.
    const std::string folder = popupFolders[i];
    if (LastComponent(folder) != name) continue;
    // Runs one step with no buttons, so a button still held from opening the popup no longer reads
    // as down when the popup gets its first update.
    Update(mouseX, mouseY, 0);
    GuiScreen* popup = new GuiScreen;
    popup->manager = this;
    // Its links resolve as a screen's do, against its folder's parent.
    popup->parentFolder = ParentOf(folder);
    popup->Load(folder);
    popup->shortName = fullName;
    // Shown at once without a fade; Update passes steps to the newest popup only in this state.
    popup->state = popup->nextState = GuiScreen::kShown;
    host->popups.push_back(popup);
    popup->LoadResources();
    popup->Update(0.0f);
  }
}

void GuiManager::ClosePopups(int count, const std::string& screen) {
  const int index = screen.empty() ? -1 : FindScreenByShortName(screen);
  GuiScreen* host = index >= 0 ? screens[index] : CurrentScreen();
  if (!host) return;
  // A count of -1 closes all but the oldest popup: with three open it becomes 2. With none open it
  // stays -1 and the loop does not run.
  if (count == -1) count = static_cast<int>(host->popups.size()) - 1;
  for (; count > 0 && !host->popups.empty(); --count) {
    // Newest first. The popup is not deleted yet but gets 30 more updates, so pointers to it stay
    // valid for that time.
    retiring.emplace_back(host->popups.back(), 30);
    host->popups.pop_back();
  }
}

void GuiManager::CancelPresses(GuiScreen* screen) {
  if (!screen) return;
  for (Super_Control* control : screen->controls)
    if (control->implementation) control->implementation->CancelPress();
}

// ---- Per step and per frame -------------------------------------------------------------

void GuiManager::Update(float x, float y, int buttons) {
  screenSwitched = false;

  // Retiring popups stay findable; they see no buttons and take no text, and nothing
  // released on them clicks.
  for (size_t i = 0; i < retiring.size();) {
    GuiScreen* popup = retiring[i].first;
    // The popup is to read the buttons as up, so the real state is put aside and restored after
    // its update.
    const int keptButtons = buttonState, keptPrev = prevButtonState;
    buttonState = prevButtonState = 0;
    acceptsText = false;
    // With the buttons reading as up, a press still held would turn into a click during the
    // update. The second call clears what the update itself leaves behind.
    CancelPresses(popup);
    popup->Update(0.0f);
    CancelPresses(popup);
    acceptsText = true;
    buttonState = keptButtons;
    prevButtonState = keptPrev;
    if (--retiring[i].second > 0) {
      ++i;
      continue;
    }
    // The finished popup changes places with the last one and is removed. The index stays where it
    // is, so the popup moved into this place still gets its turn.
    std::swap(retiring[i], retiring.back());
    retiring.back().first->UnloadResources();
    delete retiring.back().first;
    retiring.pop_back();
  }

  // After a switch, a button still held from the old screen is hidden until one call reports no
  // buttons, so it cannot press something on the new screen.
  if (ignorePointerUntilRelease) {
    if (buttons == 0) {
      ignorePointerUntilRelease = false;
    } else {
      buttonState = prevButtonState = 0;
      buttons = 0;
    }
  }

  const int now = static_cast<int>(Oz3::GetMilliseconds());
  float dt = static_cast<float>(now - lastUpdateTime) / 1000.0f;
  lastUpdateTime = now;

  GuiScreen* current = CurrentScreen();
  if (current && previousIndex == -1) {
    // Loading blocks this thread, so the loading screen has to be presented before it starts.
    if (current->loadingKind == GuiScreen::kStaticLoading) {
      PresentEmptyFrame();
      const float none = 0.0f;
      if (staticLoadingScreen) PresentScreen(staticLoadingScreen, &none);
    }
    current->LoadResources();
    previousIndex = currentIndex;
    LoadGlobalResources();
    current->StartFadeIn();
    lastUpdateTime = now;
    // Time stands still until the screen has been drawn twice, as Draw counts this down. The time
    // spent loading therefore does not eat into the fade-in.
    zeroTimeFrames = 2;
    screenSwitched = true;
  }

  if (current && targetIndex != currentIndex && targetIndex >= 0 &&
      targetIndex < static_cast<int>(screens.size())) {
    GuiScreen* target = screens[targetIndex];
    if (!current->popups.empty()) current->popups.back()->Update(0.0f);
    if (immediateSwitchPending) {
      // The old screen gets its last update with no buttons down, before its resources go.
      buttonState = prevButtonState = 0;
      current->Update(0.0f);
      current->UnloadResources();
      ignorePointerUntilRelease = true;
      buttons = 0;
      target->LoadResources();
      // Purged only after the target has loaded, so that what both screens use is already taken up
      // again.
      cache_->Purge();
      zeroTimeFrames = 2;
      lastUpdateTime = static_cast<int>(Oz3::GetMilliseconds());
      target->nextState = GuiScreen::kShown;
      previousIndex = currentIndex;
      currentIndex = targetIndex;
      immediateSwitchPending = false;
      screenSwitched = true;
    } else if (current->state != GuiScreen::kFadedOut) {
      // The fade-out is still running: the switch waits, and the screen sees no buttons when it is
      // updated further down.
      buttonState = prevButtonState = 0;
    } else {
      // Completes the fade in the direction it was going: -0.98 becomes -1, while 0.98 or 0
      // becomes 1. The loading screen later ends on the same value.
      const float f = current->fadeAmount >= 0.0f ? 1.0f : -1.0f;
      if (fadesEnabled && current->fadeAmount != f) current->fadeAmount = f;
      if (target->loadingKind == GuiScreen::kStaticLoading && staticLoadingScreen)
        RunLoadingFade(staticLoadingScreen, true, 0.0f);
      current->Update(0.0f);
      current->UnloadResources();
      ignorePointerUntilRelease = true;
      buttons = 0;
      target->LoadResources();
      target->StartFadeIn();
      lastUpdateTime = now;
      zeroTimeFrames = 2;
      previousIndex = currentIndex;
      currentIndex = targetIndex;
      cache_->Purge();
      if (target->loadingKind == GuiScreen::kStaticLoading && staticLoadingScreen) {
        RunLoadingFade(staticLoadingScreen, false, f);
        lastUpdateTime = now;
      }
      screenSwitched = true;
    }
  }

  // Read again because a switch above changed the index; the old pointer would update a screen
  // already unloaded.
  current = CurrentScreen();
  if (current) {
    // Just one receiver gets the step: the newest popup once it is fully shown, otherwise the
    // screen. Older popups and the screen beneath stand still meanwhile.
    GuiScreen* receiving = current;
    if (!current->popups.empty()) {
      GuiScreen* newest = current->popups.back();
      if (newest->state == GuiScreen::kShown && newest->nextState == GuiScreen::kShown)
        receiving = newest;
    }
    if (zeroTimeFrames != 0) dt = 0.0f;
    receiving->Update(dt);
  }

  // The new input is stored last, so the updates above worked with the pointer of the previous
  // call. Current values must move to the previous ones before being replaced.
  prevMouseX = mouseX;
  prevMouseY = mouseY;
  prevButtonState = buttonState;
  buttonState = buttons;
  mouseX = x;
  mouseY = y;
}

void GuiManager::RunLoadingFade(GuiScreen* screen, bool fadeIn, float endFade) {
  // Advances by the clock's real elapsed time: a frame under a millisecond still moves the
  // fade on, so the loop ends.
  int64_t lastTick = Oz3::GetTicks60();
  uint64_t frameStart = Oz3::GetMicroseconds();
  float step = fadeIn ? 0.001f : 0.0f;
  const int until = fadeIn ? GuiScreen::kShown : GuiScreen::kFadedOut;
  if (fadeIn)
    screen->StartFadeIn();
  else
    screen->StartFadeOut();
  // Blocks until the fade is finished. Updates follow the 60 Hz clock, so a short frame may
  // present without one; each uses the length of the frame before, 25000 microseconds giving 0.025
  // seconds.
  while (screen->state != until) {
    const int64_t tick = Oz3::GetTicks60();
    for (; lastTick < tick; ++lastTick) screen->Update(step);
    PresentScreen(screen, nullptr);
    const uint64_t end = Oz3::GetMicroseconds();
    step = static_cast<float>(end - frameStart) / 1.0e6f;
    frameStart = end;
  }
  // The loading screen stays on display through the slow part that follows a fade-in.
  const float fade = fadeIn ? 0.0f : endFade;
  PresentScreen(screen, &fade);
}

void GuiManager::Draw() {
  GuiScreen* current = CurrentScreen();
  if (!current) return;
  current->Draw();
  if (zeroTimeFrames > 0) --zeroTimeFrames;
  // Popups are drawn over the screen from oldest to newest, so the newest ends up on top.
  for (GuiScreen* popup : current->popups) popup->Draw();
}

int GuiManager::GetCurrentScreenState() const {
  const GuiScreen* current = CurrentScreen();
  return current ? current->state : 0;
}

std::string GuiManager::GetCurrentScreenPath() const {
  const GuiScreen* current = CurrentScreen();
  return current ? current->folderPath : std::string();
}

// ---- The on-screen keyboard -------------------------------------------------------------

void GuiManager::ShowKeyboard(bool) {}
void GuiManager::HideKeyboard(bool) {}
// A constant: showing, hiding or setting text does not change it.
int GuiManager::GetKeyboardState() const { return 3; }
void GuiManager::ReleaseKeyboard() { keyboardInUse = false; }
void GuiManager::SetKeyboardText(std::wstring) {}
void GuiManager::SetKeyboardMaxLength(int length) { keyboardMaxLength = length; }
std::wstring GuiManager::GetKeyboardText() const { return std::wstring(); }
