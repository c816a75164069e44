/*
 * Turns the layer records of a screen folder into styles, settings, controls and tab groups, then
 * runs the screen step by step. Load copies the manager's defaults and calls Build, which reads
 * the tags before it makes the controls. LoadResources and UnloadResources take and return cached
 * fonts and sounds. StartFadeIn and StartFadeOut only request a state; the next Update adopts it,
 * advances the fade and offers the pointer to the controls, and Draw paints them and applies the
 * fade. The button state belongs to the manager, and Update changes it on the way.
 */
#include "gui/gui_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/core/file.h"
#include "engine/render/irender.h"
#include "engine/sound/sound.h"
#include "gui/gui_manager.h"
#include "gui/gui_resource_cache.h"
#include "gui/layers_file.h"
#include "gui/markup_tag.h"
#include "gui/text_style.h"

namespace {

// The path up to (not including) its count-th "/"; the whole path when it has fewer.
std::string CutBeforeSlash(const std::string& path, int count) {
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    // The search restarts one past the last slash found. For "menu/play/icon", count 1 gives
    // "menu" and count 2 gives "menu/play".
    at = path.find('/', i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return path;
  }
  return path.substr(0, at);
}

// The last "/"-separated component with its leading "/".
std::string LastComponent(const std::string& path) {
  const size_t at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(at);
}

// The sign becomes the sign of fadeAmount, and 0 stands for no colour. An unknown word leaves the
// earlier setting in force.
int ColourOf(const std::string& value, int previous) {
  if (value == "white") return 1;
  if (value == "black") return -1;
  return previous;
}

}  // namespace

// The screen owns its styles, controls and popups. soundIn and soundOut belong to the cache and
// are not touched here, so UnloadResources has to run first for their counts to go down.
GuiScreen::~GuiScreen() {
  for (TextStyle* style : styles) delete style;
  for (Super_Control* control : controls) delete control;
  for (GuiScreen* popup : popups) delete popup;
}

SnapFrame GuiScreen::Frame() const {
  SnapFrame frame;
  if (manager) {
    frame.screenWidth = manager->renderWidth;
    frame.screenHeight = manager->renderHeight;
  }
  frame.designWidth = designWidth;
  frame.designHeight = designHeight;
  return frame;
}

std::vector<std::string> GuiScreen::Load(std::string folder) {
  // Defaults come first because a "screen" record in Build may replace them one by one. They are
  // copies, so a later change in the manager does not reach this screen.
  if (manager) {
    fadeInTime = manager->fadeInTime;
    fadeOutTime = manager->fadeOutTime;
    soundPressed = manager->soundPressed;
    soundReleased = manager->soundReleased;
    soundInName = manager->soundIn;
    soundOutName = manager->soundOut;
    fadeInColour = manager->fadeInColour;
    fadeOutColour = manager->fadeOutColour;
  }
  LayersFile file;
  file.Load(folder);
  return Build(folder, file);
}

