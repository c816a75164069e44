#include "shell/save_status_screen.h"

#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/text_table.h"
#include "shell/super_project.h"

namespace {

// Frames without a tick due are free, but a clock that stands still must not hold the
// loop for ever either.
constexpr int kMaxFrames = 200000;

// The text that tells what the click does; null for a message that does not wait.
const char* clickKey(SaveStatusKind kind) {
  switch (kind) {
    case SaveStatusKind::kCreatingSave: return nullptr;
    case SaveStatusKind::kNoAccess:
    case SaveStatusKind::kNoLock: return SaveStatusScreen::kCloseKey;
    case SaveStatusKind::kCorruptedData:
    case SaveStatusKind::kSaveFailed:
    case SaveStatusKind::kSaveNotCreated:
    case SaveStatusKind::kSaveUnusable:
    case SaveStatusKind::kDataSetAside:
    case SaveStatusKind::kSaveUnreachable: break;
  }
  return SaveStatusScreen::kGoOnKey;
}

}  // namespace

SaveStatusScreen::SaveStatusScreen(GuiManager& gui, MainLoopHost& host) : gui_(gui), host_(host) {}

std::string SaveStatusScreen::currentScreenPath() { return gui_.GetCurrentScreenPath(); }

int64_t SaveStatusScreen::milliseconds() { return host_.milliseconds(); }
void SaveStatusScreen::sleep(uint32_t milliseconds) { host_.sleep(milliseconds); }

bool SaveStatusScreen::isShown(const std::string& screen) const {
  const GuiScreen* current = gui_.CurrentScreen();
  return current && current->folderPath == screen && gui_.targetIndex == gui_.currentIndex &&
         current->state == GuiScreen::kShown && current->nextState == GuiScreen::kShown;
}

void SaveStatusScreen::step() {
  const int buttons = host_.pointerButtons();
  if (buttons == 0 && lastButtons_ != 0) released_ = true;
  lastButtons_ = buttons;
  updateGui(gui_, host_);
  host_.pumpEvents();
}

void SaveStatusScreen::frame() {
  host_.beginFrame();
  if (backdrop_) backdrop_->draw();
  gui_.Draw();
  host_.finishFrame();
}

bool SaveStatusScreen::runUntil(const std::function<bool()>& done, bool bounded) {
  int64_t tick = host_.ticks60();
  const int64_t start = tick;
  for (int frames = 0;; ++frames) {
    // No step past the one that finished the switch: the next could already start another.
    for (const int64_t now = host_.ticks60(); tick < now && !done(); ++tick) step();
    frame();
    if (done()) return true;
    if (bounded && (host_.ticks60() - start > kMaxWaitTicks || frames >= kMaxFrames)) return false;
  }
}

void SaveStatusScreen::showStatus(SaveStatusKind kind, const std::string& textKey,
                                  const std::string& fileName) {
  // From here on a request to end is this message's own end.
  if (kind == SaveStatusKind::kNoAccess || kind == SaveStatusKind::kNoLock) endsProgram_ = true;
  gui_.ClosePopups(1, "");
  gui_.GoToScreen(kScreen, false);
  // The names the store gives are its own files': plain ASCII.
  std::wstring text =
      LookupText(textKey, -1.0f, -1.0f, std::wstring(fileName.begin(), fileName.end()));
  if (const char* key = clickKey(kind)) {
    const std::wstring click = LookupText(key);
    if (!click.empty()) text += (text.empty() ? L"" : L" ") + click;
  }
  // GoToScreen has loaded the screen, so its label exists now. Without a text the label
  // shows its own words from the screen file rather than going blank.
  if (!labelOwnText_) labelOwnText_ = gui_.GetControlText(kLabel);
  gui_.SetControlText(kLabel, text.empty() ? *labelOwnText_ : text);
  runUntil([this] { return isShown(kScreen); });
}

void SaveStatusScreen::hideStatus(SaveStatusKind kind) {
  if (clickKey(kind)) {
    // The message stays until the player lets go of a button: a press already held when it
    // came up counts only once it is released.
    lastButtons_ = host_.pointerButtons();
    released_ = false;
    runUntil([this] { return released_; }, false);
  }
  step();
  frame();
}

void SaveStatusScreen::leaveStatus(const std::string& screen, bool untilShown) {
  gui_.ClosePopups(1, "");
  gui_.GoToScreen(screen, false);
  if (untilShown) {
    runUntil([this, screen] { return isShown(screen); });
    return;
  }
  // Only until the message has faded out: the screen asked for has not begun to come in,
  // and a switch asked for next goes from black to its own screen.
  runUntil([this] {
    const GuiScreen* current = gui_.CurrentScreen();
    return !current || current->folderPath != kScreen || current->state == GuiScreen::kFadedOut;
  });
}
