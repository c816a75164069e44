// The profile screen of the demo tree, without a display: the application object's own
// update steps with a scripted pointer at the controls' centres, the recording device and a
// clock the test moves one tick per step. Profiles are created by name in the popup, chosen
// and deleted; the choice lands in "config.bin", the profiles in the save image.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "engine/render/core/image.h"
#include "engine/render/gl/device.h"
#include "engine/window/input.h"
#include "gui/gui_screen.h"
#include "gui/sub_button.h"
#include "options/config.h"
#include "shell/save_data.h"
#include "shell/super_project.h"
#include "tests/shell/demo_menu_fixture.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/menu_tree_writer.h"

namespace {

using shelltest::SetTicks;

const std::string kMenuDir = "Data/data_menu/";
const std::string kProfiles = SuperProject_PC::kProfileScreen;

std::string Player(int slot) { return "menu_changeProfile/player" + std::to_string(slot); }

class ProfilesTest : public shelltest::DemoMenuTest {
 protected:
  ~ProfilesTest() override { std::filesystem::remove(ConfigManager::kFileName); }

  void AddDefaultLabels() {
    for (int n = 1; n <= 5; ++n)
      AddTextTableLine(L"menu_changeProfile/player" + std::to_wstring(n) + L" Free slot " +
                       std::to_wstring(n));
  }

  // A fresh application object on the profile screen, the popups built, coming from `from`.
  void Start(const std::string& from = "menu_mainMenu", int target = 0) {
    StartApp();
    if (from != "logo1") GoTo(from);
    // The main menu clears the target on entry: the play buttons set it after that.
    app->profileTarget = target;
    GoTo("menu_changeProfile");
  }

  void Type(const std::wstring& text) {
    // One character per step: the loop takes a second one from the queue in each step.
    for (wchar_t c : text) {
      Oz3::PushTypedChar(static_cast<uint32_t>(c));
      Step();
    }
  }

  std::string NameBox() const { return app->popups.profilePopup->getPrefix() + "/name_in"; }

  void CreateProfile(int slot, const std::wstring& typed) {
    Click(Player(slot));
    Click("menu_changeProfile/NewProfile");
    ASSERT_TRUE(app->popups.profilePopup->isOpen());
    Type(typed);
    Click("menu_popupProfile/Next");
  }

  bool Disabled(const char* control) {
    return app->gui->IsControlDisabled(std::string("menu_changeProfile/") + control);
  }

  static uint32_t StoredSlot() {
    ConfigManager stored;
    if (!stored.load(ConfigManager::kFileName)) return 0;
    return stored.config().profileSlot;
  }
};

TEST_F(ProfilesTest, AFreshSaveCreatesByNameAndASecondClickOnTheSlotGoesOn) {
  Start();
  ASSERT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);
  for (const char* control : {"OK", "Delete", "NewProfile"})
    EXPECT_TRUE(Disabled(control)) << control;
  EXPECT_FALSE(app->gui->FindControl("menu_changeProfile/Back")->hidden);

  // The first click on a free slot only selects it.
  Click(Player(2));
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);
  EXPECT_TRUE(Disabled("OK"));
  EXPECT_TRUE(Disabled("Delete"));
  EXPECT_FALSE(Disabled("NewProfile"));

  Click("menu_changeProfile/NewProfile");
  ASSERT_TRUE(app->popups.profilePopup->isOpen());
  Type(L"Player");
  EXPECT_EQ(app->gui->GetControlText(NameBox()), L"Player");
  Click("menu_popupProfile/Next");
  EXPECT_FALSE(app->popups.profilePopup->isOpen());
  ASSERT_TRUE(SaveData::instance().isProfileUsed(2));
  EXPECT_EQ(app->gui->GetControlText(Player(2)), L"Player");
  EXPECT_FALSE(Disabled("OK"));
  EXPECT_FALSE(Disabled("Delete"));
  EXPECT_TRUE(Disabled("NewProfile"));
  EXPECT_EQ(app->profileSlot, -1);

  // Slot 2 is pressed already: a click on it confirms.
  Click(Player(2));
  EXPECT_EQ(app->profileSlot, 2);
  EXPECT_EQ(StoredSlot(), 2u);
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), kMenuDir + "menu_mainMenu");
}