std::vector<std::string> GuiScreen::Build(const std::string& folder, const LayersFile& file) {
  folderPath = folder;
  const size_t lastSlash = folder.rfind('/');
  shortName = lastSlash != std::string::npos && lastSlash > 0 ? folder.substr(lastSlash + 1) : folder;
  designWidth = file.designWidth;
  designHeight = file.designHeight;
  const std::vector<LayerRecord>& records = file.layers;

  // A pass of its own, because the second pass picks a loading screen by loadingKind and the
  // deciding tag may stand in any record.
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.groupPath.c_str());
    tag.Parse(record.name.c_str());
    if (tag.Has("loading_screen", "static")) loadingKind = kStaticLoading;
    if (tag.Has("loading_screen", "dynamic")) loadingKind = kDynamicLoading;
  }

  const std::string base = lastSlash == std::string::npos ? std::string() : folder.substr(0, lastSlash + 1);
  std::set<std::string> links;
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.groupPath.c_str());
    tag.Parse(record.name.c_str());
    for (size_t i = 0; i < tag.Names().size(); ++i)
      if (tag.Names()[i] == "link" && !tag.Values()[i].empty() && !tag.Values()[i][0].empty())
        links.insert(tag.Values()[i][0]);
    if (tag.Names().empty()) continue;
    const std::string& word = tag.Names().front();
    if (word == "style") {
      TextStyle* style = new TextStyle;
      style->manager = manager;
      style->ReadFromTag(base, tag);
      styles.push_back(style);
    } else if (word == "screen") {
      if (tag.Has("fadein_time")) fadeInTime = static_cast<float>(std::atof(tag.Get("fadein_time", 0).c_str()));
      if (tag.Has("fadeout_time"))
        fadeOutTime = static_cast<float>(std::atof(tag.Get("fadeout_time", 0).c_str()));
      if (tag.Has("fadeout")) fadeOutColour = ColourOf(tag.Get("fadeout", 0), fadeOutColour);
      if (tag.Has("fadein")) fadeInColour = ColourOf(tag.Get("fadein", 0), fadeInColour);
      if (tag.Has("sound_pressed")) soundPressed = tag.Get("sound_pressed", 0);
      if (tag.Has("sound_released")) soundReleased = tag.Get("sound_released", 0);
      if (tag.Has("sound_in")) soundInName = tag.Get("sound_in", 0);
      if (tag.Has("sound_out")) soundOutName = tag.Get("sound_out", 0);
      if (manager && tag.Has("loading_screen_file")) {
        const std::string loading = base + tag.Get("loading_screen_file", 0);
        if (loadingKind == kStaticLoading) manager->LoadStaticLoadingScreen(loading);
        if (loadingKind == kDynamicLoading) manager->LoadDynamicLoadingScreen(loading);
      }
      if (manager && tag.Has("options_file") && !manager->optionsLoaded) {
        manager->LoadGlobalSettings(base + tag.Get("options_file", 0));
        manager->optionsLoaded = true;
      }
    }
  }

  // Has to follow the tag pass: the environment copies soundPressed and soundReleased, which a
  // "screen" record may have changed.
  FillControlEnv();
  ControlEnvScope scope(controlEnv);
  // Controls: consecutive records of one top-level group (second level inside a tab group,
  // third on a tab page) form one control.
  std::string prefix;
  std::string previousPagePrefix;
  std::vector<LayerRecord> pending;
  Super_Control* control = nullptr;
  for (size_t i = 0; i < records.size(); ++i) {
    MarkupTag groupTag;
    groupTag.Parse(records[i].groupPath.c_str());
    int depth = 1;
    bool inTabs = false, onPage = false;
    std::string tabPrefix;
    if (groupTag.Has("tabs")) {
      depth = 2;
      inTabs = true;
      const std::string& groupName = groupTag.Get("name", 0);
      tabPrefix = groupName + "/";
      // Only the last group is compared, so the records of one tab group have to be consecutive;
      // another group in between would start a second entry with the same name.
      if (tabGroups.empty() || tabGroups.back().name != groupName) {
        tabGroups.emplace_back();
        tabGroups.back().name = groupName;
      }
      if (groupTag.Has("tab")) {
        depth = 3;
        onPage = true;
        tabPrefix = groupName + "/" + groupTag.Get("tab", 0) + "/";
      }
    }
    const std::string a = CutBeforeSlash(records[i].groupPath, depth);
    // The next record is cut at this record's depth; a different or empty result, or the end of
    // the list, closes the control. At depth 1, "play/a", "play/b" and "quit/a" give two controls.
    const std::string b = i + 1 < records.size() ? CutBeforeSlash(records[i + 1].groupPath, depth) : std::string();
    if (a != prefix || a.empty() || !control) {
      control = new Super_Control;
      control->screen = this;
      control->manager = manager;
      controls.push_back(control);
      prefix = a;
    }
    LayerRecord copy = records[i];
    copy.imageFile = folder + "/" + copy.imageFile;
    pending.push_back(std::move(copy));
    if (!(i + 1 == records.size() || b != prefix || b.empty())) continue;

    std::string tabLink;
    if (inTabs) {
      for (LayerRecord& record : pending) record.groupPath = LastComponent(record.groupPath);
      MarkupTag first;
      first.Parse(pending.front().groupPath.c_str());
      tabLink = first.Get("tab_link", 0);
    }
    control->CreateFromLayers(pending);
    pending.clear();
    const int index = static_cast<int>(controls.size()) - 1;
    if (!inTabs) {
      // A later control of the same name takes over the entry, and the earlier one can no longer
      // be found by name.
      controlIndex[control->name] = index;
    } else if (!onPage) {
      controlIndex[tabPrefix + control->name] = index;
      TabGroup& group = tabGroups.back();
      group.tabLinks.push_back(tabLink);
      // Update pairs button firstTabButton + n with tabLinks[n], which holds while the group's
      // buttons stand side by side in the control list.
      if (group.firstTabButton == -1) group.firstTabButton = index;
      group.lastTabButton = index;
    } else {
      controlIndex[tabPrefix + control->name] = index;
      // Page controls start with 1 and stay out of sight until SwitchTab opens their page.
      control->hidden = 1;
      TabGroup& group = tabGroups.back();
      // A page is a range of control indices: controls 5, 6 and 7 under one prefix give
      // firstControl 5 and lastControl 7. The test for an empty page list covers a new group.
      if (tabPrefix != previousPagePrefix || previousPagePrefix.empty() || group.pages.empty()) {
        TabPage page;
        page.name = groupTag.Get("tab", 0);
        page.firstControl = page.lastControl = index;
        group.pages.push_back(page);
      } else {
        group.pages.back().lastControl = index;
      }
      previousPagePrefix = tabPrefix;
    }
  }
  return std::vector<std::string>(links.begin(), links.end());
}

