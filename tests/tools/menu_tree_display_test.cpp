// The menu set of the demo tree on the test display, at 1024x768 and (built with
// OZ_MENU_WIDE) at 1280x720: each screen, made current in a GUI manager with the written
// settings and drawn, shows its own background colour at the point its table gives, and
// every visible control that draws a face draws something else than the background at its
// centre, moved to the middle of the wider screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/gui_manager.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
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

class StartedFacade : public oztest::DeviceObjects {
 public:
  void SetUp() override {
    DeviceObjects::SetUp();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(kWidth, kHeight);
    Oz3::SetVideoMode(kWidth, kHeight, false);
    Oz3::SetDisplayMode(kWidth, -kHeight);
    Oz3::GetRender().Init();
  }
  void TearDown() override {
    Oz3::DestroyRenderFacade();
    DeviceObjects::TearDown();
  }
};
const testing::Environment* const kFacade = testing::AddGlobalTestEnvironment(new StartedFacade);

}  // namespace

// The software OpenGL driver's threads outlive the tests; see the render display tests.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

namespace {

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
  Oz3::Render& render = Oz3::GetRender();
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
      render.BeginScreenFrame();
      render.FinishFrame(false, true, 1, false);
      render.BeginScreenFrame();
      gui->Draw();
      render.FinishFrame(false, false, 1, false);
      oztest::Finish();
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

}  // namespace