TEST_F(ProfilesTest, TheNameDecidesWhetherAProfileIsMade) {
  const struct {
    const char* what;
    std::wstring name;     // put into the box as it stands when Next is clicked
    bool made;
    std::wstring shown;    // the button's text afterwards
  } cases[] = {
      {"an empty name", L"", false, L"Empty slot 3"},
      {"blanks only", L"   ", false, L"Empty slot 3"},
      {"a blank then a letter", L" a", true, L" a"},
      {"twelve characters, kept as the image keeps them", L"ABCDEFGHIJKL", true, L"ABCDEFGHIJ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveData::kFileName);
    Start();
    Click(Player(3));
    Click("menu_changeProfile/NewProfile");
    ASSERT_TRUE(app->popups.profilePopup->isOpen());
    app->gui->SetControlText(NameBox(), c.name);
    Click("menu_popupProfile/Next");
    EXPECT_FALSE(app->popups.profilePopup->isOpen());
    EXPECT_EQ(SaveData::instance().isProfileUsed(3), c.made);
    EXPECT_EQ(std::filesystem::exists(SaveData::kFileName), c.made);
    EXPECT_EQ(app->gui->GetControlText(Player(3)), c.shown);
    if (c.made) {
      ProfileRecord stored;
      SaveData::instance().getProfile(3, stored);
      EXPECT_EQ(stored.name, c.shown);
    }
  }
}

TEST_F(ProfilesTest, TypedNamesStopAtTheBoxLimitAndCancelMakesNothing) {
  Start();
  CreateProfile(1, L"ABCDEFGHIJKL");
  EXPECT_EQ(app->gui->GetControlText(Player(1)), L"ABCDEFGHIJ");

  Click(Player(4));
  Click("menu_changeProfile/NewProfile");
  Type(L"Nobody");
  Click("menu_popupProfile/End");
  EXPECT_FALSE(app->popups.profilePopup->isOpen());
  EXPECT_FALSE(SaveData::instance().isProfileUsed(4));
  EXPECT_EQ(app->gui->GetControlText(Player(4)), L"Empty slot 4");
}

TEST_F(ProfilesTest, ASixthProfileCannotBeMadeWhenEverySlotIsUsed) {
  Start();
  const std::wstring names[] = {L"Ann", L"Bob", L"Cid", L"Dee", L"Eve"};
  for (int n = 1; n <= 5; ++n) CreateProfile(n, names[n - 1]);
  for (int n = 1; n <= 5; ++n) EXPECT_EQ(app->gui->GetControlText(Player(n)), names[n - 1]);
  // Whichever slot is chosen, NewProfile stays disabled and its click opens nothing.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    Click(Player(n));
    EXPECT_TRUE(Disabled("NewProfile"));
    Click("menu_changeProfile/NewProfile");
    EXPECT_FALSE(app->popups.profilePopup->isOpen());
    EXPECT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);
  }
  ProfileRecord first;
  SaveData::instance().getProfile(1, first);
  EXPECT_EQ(first.name, L"Ann");
}