void GuiScreen::FillControlEnv() {
  controlEnv.frame = Frame();
  controlEnv.cache = manager ? manager->Cache() : nullptr;
  controlEnv.defaultPressSound = soundPressed;
  controlEnv.defaultReleaseSound = soundReleased;
  controlEnv.linkBase = parentFolder;
  controlEnv.goToScreen = [this](const std::string& path) {
    if (manager) manager->GoToScreen(path, false);
  };
  controlEnv.screenStyleList = &styles;
  controlEnv.globalStyleList = manager ? &manager->globalStyles : nullptr;
  // A function rather than a copy, because the list is still empty when Build fills the
  // environment.
  controlEnv.controls = [this] { return controls; };
  controlEnv.viewportWidth = manager ? manager->renderWidth : 0;
  controlEnv.viewportHeight = manager ? manager->renderHeight : 0;
}

void GuiScreen::SyncControlInput() {
  if (!manager) return;
  controlEnv.pointer = manager->Pointer();
  controlEnv.buttons = manager->buttonState;
  controlEnv.prevButtons = manager->prevButtonState;
}

void GuiScreen::Update(float dt) {
  if (nextState != state) state = nextState;
  const bool fades = manager ? manager->fadesEnabled : true;

  if (fadeTimer >= 0.0f) {
    // A fade time at or below 0 is a fade already complete (and no 0/0).
    if (fadeDirection == 0) {
      const bool instant = !(fadeInTime > 0.0f) || !std::isfinite(fadeInTime);
      if (fades && fadeInColour != 0) {
        // Runs from full colour down towards 0. Adding dt keeps the first step at full colour: a
        // fade of 0.5 with dt 0.1 gives 1.2, clamped to 1, then 1, 0.8 and so on.
        const float t = instant ? 0.0f : (fadeTimer + dt) / fadeInTime;
        fadeAmount = static_cast<float>(fadeInColour) * std::min(t, 1.0f);
      }
      fadeTimer = instant ? -1.0f : fadeTimer - dt;
    } else {
      const bool instant = !(fadeOutTime > 0.0f) || !std::isfinite(fadeOutTime);
      if (fades && fadeOutColour != 0) {
        // The reverse: a fade of 0.5 with dt 0.1 gives 0.2, 0.4, 0.6 and so on, and min holds a
        // last step that overshoots at 1.
        const float t = instant ? 1.0f : 1.0f - (fadeTimer - dt) / fadeOutTime;
        fadeAmount = static_cast<float>(fadeOutColour) * std::min(t, 1.0f);
      }
      fadeTimer = instant ? -1.0f : fadeTimer - dt;
    }
  }
  // Written as a negation so that a NaN timer also counts as finished. A negative start, as with
  // the manager's initial times of -2, gets here without the block above having run.
  if (!(fadeTimer >= 0.0f)) {
    if (state == kFadingIn) {
      state = nextState = kShown;
      fadeAmount = 0.0f;
    } else if (state == kFadingOut) {
      // Only nextState is set, so this step still counts as fading out and state reads kFadedOut
      // from the next Update on, whereas a fade-in ends at once.
      nextState = kFadedOut;
      if (fades && fadeDirection == 1 && fadeOutColour != 0)
        fadeAmount = static_cast<float>(fadeOutColour);
    }
  }

  int keptButtons = 0, keptPrevButtons = 0;
  if (manager) {
    if (state == kShown || state == kNotEntered) {
      keptButtons = manager->buttonState;
      keptPrevButtons = manager->prevButtonState;
    } else {
      // The kept values stay 0 in this case, so the buttons are still clear after Update returns.
      manager->buttonState = manager->prevButtonState = 0;
    }
  }

  for (TabGroup& group : tabGroups) {
    if (group.firstTabButton < 0) continue;
    // Runs before the controls are updated, so a tab that becomes pressed in the loop below opens
    // its page in the next step.
    for (int b = group.firstTabButton; b <= group.lastTabButton; ++b) {
      if (b >= static_cast<int>(controls.size())) break;
      Super_Control* tab = controls[b];
      const size_t link = static_cast<size_t>(b - group.firstTabButton);
      if (tab->implementation && tab->implementation->IsPressed() && link < group.tabLinks.size())
        SwitchTab(group.name, group.tabLinks[link]);
    }
  }

  // Goes backwards because Draw paints in list order: the last control lies on top and gets the
  // pointer first.
  for (size_t i = controls.size(); i-- > 0;) {
    Super_Control* c = controls[i];
    if (c->hidden != 0 || c->disabled != 0 || !c->implementation) continue;
    const bool before = c->implementation->IsPressed();
    // Repeated for each control, since the one before it may just have cleared the buttons.
    SyncControlInput();
    c->Update();
    // A press taken by this control is hidden from the controls below it.
    if (c->implementation->IsPressed() != before && manager)
      manager->buttonState = manager->prevButtonState = 0;
  }

  if (manager) {
    manager->buttonState = keptButtons;
    manager->prevButtonState = keptPrevButtons;
  }
}

