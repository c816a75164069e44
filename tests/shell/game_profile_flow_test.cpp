// The program Game on the demo tree with no save image, driven by real input on the test
// display: the first start's message, the profile screen, a profile named by typing into the
// name popup, chosen with its slot and OK (the main menu then greets it, "config.bin" names
// the slot, the save image holds the name), and deleted again after the question. Each
// screen is told by a pixel of its own background colour; the screenshots stay in the build
// folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "options/config.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/menu_tree_writer.h"
#include "tools/save_image_writer.h"

namespace {

constexpr const char* kProfiles = "menu_changeProfile";
// The face of a pressed button, as the demo tree draws it.
constexpr uint32_t kPressedFace = 0xF0A030;

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

class GameProfileFlow : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.WriteTree()); }

  // The slot button's face, less its rim.
  struct Box {
    int x, y, w, h;
  };
  static Box SlotFace(int slot) {
    const tools::MenuControlCentre c = oztest::ControlCentre(kProfiles, "player" + std::to_string(slot));
    return {c.x - 190, c.y - 20, 380, 40};
  }

  // A click on a slot button, then the pointer away until the button shows pressed.
  bool ChooseSlot(int slot, const std::string& shot) {
    const Box face = SlotFace(slot);
    for (int attempt = 0; attempt < 5; ++attempt) {
      game.Click(kProfiles, "player" + std::to_string(slot));
      game.MoveAway();
      if (game.WaitForPixel(face.x + 10, face.y + 10, kPressedFace, shot, 5)) return true;
      if (game.Ended()) return false;
    }
    return false;
  }

  int SlotChanges(const oztest::Pixmap& a, const oztest::Pixmap& b, int slot) {
    const Box face = SlotFace(slot);
    return oztest::DifferingPixels(a, b, face.x, face.y, face.w, face.h);
  }

  oztest::DemoTreeGame game{"profile_flow_"};
};

TEST_F(GameProfileFlow, AFirstStartNamesAProfileChoosesItWithOkAndDeletesItAgain) {
  const std::string saveFile = game.File("Oz3_Backup_Save.dat");
  ASSERT_FALSE(std::filesystem::exists(saveFile));
  ASSERT_TRUE(game.Start()) << game.process().Stderr();

  // The first start's message, then the main menu greeting nobody, and its Profiles link.
  // A click goes to the message whenever it shows, in case it waits for a release. It may
  // show for only half a second, less than a screenshot takes on a busy machine: the first
  // start is told by the program's output and the image it wrote.
  const tools::MenuScreenColour& status = oztest::ScreenColour("menu_saveCommunicate");
  const tools::MenuScreenColour& mainMenu = oztest::ScreenColour("menu_mainMenu");
  bool sawStatus = false, sawMainMenu = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!sawMainMenu && !game.Ended() && std::chrono::steady_clock::now() < end) {
    if (const std::optional<oztest::Pixmap> shot = game.Screenshot("first_start")) {
      const uint32_t pixel = shot->At(status.x, status.y);
      if (oztest::NearColour(pixel, status.rgb)) {
        if (!sawStatus) game.Screenshot("first_start_message");
        sawStatus = true;
        game.Click("menu_saveCommunicate", "text");
      }
      sawMainMenu = oztest::NearColour(shot->At(mainMenu.x, mainMenu.y), mainMenu.rgb);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_TRUE(sawMainMenu) << game.process().Stdout();
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "first_main_menu")) << game.Hex();
  ASSERT_TRUE(game.Focus());
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Profiles", kProfiles, true, "profile_screen"))
      << game.Hex();
  EXPECT_NE(game.process().Stdout().find("FIRST START"), std::string::npos);
  {
    const std::vector<uint8_t> image = ReadBytes(saveFile);
    ASSERT_EQ(image.size(), tools::kSaveImageSize);
    for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(oztest::StoredName(image, slot), u"") << slot;
  }

  // A free slot: the click selects it and enables NewProfile, whose popup takes the name.
  ASSERT_TRUE(ChooseSlot(2, "slot2_chosen")) << game.Hex();
  const std::optional<oztest::Pixmap> chosen = game.Screenshot("slot2_chosen");
  ASSERT_TRUE(chosen.has_value());
  ASSERT_TRUE(game.ClickUntil(kProfiles, "NewProfile", "menu_popupProfile", true, "name_popup"))
      << game.Hex();
  game.Type("Zoe");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  game.Screenshot("name_typed");
  ASSERT_TRUE(game.ClickUntil("menu_popupProfile", "Next", "menu_popupProfile", false, "named"))
      << game.Hex();
  game.MoveAway();
  ASSERT_TRUE(game.WaitForScreen(kProfiles, "named")) << game.Hex();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<oztest::Pixmap> named = game.Screenshot("named");
  ASSERT_TRUE(named.has_value());
  // The slot's button now carries the name instead of the free slot's label.
  EXPECT_GT(SlotChanges(*chosen, *named, 2), 20);
  EXPECT_EQ(Narrow(oztest::StoredName(ReadBytes(saveFile), 2)), "Zoe");

  // Another slot and back selects slot 2 without going on; OK then takes it.
  ASSERT_TRUE(ChooseSlot(1, "slot1_chosen")) << game.Hex();
  ASSERT_TRUE(ChooseSlot(2, "slot2_chosen_again")) << game.Hex();
  ASSERT_TRUE(game.WaitForScreen(kProfiles, "slot2_chosen_again")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil(kProfiles, "OK", "menu_mainMenu", true, "main_menu_greeting"))
      << game.Hex();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  game.Screenshot("main_menu_greeting");
  {
    ConfigManager stored;
    ASSERT_TRUE(stored.load(game.File("config.bin")));
    EXPECT_EQ(stored.config().profileSlot, 2u);
    EXPECT_EQ(Narrow(oztest::StoredName(ReadBytes(saveFile), 2)), "Zoe");
  }

  // Back on the profile screen: the slot chosen anew, Delete, and Yes to the question.
  ASSERT_TRUE(game.ClickUntil("menu_mainMenu", "Profiles", kProfiles, true, "profiles_again"))
      << game.Hex();
  ASSERT_TRUE(ChooseSlot(1, "delete_slot1")) << game.Hex();
  ASSERT_TRUE(ChooseSlot(2, "delete_slot2")) << game.Hex();
  ASSERT_TRUE(game.ClickUntil(kProfiles, "Delete", "menu_popup", true, "delete_question"))
      << game.Hex();
  ASSERT_TRUE(game.ClickUntil("menu_popup", "Yes", "menu_popup", false, "deleted")) << game.Hex();
  game.MoveAway();
  ASSERT_TRUE(game.WaitForScreen(kProfiles, "deleted")) << game.Hex();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::optional<oztest::Pixmap> deleted = game.Screenshot("deleted");
  ASSERT_TRUE(deleted.has_value());
  // The free slot's label is back, as it stood before the profile was made.
  EXPECT_EQ(SlotChanges(*chosen, *deleted, 2), 0);
  EXPECT_EQ(oztest::StoredName(ReadBytes(saveFile), 2), u"");
}

}  // namespace
