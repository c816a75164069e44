// Popup folders like the shell's four and a parent screen with a page-button pair, written
// with the screen writer and run by a GUI manager over the recording device, with helpers
// that click a control the way a player does (the GUI sees the pointer one step late).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/core/image.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/standard_controls.h"
#include "gui/sub_button.h"
#include "gui/text_table.h"
#include "tests/gui/control_test_support.h"
#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace shell_test {

// Every control name the popups use has a place of its own, so a click names one control.
struct Place {
  float x, y;
};
inline Place PlaceOf(const std::string& control) {
  static const char* const names[] = {"Content", "Heading", "Yes",     "No",      "OK",
                                      "Resume",  "Restart", "Options", "Exit",    "Next",
                                      "End",     "name_in", "Prev",    "actPage", "allPages",
                                      "prompt"};
  int i = 0;
  while (i < 16 && control != names[i]) ++i;
  return {20.0f + static_cast<float>(i % 5) * 120.0f, 140.0f + static_cast<float>(i / 5) * 60.0f};
}

enum class Kind { kButton, kLabel, kTextBox };
struct ControlSpec {
  const char* name;
  Kind kind;
};

inline void WriteControl(tools::ScreenWriter& w, const ControlSpec& c) {
  const Place p = PlaceOf(c.name);
  const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
  const std::string name = c.name;
  switch (c.kind) {
    case Kind::kButton:
      w.BeginGroup("<button name=" + name + " text=" + name + ">")
          .Layer(tools::FlatLayer("<normal>", x, y, 100, 40, 0xC02020FF))
          .Layer(tools::MarkLayer("<label>", x, y + 10, 100, 20))
          .EndGroup();
      break;
    case Kind::kLabel:
      w.BeginGroup("<label name=" + name + ">")
          .Layer(tools::MarkLayer("<label>", x, y, 100, 20))
          .EndGroup();
      break;
    case Kind::kTextBox:
      w.BeginGroup("<textbox name=" + name + " max=12>")
          .Layer(tools::FlatLayer("<normal>", x, y, 100, 30, 0x000000FF))
          .Layer(tools::MarkLayer("<area>", x, y, 100, 30))
          .Layer(tools::MarkLayer("<label>", x + 5, y + 5, 90, 20))
          .EndGroup();
      break;
  }
}

inline bool WriteScreen(const std::string& folder, const std::vector<ControlSpec>& controls) {
  tools::ScreenWriter w(640, 480);
  for (const ControlSpec& c : controls) WriteControl(w, c);
  return w.Write(folder);
}

class PopupTest : public guitest::ControlTest {
 protected:
  PopupTest() {
    RegisterStandardControls(ControlRegistry());  // as the shell does at start
    menu = dir.file("data_menu") + "/";
    using K = Kind;
    EXPECT_TRUE(WriteScreen(
        menu + "menu_popup",
        {{"Content", K::kLabel}, {"Yes", K::kButton}, {"No", K::kButton}, {"OK", K::kButton}}));
    EXPECT_TRUE(WriteScreen(menu + "menu_popupIngame", {{"Heading", K::kLabel},
                                                        {"Resume", K::kButton},
                                                        {"Restart", K::kButton},
                                                        {"Options", K::kButton},
                                                        {"Exit", K::kButton}}));
    EXPECT_TRUE(WriteScreen(menu + "menu_popupAfterGame", {{"Heading", K::kLabel},
                                                           {"Content", K::kLabel},
                                                           {"Next", K::kButton},
                                                           {"End", K::kButton},
                                                           {"OK", K::kButton}}));
    EXPECT_TRUE(WriteScreen(menu + "menu_popupProfile", {{"Heading", K::kLabel},
                                                         {"prompt", K::kLabel},
                                                         {"Next", K::kButton},
                                                         {"End", K::kButton},
                                                         {"name_in", K::kTextBox}}));
    // The parent also holds a "Yes" of its own under the popups' one, and a page-button pair.
    EXPECT_TRUE(WriteScreen(menu + "menu_main", {{"Yes", K::kButton},
                                                 {"Prev", K::kButton},
                                                 {"Next", K::kButton},
                                                 {"actPage", K::kLabel},
                                                 {"allPages", K::kLabel}}));
    for (const char* folder :
         {"menu_popup", "menu_popupIngame", "menu_popupAfterGame", "menu_popupProfile"})
      gui.RegisterPopupFolder(menu + folder);
    TextTable.clear();
  }
  ~PopupTest() override { TextTable.clear(); }

  // Loads a screen and steps until it is shown, its buttons hittable.
  void Enter(const std::string& folder) {
    gui.LoadScreens(folder, true);
    ASSERT_EQ(gui.GetCurrentScreenPath(), folder);
    for (int i = 0; i < 3; ++i) gui.Update(0, 0, 0);
    ASSERT_EQ(gui.GetCurrentScreenState(), GuiScreen::kShown);
    MakeHittable(gui.CurrentScreen());
  }

  // Pictures of the recording device load transparent, and those never hit. A popup's
  // first update may have read a picture back already (the pointer rests over it), so the
  // read-back copy is dropped too.
  void MakeHittable(GuiScreen* screen) {
    ASSERT_NE(screen, nullptr);
    for (Super_Control* control : screen->controls) {
      auto* button = dynamic_cast<Sub_Button*>(control->implementation);
      if (!button) continue;
      Opaque(button->skin);
      for (SpriteRef& image : button->skin.images)
        if (image.bitmap && image.bitmap->IsReady())
          image.bitmap->GetTextureObject()->DropReadback();
    }
  }
  // The newest popup of the current screen (a fresh instance after each open).
  GuiScreen* NewestPopup() const {
    GuiScreen* current = gui.CurrentScreen();
    return current && !current->popups.empty() ? current->popups.back() : nullptr;
  }
  size_t PopupCount() const {
    GuiScreen* current = gui.CurrentScreen();
    return current ? current->popups.size() : 0;
  }

  // Rest, press, hold, release and rest over the control's place; true when `clicked`
  // reported a click in one of those steps.
  bool Click(const std::string& control, const std::function<bool()>& clicked) {
    const Place p = PlaceOf(control);
    bool seen = false;
    for (int buttons : {0, 1, 1, 0, 0}) {
      gui.Update(p.x + 50, p.y + 20, buttons);
      seen = clicked() || seen;
    }
    return seen;
  }
  // The same, for a caller that asks after every step itself.
  void Press(const std::string& control, const std::function<void()>& afterStep) {
    const Place p = PlaceOf(control);
    for (int buttons : {0, 1, 1, 0, 0}) {
      gui.Update(p.x + 50, p.y + 20, buttons);
      afterStep();
    }
  }

  bool Hidden(const std::string& path) const {
    const Super_Control* c = gui.FindControl(path);
    EXPECT_NE(c, nullptr) << path;
    return c && c->hidden != 0;
  }

  std::string menu;
  GuiManager gui;
};

}  // namespace shell_test