void GuiScreen::Draw() {
  // The pointer as the manager holds it now: a cursor follows the latest position, also
  // while a popup takes the updates.
  SyncControlInput();
  for (Super_Control* c : controls)
    if (c->hidden == 0 && c->resourcesLoaded && c->implementation) c->implementation->Draw();
  const bool fades = manager ? manager->fadesEnabled : true;
  if (fades && fadeAmount != kNoFade && Oz3::gRender) Oz3::gRender->SetFade(fadeAmount, 0);
}

void GuiScreen::StartFadeIn() {
  if (state == kFadingIn) return;
  const bool fades = manager ? manager->fadesEnabled : true;
  // With fades off the timer is left alone; a negative one makes the next Update end the fade at
  // once.
  if (fades) fadeTimer = fadeInTime;
  nextState = kFadingIn;
  fadeDirection = 0;
  if (soundIn) soundIn->PlaySfx(1.0f, false, 1.0f, 100);
}

void GuiScreen::StartFadeOut() {
  if (state == kFadingOut || state == kFadedOut) return;
  const bool fades = manager ? manager->fadesEnabled : true;
  if (fades) fadeTimer = fadeOutTime;
  nextState = kFadingOut;
  fadeDirection = 1;
  if (soundOut) soundOut->PlaySfx(1.0f, false, 1.0f, 100);
}

