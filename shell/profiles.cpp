// The profile screen: five player buttons over the save store's slots, a new profile named in
// a popup, the delete question, and the way on to the screen the player was heading for.
#include <string>

#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/text_table.h"
#include "options/config.h"
#include "shell/super_project.h"

namespace {

constexpr const char* kOk = SuperProject_PC::kProfileOk;
constexpr const char* kDelete = "menu_changeProfile/Delete";
constexpr const char* kNewProfile = SuperProject_PC::kProfileNewProfile;
constexpr const char* kBack = SuperProject_PC::kProfileBack;
constexpr const char* kLogo2 = "Data/data_menu/logo2";
constexpr int kSlots = static_cast<int>(SaveData::kProfileCount);

// Also the text key of the slot's default label.
std::string PlayerButton(int slot) {
  return SuperProject_PC::kProfilePlayer + std::to_string(slot);
}

bool HasVisibleCharacter(const std::wstring& name) {
  return name.find_first_not_of(L' ') != std::wstring::npos;
}

}  // namespace

const char* SuperProject_PC::profileTargetScreen(int target) {
  static const char* const screens[] = {"Data/data_menu/menu_mainMenu",
                                        "Data/data_menu/menu_chooseGame",
                                        "Data/data_menu/menu_game",
                                        "Data/data_menu/menu_levelMode"};
  return target >= 0 && target < 4 ? screens[target] : nullptr;
}

void SuperProject_PC::updateProfiles() {
  SaveData& store = SaveData::instance();
  if (gui->screenSwitched) {
    gui->DisableControl(kOk);
    gui->DisableControl(kDelete);
    gui->DisableControl(kNewProfile);
    if (previousScreen == kLogo2)
      gui->HideControl(kBack);
    else
      gui->UnhideControl(kBack);
    for (int n = 1; n <= kSlots; ++n) {
      if (!store.isProfileUsed(n)) continue;
      ProfileRecord profile;
      store.getProfile(n, profile);
      gui->SetControlText(PlayerButton(n), profile.name);
    }
    Oz3::SetCursorVisible(true);
  }

  // The highest pressed button wins. The buttons are set once for it: switching them for
  // a lower pressed slot first would re-enable them in every step, and enabling a button
  // drops a press in progress, so NewProfile or OK could never be clicked.
  int selected = -1;
  for (int n = 1; n <= kSlots; ++n)
    if (gui->IsControlPressed(PlayerButton(n))) selected = n;
  if (selected > 0) {
    if (store.isProfileUsed(selected)) {
      gui->EnableControl(kOk);
      gui->EnableControl(kDelete);
      gui->DisableControl(kNewProfile);
    } else {
      gui->DisableControl(kOk);
      gui->DisableControl(kDelete);
      gui->EnableControl(kNewProfile);
    }
  }
  const bool selectedUsed = selected > 0 && store.isProfileUsed(selected);
  const bool selectedFree = selected > 0 && !selectedUsed;

  PopupDialog* const nameBox = popups.profilePopup.get();
  PopupDialog* const question = popups.deleteProfilePopup.get();

  // The buttons' enabled state is the rule; the slot is checked as well, so that no click
  // can make a profile over a used slot or delete a free one.
  if (nameBox && selectedFree && gui->IsControlClicked(kNewProfile) &&
      !gui->IsControlDisabled(kNewProfile)) {
    nameBox->open();
    gui->SetControlPressed(nameBox->getPrefix() + "/" + popup_control::kNameBox, true);
  }
  if (question && selectedUsed && gui->IsControlClicked(kDelete) &&
      !gui->IsControlDisabled(kDelete))
    question->open();

  if (question && question->isButtonClicked(kQuestionNo)) {
    question->close();
  } else if (question && question->isButtonClicked(kQuestionYes)) {
    if (selectedUsed) {
      store.deleteProfile(selected);
      gui->SetControlText(PlayerButton(selected), LookupText(PlayerButton(selected)));
      store.save();
      // The chosen player is gone: no profile is chosen now, as the main menu would find
      // it, so that a new profile made in the same slot is not taken without being chosen.
      ConfigManager& options = ConfigManager::instance();
      if (selected == profileSlot ||
          options.config().profileSlot == static_cast<uint32_t>(selected)) {
        profileSlot = -1;
        options.config().profileSlot = static_cast<uint32_t>(-1);
        options.save(ConfigManager::kFileName);
      }
    }
    question->close();
  }

  if (nameBox && nameBox->isButtonClicked(kProfileNext)) {
    const std::wstring name = gui->GetControlText(nameBox->getPrefix() + "/" + popup_control::kNameBox);
    if (selectedFree && HasVisibleCharacter(name)) {
      store.createProfile(selected, name);
      ProfileRecord profile;
      store.getProfile(selected, profile);
      store.setProfile(selected, profile);
      store.save();
      // The button shows the name as the save image keeps it (cut to its length).
      store.getProfile(selected, profile);
      gui->SetControlText(PlayerButton(selected), profile.name);
    }
    nameBox->close();
  } else if (nameBox && nameBox->isButtonClicked(kProfileEnd)) {
    nameBox->close();
  }

  // A click on the button of the slot already chosen confirms it, as OK does. Only a used
  // slot is ever taken: a free one would name no profile in "config.bin".
  const bool okEnabled = !gui->IsControlDisabled(kOk);
  const bool confirmed =
      selected > 0 && okEnabled && gui->WasControlToggled(PlayerButton(selected));
  const bool okClicked = okEnabled && gui->IsControlClicked(kOk);
  if (!(confirmed || okClicked) || selected < 1 || !store.isProfileUsed(selected)) return;
  profileSlot = selected;
  ConfigManager& options = ConfigManager::instance();
  options.config().profileSlot = static_cast<uint32_t>(selected);
  options.save(ConfigManager::kFileName);
  if (const char* screen = profileTargetScreen(profileTarget)) gui->GoToScreen(screen, false);
}
