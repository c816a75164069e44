// The menu set of the demo tree on the test display, at 1024x768 and (built with
// OZ_MENU_WIDE) at 1280x720: each screen, made current in a GUI manager with the written
// settings and drawn, shows its own background colour at the point its table gives, and
// every visible control that draws a face draws something else than the background at its
// centre, moved to the middle of the wider screen; and real clicks at the centres the table
// gives follow the screens' links.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/render/render.h"
#include "engine/window/input.h"
#include "engine/window/window.h"
#include "engine/window/screen.h"
#include "gui/gui_manager.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"
#include "tools/menu_tree_writer.h"

namespace {

#ifdef OZ_MENU_WIDE
#define MENU_SUITE MenuTreeWideDisplay
constexpr int kWidth = 1280, kHeight = 720;
constexpr int kShiftX = tools::kMenuWideShiftX, kShiftY = tools::kMenuWideShiftY;
#else
#define MENU_SUITE MenuTreeDisplay
constexpr int kWidth = tools::kMenuWidth, kHeight = tools::kMenuHeight;
constexpr int kShiftX = 0, kShiftY = 0;
#endif

const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

bool Near(const oztest::Pixel& p, uint32_t rgb) {
  const int want[3] = {int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
  const int got[3] = {p.r, p.g, p.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 4) return false;
  return true;
}

std::string Describe(const oztest::Pixel& p) {
  std::ostringstream out;
  out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ")";
  return out.str();
}

oztest::Pixel At(int x, int y) { return oztest::ReadBackPixel(x, kHeight - 1 - y); }

// Where only the background shows: the table's point, or on a wide screen a point beside
// the middle the controls move to (popups move with their panel).
void ProbePoint(const tools::MenuScreenColour& c, int& x, int& y) {
  x = c.x;
  y = c.y;
  if (kWidth == tools::kMenuWidth) return;
  if (c.x < tools::kMenuWidth / 2) {
    x += kShiftX;
    y += kShiftY;
  } else {
    x = kWidth - 10;
    y = kHeight - 10;
  }
}

TEST(MENU_SUITE, EachScreenShowsItsColourAndItsControlsWhereTheTableSays) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteMenuTree(dir.path().string()));
  oztest::ScopedWorkingDir cwd(dir.path());
  const std::vector<tools::MenuControlCentre> centres = tools::MenuControlCentres();
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    SCOPED_TRACE(c.screen);
    auto gui = std::make_unique<GuiManager>();
    // Without fades the screen is shown from its first update.
    gui->fadesEnabled = false;
    gui->LoadGlobalSettings("Data/data_menu/options");
    gui->LoadScreens("Data/data_menu/" + c.screen, true);
    ASSERT_EQ(gui->GetCurrentScreenPath(), "Data/data_menu/" + c.screen);
    int px = 0, py = 0;
    ProbePoint(c, px, py);
    oztest::Pixel seen{};
    // Pictures arrive over a few frames.
    const bool shown = oztest::PumpUntil([&] {
      gui->Update(0, 0, 0);
      oztest::DrawKeptFrame([&] { gui->Draw(); });
      seen = At(px, py);
      return Near(seen, c.rgb);
    }, 5000);
    EXPECT_TRUE(shown) << "at (" << px << ", " << py << ") " << Describe(seen) << ", expected "
                       << std::hex << c.rgb;
    for (const tools::MenuControlCentre& control : centres) {
      // A label's centre may fall between its letters.
      if (control.screen != c.screen || control.hidden || control.kind == "label") continue;
      const int x = control.x + kShiftX, y = control.y + kShiftY;
      const oztest::Pixel p = At(x, y);
      EXPECT_FALSE(Near(p, c.rgb)) << control.control << " shows no face at (" << x << ", " << y
                                   << ")";
    }
    gui.reset();
  }
}

void DrawFrame(GuiManager& gui) {
  oztest::DrawKeptFrame([&] { gui.Draw(); });
}

// The tree's layer lists with every picture that is drawn at another size than its own
// replaced by one of the layer's size (the same pixels, stretched by repeating them), as the
// tree was written before its fills were small: the look the small pictures must keep.
int WriteLayerSizedPictures(const std::filesystem::path& data) {
  int replaced = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
    if (entry.path().filename() != "layers_QV.txt") continue;
    const std::filesystem::path folder = entry.path().parent_path();
    std::ifstream in(entry.path());
    std::ostringstream out;
    std::string line;
    while (std::getline(in, line)) {
      // "layer `<image>` `<name>` x y w h ..."
      const size_t open = line.find('`'), close = line.find('`', open + 1);
      if (line.rfind("layer ", 0) == 0 && close != std::string::npos) {
        const std::string image = line.substr(open + 1, close - open - 1);
        std::istringstream numbers(line.substr(line.find('`', line.find('`', close + 1) + 1) + 1));
        int x = 0, y = 0, w = 0, h = 0;
        numbers >> x >> y >> w >> h;
        const tools::Picture small = tools::ReadPicture((folder / image).string());
        if (small.width > 0 && w > 0 && h > 0 && (small.width != w || small.height != h)) {
          tools::Picture full(w, h);
          for (int row = 0; row < h; ++row)
            for (int column = 0; column < w; ++column)
              full.Set(column, row, small.Get(column * small.width / w, row * small.height / h));
          const std::string name = "full_" + std::to_string(w) + "x" + std::to_string(h) + "_" + image;
          EXPECT_TRUE(tools::WritePicture((folder / name).string(), full)) << name;
          line.replace(open + 1, image.size(), name);
          ++replaced;
        }
      }
      out << line << "\n";
    }
    in.close();
    std::ofstream(entry.path(), std::ios::trunc) << out.str();
  }
  return replaced;
}