// Can be called again without raising counts twice: each style, control and sound is taken only
// while it is still unset.
void GuiScreen::LoadResources() {
  GuiResourceCache* cache = manager ? manager->Cache() : nullptr;
  for (TextStyle* style : styles) {
    if (!cache || style->font) continue;
    if (Oz3::FileExists(style->glyphTableFile) && Oz3::FileExists(style->fontImageFile))
      style->font = cache->AcquireFont(style->fontImageFile, style->glyphTableFile);
  }
  for (Super_Control* c : controls) {
    if (c->resourcesLoaded || !c->implementation) continue;
    c->implementation->LoadResources();
    c->resourcesLoaded = true;
  }
  if (cache) {
    if (!soundIn && !soundInName.empty()) soundIn = cache->AcquireSound(soundInName);
    if (!soundOut && !soundOutName.empty()) soundOut = cache->AcquireSound(soundOutName);
  }
  for (GuiScreen* popup : popups) popup->LoadResources();
  resourcesLoaded_ = true;
}

void GuiScreen::UnloadResources() {
  // Only what this screen took goes back: the pressed and released sounds are the
  // buttons' own, and a style without a font holds none.
  GuiResourceCache* cache = manager ? manager->Cache() : nullptr;
  for (TextStyle* style : styles) {
    if (style->font && cache) cache->ReleaseFont(style->fontImageFile, style->glyphTableFile);
    // Null marks the font as returned, so a second call does not lower the count again and
    // LoadResources can acquire it anew.
    style->font = nullptr;
  }
  for (Super_Control* c : controls) {
    if (!c->resourcesLoaded || !c->implementation) continue;
    c->implementation->UnloadResources();
    c->resourcesLoaded = false;
  }
  if (cache) {
    if (soundIn) cache->ReleaseSoundObject(soundIn);
    if (soundOut) cache->ReleaseSoundObject(soundOut);
  }
  soundIn = soundOut = nullptr;
  for (GuiScreen* popup : popups) popup->UnloadResources();
  resourcesLoaded_ = false;
}

void GuiScreen::SwitchTab(const std::string& group, const std::string& page) {
  const int count = static_cast<int>(controls.size());
  for (TabGroup& tabs : tabGroups) {
    if (tabs.name != group) continue;
    if (tabs.currentPage >= 0 && tabs.currentPage < static_cast<int>(tabs.pages.size())) {
      const TabPage& current = tabs.pages[tabs.currentPage];
      // Update repeats the call in each step while a tab button is held. For the page already open
      // this hides its controls and the loop below shows the same ones again.
      for (int i = current.firstControl; i <= current.lastControl && i < count; ++i)
        if (controls[i]->hidden == 0) controls[i]->hidden = 1;
    }
    for (size_t p = 0; p < tabs.pages.size(); ++p) {
      if (tabs.pages[p].name != page) continue;
      for (int i = tabs.pages[p].firstControl; i <= tabs.pages[p].lastControl && i < count; ++i)
        if (controls[i]->hidden == 1) controls[i]->hidden = 0;
      tabs.currentPage = static_cast<int>(p);
      break;
    }
  }
}

Super_Control* GuiScreen::FindControl(const std::string& name) const {
  // Keys of tab buttons start with their group, and those of page controls with group and page, as
  // in "options/video/play".
  const auto found = controlIndex.find(name);
  if (found == controlIndex.end() || found->second < 0 ||
      found->second >= static_cast<int>(controls.size()))
    return nullptr;
  return controls[found->second];
}