TEST_F(ProfilesTest, DeleteAsksAndOnlyYesDeletes) {
  AddDefaultLabels();
  Start();
  CreateProfile(2, L"Player");
  LevelModeSnapshot* snapshot = SaveData::instance().getSnapshot(2);
  ASSERT_NE(snapshot, nullptr);
  snapshot->valid = 1;
  Click(Player(1));  // away and back: a second click on the chosen slot would go on
  Click(Player(2));
  ASSERT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);

  Click("menu_changeProfile/Delete");
  ASSERT_TRUE(app->popups.deleteProfilePopup->isOpen());
  Click("menu_popup/No");
  EXPECT_FALSE(app->popups.deleteProfilePopup->isOpen());
  EXPECT_TRUE(SaveData::instance().isProfileUsed(2));
  EXPECT_EQ(app->gui->GetControlText(Player(2)), L"Player");

  Click("menu_changeProfile/Delete");
  ASSERT_TRUE(app->popups.deleteProfilePopup->isOpen());
  Click("menu_popup/Yes");
  EXPECT_FALSE(app->popups.deleteProfilePopup->isOpen());
  EXPECT_FALSE(SaveData::instance().isProfileUsed(2));
  EXPECT_EQ(app->gui->GetControlText(Player(2)), L"Free slot 2");
  EXPECT_EQ(SaveData::instance().getSnapshot(2)->valid, 0u);
  // The slot is still selected, now free.
  EXPECT_TRUE(Disabled("OK"));
  EXPECT_TRUE(Disabled("Delete"));
  EXPECT_FALSE(Disabled("NewProfile"));
  // And the image on disk says so.
  SaveData reread;
  reread.reset();
  const std::vector<uint8_t> bytes = oztest::ReadBytes(SaveData::kFileName);
  ASSERT_TRUE(reread.decodeImage(bytes));
  EXPECT_FALSE(reread.isProfileUsed(2));
}