// The whole back buffer after the screen is drawn alone on black, once its pictures show.
std::vector<uint8_t> ScreenShot(const std::string& folder, const tools::MenuScreenColour& c) {
  oztest::ScopedWorkingDir cwd(folder);
  GuiManager gui;
  gui.fadesEnabled = false;
  gui.LoadGlobalSettings("Data/data_menu/options");
  gui.LoadScreens("Data/data_menu/" + c.screen, true);
  int px = 0, py = 0;
  ProbePoint(c, px, py);
  EXPECT_TRUE(oztest::PumpUntil([&] {
    gui.Update(0, 0, 0);
    DrawFrame(gui);
    return Near(At(px, py), c.rgb);
  }, 5000)) << folder;
  DrawFrame(gui);
  return oztest::ReadBackRect(0, 0, kWidth, kHeight);
}

TEST(MENU_SUITE, SmallFillPicturesLookAsPicturesOfTheLayersSize) {
  oztest::TempDir small, full;
  ASSERT_TRUE(tools::WriteMenuTree(small.path().string()));
  ASSERT_TRUE(tools::WriteMenuTree(full.path().string()));
  // Every screen's background and every popup's panel is a fill.
  EXPECT_GE(WriteLayerSizedPictures(full.path() / "Data/data_menu"),
            static_cast<int>(tools::MenuScreenColours().size()));
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    SCOPED_TRACE(c.screen);
    const std::vector<uint8_t> a = ScreenShot(small.path().string(), c);
    const std::vector<uint8_t> b = ScreenShot(full.path().string(), c);
    ASSERT_EQ(a.size(), b.size());
    int differing = 0, first = -1;
    for (size_t i = 0; i < a.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) {
        if (first < 0) first = static_cast<int>(i / 4);
        ++differing;
      }
    EXPECT_EQ(differing, 0) << "first at (" << first % kWidth << ", " << kHeight - 1 - first / kWidth
                            << ")";
  }
}

TEST(MENU_SUITE, ClicksAtTheTableCentresFollowTheLinks) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteMenuTree(dir.path().string()));
  oztest::ScopedWorkingDir cwd(dir.path());
  GuiManager gui;
  gui.fadesEnabled = false;
  gui.LoadGlobalSettings("Data/data_menu/options");
  gui.LoadScreens("Data/data_menu/menu_mainMenu", true);
  DrawFrame(gui);
  const std::string window =
      oztest::Run("xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | head -1");
  if (window.empty()) GTEST_SKIP() << "the window system names no window of this process";
  const std::vector<tools::MenuControlCentre> centres = tools::MenuControlCentres();
  // One GUI step from the engine's input, as the main loop makes it, and a frame.
  const auto step = [&] {
    Oz3::PumpWindowMessages(false);
    Oz3::UpdateInput();
    gui.Update(float(Oz3::GetPointerX(0)), float(Oz3::GetPointerY(0)), Oz3::GetPointerButtons(0));
    DrawFrame(gui);
  };
  const struct {
    const char* screen;
    const char* button;
    const char* next;
  } walk[] = {
      {"menu_mainMenu", "Help", "menu_help"},        {"menu_help", "Credits", "menu_credits"},
      {"menu_credits", "Back", "menu_help"},         {"menu_help", "Back", "menu_mainMenu"},
      {"menu_mainMenu", "Options", "menu_options"},  {"menu_options", "Back", "menu_mainMenu"},
      {"menu_mainMenu", "HighScores", "menu_hs"},    {"menu_hs", "Back", "menu_mainMenu"},
      {"menu_mainMenu", "Profiles", "menu_changeProfile"},
      {"menu_changeProfile", "Back", "menu_mainMenu"},
      {"menu_mainMenu", "ChooseGame", "menu_chooseGame"},
      {"menu_chooseGame", "Back", "menu_mainMenu"},
      {"menu_mainMenu", "LevelMode", "menu_levelMode"},
      {"menu_levelMode", "Play", "menu_game"},
  };
  for (const auto& w : walk) {
    SCOPED_TRACE(std::string(w.screen) + "/" + w.button);
    ASSERT_EQ(gui.GetCurrentScreenPath(), std::string("Data/data_menu/") + w.screen);
    const tools::MenuControlCentre* at = nullptr;
    for (const tools::MenuControlCentre& c : centres)
      if (c.screen == w.screen && c.control == w.button) at = &c;
    ASSERT_NE(at, nullptr);
    const int x = at->x + kShiftX, y = at->y + kShiftY;
    oztest::Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " +
                std::to_string(y));
    ASSERT_TRUE(oztest::PumpUntil([&] {
      step();
      // The window's pointer reaches the virtual screen within a pixel.
      return std::abs(gui.mouseX - float(x)) <= 1 && std::abs(gui.mouseY - float(y)) <= 1;
    })) << "the pointer stays at " << gui.mouseX << ", " << gui.mouseY << ", not " << x << ", " << y;
    oztest::Run("xdotool mousedown --window " + window + " 1");
    ASSERT_TRUE(oztest::PumpUntil([&] {
      step();
      return gui.buttonState != 0;
    }));
    oztest::Run("xdotool mouseup --window " + window + " 1");
    EXPECT_TRUE(oztest::PumpUntil([&] {
      step();
      return gui.GetCurrentScreenPath() == std::string("Data/data_menu/") + w.next &&
             gui.GetCurrentScreenState() == 2;
    }, 5000)) << "still on " << gui.GetCurrentScreenPath();
  }
}

}  // namespace
