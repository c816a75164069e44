// The control operations by "screen/control" path and the command script entry.
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"

namespace {

// Null stands both for a control that was not found and for one without an implementation, so the
// callers need a single test before they forward a call.
Super_Control::Sub_Controll* Impl(Super_Control* control) {
  return control ? control->implementation : nullptr;
}

}  // namespace

// Searches in a fixed order: the top popup of the current screen, the loaded screen with that
// short name, the retiring popups, then the static loading screen. The result is null when the
// control is in none of them.
Super_Control* GuiManager::FindControl(const std::string& path) const {
  if (screens.empty()) return nullptr;
  const size_t slash = path.find('/');
  // A path without "/" names no control.
  if (slash == std::string::npos) return nullptr;
  // Only the first slash splits the path, so the rest can itself hold slashes, as controls on tab
  // pages need: "menu/options/video/play" looks in screen "menu" for "options/video/play".
  const std::string screenPart = path.substr(0, slash);
  const std::string controlPart = path.substr(slash + 1);

  const GuiScreen* current = CurrentScreen();
  if (current && !current->popups.empty() && current->popups.back()->shortName == screenPart)
    if (Super_Control* found = current->popups.back()->FindControl(controlPart)) return found;

  const GuiScreen* named = nullptr;
  // The current screen wins over a screen loaded earlier under the same short name; among the
  // others the first in load order is taken.
  if (current && current->shortName == screenPart) {
    named = current;
  } else {
    for (const GuiScreen* screen : screens)
      if (screen->shortName == screenPart) {
        named = screen;
        break;
      }
  }
  if (named)
    if (Super_Control* found = named->FindControl(controlPart)) return found;

  // A retiring popup of that name ends the search even when it lacks the control, unlike the steps
  // above, which go on after a miss.
  for (const auto& entry : retiring)
    if (entry.first->shortName == screenPart) return entry.first->FindControl(controlPart);

  if (staticLoadingScreen && staticLoadingScreen->shortName == screenPart)
    return staticLoadingScreen->FindControl(controlPart);
  return nullptr;
}

bool GuiManager::IsControlClicked(const std::string& path) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->IsClicked() : false;
}

bool GuiManager::IsControlPressed(const std::string& path) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->IsPressed() : false;
}

bool GuiManager::WasControlToggled(const std::string& path) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->WasToggled() : false;
}

void GuiManager::SetControlPressed(const std::string& path, bool pressed) {
  if (auto* impl = Impl(FindControl(path))) impl->SetPressed(pressed);
}

void GuiManager::SetControlValue(const std::string& path, float value) {
  if (auto* impl = Impl(FindControl(path))) impl->SetValue(value);
}

float GuiManager::GetControlValue(const std::string& path) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->GetValue() : 0.0f;
}

void GuiManager::SetControlStep(const std::string& path, float step) {
  if (auto* impl = Impl(FindControl(path))) impl->SetStep(step);
}

void GuiManager::SetControlLink(const std::string& path, std::string link) {
  if (auto* impl = Impl(FindControl(path))) impl->SetLink(link);
}

void GuiManager::SetControlText(const std::string& path, std::wstring text) {
  if (auto* impl = Impl(FindControl(path))) impl->SetText(text);
}

void GuiManager::SetControlTextFromNarrow(const std::string& path, std::string text) {
  auto* impl = Impl(FindControl(path));
  if (!impl) return;
  std::wstring wide;
  wide.reserve(text.size());
  // Each byte becomes the character of the same number, so no multi-byte encoding is decoded. The
  // step through unsigned char keeps bytes above 127 positive: where char is signed, 0xE9 would be
  // -23 and widen to a different character.
  for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  impl->SetText(wide);
}

std::wstring GuiManager::GetControlText(const std::string& path) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->GetText() : std::wstring();
}

std::string GuiManager::GetListSelection(const std::string& path, const std::string& collection) {
  auto* impl = Impl(FindControl(path));
  return impl ? impl->GetSelectedItemName(collection) : std::string();
}

void GuiManager::ScrollListTo(const std::string& path, const std::string& collection, int column,
                              int row, bool animate) {
  if (auto* impl = Impl(FindControl(path))) impl->ScrollTo(collection, column, row, animate);
}

void GuiManager::SetControlImage(const std::string& path, Oz3::Bitmap* image) {
  if (auto* impl = Impl(FindControl(path))) impl->SetImage(image);
}

void GuiManager::SetControlImageFile(const std::string& path, const std::string& file) {
  if (auto* impl = Impl(FindControl(path))) impl->SetImageFile(file);
}

void GuiManager::CallCleared(Super_Control* control) {
  // The held control sees the button released, and the release does not click.
  const int keptButtons = buttonState, keptPrev = prevButtonState;
  // Cleared before SyncControlInput, which copies both values into the screen's control
  // environment for the update below.
  buttonState = prevButtonState = 0;
  acceptsText = false;
  if (control->implementation) control->implementation->CancelPress();
  if (control->screen) control->screen->SyncControlInput();
  control->Update();
  // The update may change the press state again, so it is cancelled once more before the real
  // buttons return.
  if (control->implementation) control->implementation->CancelPress();
  acceptsText = true;
  buttonState = keptButtons;
  prevButtonState = keptPrev;
}

void GuiManager::HideControl(const std::string& path) {
  Super_Control* control = FindControl(path);
  if (!control) return;
  // The value 2 outlasts a tab switch: SwitchTab moves controls only between 0 and 1, so a control
  // hidden here stays hidden when its page is opened.
  control->hidden = 2;
  CallCleared(control);
}

void GuiManager::UnhideControl(const std::string& path) {
  if (Super_Control* control = FindControl(path)) control->hidden = 0;
}

void GuiManager::EnableControl(const std::string& path) {
  Super_Control* control = FindControl(path);
  if (!control) return;
  // The flag makes GuiScreen::Update skip the control, while SetEnabled tells the implementation,
  // so both have to change together. GuiScreen::Draw does not look at the flag and still draws a
  // disabled control.
  control->disabled = 0;
  if (control->implementation) control->implementation->SetEnabled(true);
}

void GuiManager::DisableControl(const std::string& path) {
  Super_Control* control = FindControl(path);
  if (!control) return;
  control->disabled = 1;
  if (control->implementation) control->implementation->SetEnabled(false);
}

bool GuiManager::IsControlDisabled(const std::string& path) {
  const Super_Control* control = FindControl(path);
  return control ? control->disabled != 0 : false;
}

void GuiManager::RunScript(int offset) {
  // No screen of this program carries a script: the text stays null and nothing runs.
  if (!scriptText || offset < 0) return;
}
