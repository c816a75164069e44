// The application object on the demo menu tree without a display: its own update steps with
// a scripted pointer at the controls' centres, the recording device and a clock the test
// moves one tick per step. The tree is written once per suite; each test's folder links to
// it, so the save image is the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/core/image.h"
#include "engine/render/gl/device.h"
#include "gui/gui_screen.h"
#include "gui/sub_button.h"
#include "shell/super_project.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/language_folder_writer.h"
#include "tools/menu_tree_writer.h"

namespace shelltest {

class DemoMenuTest : public ShellLoopTest {
 protected:
  DemoMenuTest() {
    // Room for a click at the centre of the widest button (the device loads every picture
    // at this size).
    device.loadedSize = 256;
    std::filesystem::create_directory_symlink(tree_->path() / "Data", "Data");
    for (const tools::MenuControlCentre& c : tools::MenuControlCentres())
      centres_[c.screen + "/" + c.control] = {c.x, c.y};
  }

  static void SetUpTestSuite() {
    tree_ = new oztest::TempDir;
    ASSERT_TRUE(tools::WriteMenuTree(tree_->path().string()));
    // The English texts, for screens that load the language again.
    ASSERT_TRUE(tools::WriteGameLanguage(tree_->path().string(), "en"));
  }
  static void TearDownTestSuite() {
    delete tree_;
    tree_ = nullptr;
  }

  // A fresh application object on the first screen with the popups built; the store is
  // empty.
  void StartApp() {
    app = std::make_unique<SuperProject_PC>(host);
    testing::internal::CaptureStdout();
    app->init();
    testing::internal::GetCapturedStdout();
    for (const char* popup : {"menu_popup", "menu_popupIngame", "menu_popupAfterGame",
                              "menu_popupProfile"})
      app->gui->RegisterPopupFolder(std::string(kMenu) + popup);
    app->createPopups();
  }

  void GoTo(const std::string& screen) {
    app->gui->GoToScreen(kMenu + screen, true);
    Settle(kMenu + screen);
  }

  void Step(int buttons = 0) {
    host.buttons = buttons;
    SetTicks(Oz3::GetTicks60() + 1);
    app->updateStep();
    // Fades advance with the frames drawn.
    Oz3::gRender->BeginScreenFrame();
    app->draw();
    Oz3::gRender->FinishFrame(true, true, 1, false);
  }

  // Steps until the screen is shown (fades run) and its popups with it.
  void Settle(const std::string& screen = "") {
    for (int i = 0; i < 240; ++i) {
      Step();
      GuiScreen* current = app->gui->CurrentScreen();
      if (!current || current->state != GuiScreen::kShown) continue;
      if (!screen.empty() && app->gui->GetCurrentScreenPath() != screen) continue;
      bool popupsShown = true;
      for (GuiScreen* popup : current->popups) popupsShown &= popup->state == GuiScreen::kShown;
      if (popupsShown) break;
    }
    GuiScreen* current = app->gui->CurrentScreen();
    ASSERT_NE(current, nullptr);
    MakeHittable(current);
    for (GuiScreen* popup : current->popups) MakeHittable(popup);
  }

  // Pictures of the recording device load transparent, and those never hit.
  void MakeHittable(GuiScreen* screen) {
    for (Super_Control* control : screen->controls) {
      auto* button = dynamic_cast<Sub_Button*>(control->implementation);
      if (!button) continue;
      for (SpriteRef& image : button->skin.images) {
        Oz3::Bitmap* bitmap = image.bitmap;
        if (!bitmap || !bitmap->IsReady()) continue;
        DeviceTexture* texture = bitmap->GetTextureObject()->texture;
        std::vector<uint8_t> pixels(static_cast<size_t>(texture->width) * texture->height * 4,
                                    0xFF);
        device.CreateTexture(kTextureRgba, texture->width, texture->height, pixels.data(),
                             texture->flags, texture);
        bitmap->GetTextureObject()->DropReadback();
      }
    }
  }

  // A player's click at the centre of a control of the demo tree ("menu_hs/Next"): rest,
  // press, hold, release, rest; then the screen settles.
  void Click(const std::string& control) {
    const auto found = centres_.find(control);
    ASSERT_NE(found, centres_.end()) << control;
    host.x = found->second.first;
    host.y = found->second.second;
    for (int buttons : {0, 1, 1, 0, 0}) Step(buttons);
    Settle();
  }

  bool Hidden(const std::string& control) const {
    Super_Control* found = app->gui->FindControl(control);
    EXPECT_NE(found, nullptr) << control;
    return found && found->hidden;
  }

  std::unique_ptr<SuperProject_PC> app;

 private:
  std::map<std::string, std::pair<int, int>> centres_;
  static inline oztest::TempDir* tree_ = nullptr;
};

}  // namespace shelltest
