// The menu set of the demo tree on the test display: each screen, made current in a GUI
// manager with the written settings and drawn, shows its own background colour at the
// point its table gives, so that a drawn frame tells the screens apart.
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

constexpr int kWidth = tools::kMenuWidth, kHeight = tools::kMenuHeight;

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

TEST(MenuTreeDisplay, EachScreenShowsItsBackgroundColourAtItsPoint) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteMenuTree(dir.path().string()));
  oztest::ScopedWorkingDir cwd(dir.path());
  Oz3::Render& render = Oz3::GetRender();
  for (const tools::MenuScreenColour& c : tools::MenuScreenColours()) {
    SCOPED_TRACE(c.screen);
    auto gui = std::make_unique<GuiManager>();
    // Without fades the screen is shown from its first update.
    gui->fadesEnabled = false;
    gui->LoadGlobalSettings("Data/data_menu/options");
    gui->LoadScreens("Data/data_menu/" + c.screen, true);
    ASSERT_EQ(gui->GetCurrentScreenPath(), "Data/data_menu/" + c.screen);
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
      seen = oztest::ReadBackPixel(c.x, kHeight - 1 - c.y);
      return Near(seen, c.rgb);
    }, 5000);
    EXPECT_TRUE(shown) << "at (" << c.x << ", " << c.y << ") " << Describe(seen)
                       << ", expected " << std::hex << c.rgb;
    gui.reset();
  }
}

}  // namespace