TEST_F(ProfilesTest, DeletingTheChosenProfileLeavesNoProfileChosen) {
  // Slot 2 is chosen; the deleted one is either it or a profile just made in slot 1. A new
  // profile in the freed slot is not taken for the player without being chosen.
  const struct {
    const char* what;
    int deleted;
    int shellSlot;        // afterwards, on the profile screen and in the main menu
    uint32_t storedSlot;  // in "config.bin"
    const char* play;     // where ChooseGame leads from the main menu
  } cases[] = {
      {"the chosen profile", 2, -1, 0xFFFFFFFFu, "menu_changeProfile"},
      {"another profile", 1, 2, 2u, "menu_chooseGame"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(SaveData::kFileName);
    std::filesystem::remove(ConfigManager::kFileName);
    Start();
    CreateProfile(2, L"Bob");
    Click(Player(2));
    ASSERT_EQ(app->profileSlot, 2);
    GoTo("menu_changeProfile");
    if (c.deleted != 2) CreateProfile(c.deleted, L"Ann");
    ASSERT_TRUE(app->gui->IsControlPressed(Player(c.deleted)));
    ASSERT_FALSE(Disabled("Delete"));
    Click("menu_changeProfile/Delete");
    Click("menu_popup/Yes");
    ASSERT_FALSE(SaveData::instance().isProfileUsed(c.deleted));
    EXPECT_EQ(app->profileSlot, c.shellSlot);
    EXPECT_EQ(StoredSlot(), c.storedSlot);

    CreateProfile(c.deleted, L"Newcomer");
    ASSERT_TRUE(SaveData::instance().isProfileUsed(c.deleted));
    Click("menu_changeProfile/Back");
    Settle(kMenuDir + "menu_mainMenu");
    ASSERT_EQ(app->gui->GetCurrentScreenPath(), kMenuDir + "menu_mainMenu");
    EXPECT_EQ(app->profileSlot, c.shellSlot);
    EXPECT_EQ(StoredSlot(), c.storedSlot);
    EXPECT_EQ(app->gui->GetControlText("menu_mainMenu/welcome").find(L"Newcomer"), std::wstring::npos);
    Click("menu_mainMenu/ChooseGame");
    Settle(kMenuDir + c.play);
    EXPECT_EQ(app->gui->GetCurrentScreenPath(), kMenuDir + c.play);
  }
}

TEST_F(ProfilesTest, OkGoesToTheTargetScreen) {
  const struct {
    int target;
    const char* screen;  // null: the profile screen stays
  } cases[] = {{0, "menu_mainMenu"}, {1, "menu_chooseGame"}, {2, "menu_game"},
               {3, "menu_levelMode"}, {4, nullptr}, {-1, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    std::filesystem::remove(SaveData::kFileName);
    Start("menu_mainMenu", c.target);
    CreateProfile(4, L"Target");
    Click(Player(5));
    Click(Player(4));  // selects again, does not go on yet
    ASSERT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);
    Click("menu_changeProfile/OK");
    EXPECT_EQ(app->profileSlot, 4);
    EXPECT_EQ(StoredSlot(), 4u);
    EXPECT_EQ(app->gui->GetCurrentScreenPath(),
              kMenuDir + (c.screen ? c.screen : "menu_changeProfile"));
  }
}

TEST_F(ProfilesTest, NoProfileIsTakenWithoutAUsedSlot) {
  Start();
  std::filesystem::remove(ConfigManager::kFileName);
  // Nothing selected, then a free slot: OK and a second click on the slot do nothing.
  Click("menu_changeProfile/OK");
  Click(Player(3));
  Click(Player(3));
  Click("menu_changeProfile/OK");
  EXPECT_EQ(app->profileSlot, -1);
  EXPECT_FALSE(std::filesystem::exists(ConfigManager::kFileName));
  EXPECT_EQ(app->gui->GetCurrentScreenPath(), kProfiles);
}

TEST_F(ProfilesTest, TwoPressedButtonsSelectTheHigherSlot) {
  Start();
  CreateProfile(1, L"Low");
  Click(Player(5));  // free: NewProfile enabled
  // Both pressed at once: the used slot 1 would enable OK, the free slot 5 wins.
  auto* low = dynamic_cast<Sub_Button*>(app->gui->FindControl(Player(1))->implementation);
  ASSERT_NE(low, nullptr);
  low->skin.SetPressed(true);
  ASSERT_TRUE(app->gui->IsControlPressed(Player(1)));
  ASSERT_TRUE(app->gui->IsControlPressed(Player(5)));
  Step();
  EXPECT_TRUE(Disabled("OK"));
  EXPECT_FALSE(Disabled("NewProfile"));
  Click("menu_changeProfile/NewProfile");
  Type(L"High");
  Click("menu_popupProfile/Next");
  EXPECT_TRUE(SaveData::instance().isProfileUsed(5));
  ProfileRecord first;
  SaveData::instance().getProfile(1, first);
  EXPECT_EQ(first.name, L"Low");
}

TEST_F(ProfilesTest, BackIsHiddenOnlyAfterTheSecondLogo) {
  const struct {
    const char* from;
    bool hidden;
  } cases[] = {{"logo2", true}, {"menu_mainMenu", false}, {"logo1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Start(c.from);
    EXPECT_EQ(app->previousScreen, kMenuDir + c.from);
    EXPECT_EQ(app->gui->FindControl("menu_changeProfile/Back")->hidden != 0, c.hidden);
  }
}

TEST_F(ProfilesTest, AfterARestartTheButtonsShowTheSavedNamesAndTheSlotIsRemembered) {
  Start();
  CreateProfile(3, L"Keeper");
  Click(Player(3));
  ASSERT_EQ(app->profileSlot, 3);
  app.reset();

  // The image holds the name at its slot.
  SaveData image;
  image.reset();
  ASSERT_TRUE(image.decodeImage(oztest::ReadBytes(SaveData::kFileName)));
  ASSERT_TRUE(image.isProfileUsed(3));
  ProfileRecord stored;
  image.getProfile(3, stored);
  EXPECT_EQ(stored.name, L"Keeper");
  EXPECT_EQ(StoredSlot(), 3u);

  Start();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(SaveData::instance().load());
  testing::internal::GetCapturedStdout();
  GoTo("menu_mainMenu");
  GoTo("menu_changeProfile");
  EXPECT_EQ(app->gui->GetControlText(Player(3)), L"Keeper");
  EXPECT_EQ(app->gui->GetControlText(Player(1)), L"Empty slot 1");
}

}  // namespace
