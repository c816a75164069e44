// The written screen with one control of each kind on the test display: made from its
// layer list, loaded, drawn and read back at the places each control draws; then a real
// pointer click through the window system unchecks the checkbox.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/font.h"
#include "engine/render/render.h"
#include "engine/window/input.h"
#include "engine/window/screen.h"
#include "gui/control_env.h"
#include "gui/layers_file.h"
#include "gui/standard_controls.h"
#include "gui/sub_button.h"
#include "gui/text_style.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_writer_controls.h"

namespace {

// Draws the written controls screen on a real display and checks pixels, then drives the checkbox
// with pointer events sent through the window system. The fixture's Load writes the screen, waits
// for the font, and turns each top-level layer group into a control with its resources loaded.
// DrawFrame and the step loop work on that list, so Load must come first.
constexpr int kWidth = tools::ControlsScreen::kWidth, kHeight = tools::ControlsScreen::kHeight;

// Registered during static initialization, so that the facade is started before the first test;
// the test framework owns the object.
const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

// Takes y from the top, while the read-back counts rows from the bottom, so y = 0 reads row
// kHeight - 1. The colour is 0xRRGGBBAA: 0x808080FF wants 128, 128, 128, and alpha is ignored.
// Each channel may be off by 4.
testing::AssertionResult ScreenNear(int x, int y, uint32_t rgba, const std::string& what) {
  const oztest::Pixel p = oztest::ReadBackPixel(x, kHeight - 1 - y);
  const int want[3] = {int(rgba >> 24), int(rgba >> 16 & 0xFF), int(rgba >> 8 & 0xFF)};
  const int got[3] = {p.r, p.g, p.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(got[i] - want[i]) > 4)
      return testing::AssertionFailure() << what << " at (" << x << ", " << y << ") is ("
                                         << got[0] << ", " << got[1] << ", " << got[2]
                                         << "), expected (" << want[0] << ", " << want[1]
                                         << ", " << want[2] << ")";
  return testing::AssertionSuccess();
}

class ControlsDisplay : public testing::Test {
 protected:
  ControlsDisplay() {
    RegisterStandardControls(registry);
    env.frame = {kWidth, kHeight, kWidth, kHeight};
    env.viewportWidth = kWidth;
    env.viewportHeight = kHeight;
    env.screenStyles = &styles;
    // Gathered anew on each call, so controls that Load adds later are seen.
    env.controls = [this] {
      std::vector<Super_Control*> list;
      for (auto& c : controls) list.push_back(c.get());
      return list;
    };
  }
  ~ControlsDisplay() override {
    // Resources are let go while the font, styles and environment still exist, since the members
    // are destroyed after this body.
    for (auto& c : controls) c->implementation->UnloadResources();
    controls.clear();
  }

  void Load() {
    ASSERT_TRUE(tools::WriteControlsScreen(dir.file("menu/controls"), places));
    ASSERT_TRUE(font.Load(dir.file("menu/" + places.fontImage), dir.file("menu/" + places.glyphTable)));
    // The font becomes ready only while messages are pumped, so the test waits before building on
    // it.
    ASSERT_TRUE(oztest::PumpUntil([&] { return font.IsReady(); }));
    TextStyle style;
    style.name = "normal";
    style.font = &font;
    styles.push_back(style);
    LayersFile file;
    file.Load(dir.file("menu/controls"));
    // Folder-relative image files, as the screen resolves them.
    for (LayerRecord& r : file.layers)
      if (!r.imageFile.empty()) r.imageFile = dir.file("menu/controls/" + r.imageFile);
    ControlEnvScope scope(env);
    std::vector<LayerRecord> group;
    std::string current;
    // Turns the gathered run of records into one control. An empty run does nothing, which makes
    // the call at the first group harmless.
    auto flush = [&] {
      if (group.empty()) return;
      controls.push_back(std::make_unique<Super_Control>());
      controls.back()->CreateFromLayers(group, registry);
      controls.back()->implementation->LoadResources();
      group.clear();
    };
    for (const LayerRecord& record : file.layers) {
      // Cuts the path at its first slash, so nested layers join their top-level group; without a
      // slash the whole path stays.
      const std::string top = record.groupPath.substr(0, record.groupPath.find('/'));
      if (top != current) flush();
      current = top;
      if (!top.empty()) group.push_back(record);
    }
    // No change of group follows the last one, so it is flushed here.
    flush();
  }
  void DrawFrame() {
    oztest::DrawKeptFrame([&] {
      for (auto& c : controls) c->implementation->Draw();
    });
  }
  // Returns the first match, or null when no control has the name.
  Super_Control* Named(const std::string& name) {
    for (auto& c : controls)
      if (c->name == name) return c.get();
    return nullptr;
  }

  oztest::TempDir dir;
  Super_Control::Registry registry;
  ControlEnv env;
  std::vector<TextStyle> styles;
  Oz3::Font font;
  tools::ControlsScreen places;
  std::vector<std::unique_ptr<Super_Control>> controls;
};

TEST_F(ControlsDisplay, EachControlDrawsWhereItsLayersStand) {
  ASSERT_NO_FATAL_FAILURE(Load());
  ASSERT_EQ(controls.size(), 13u);
  env.SetPointer(500, 400, 0);
  env.SetPointer(500, 400, 0);
  DrawFrame();
  for (const auto& probe : places.probes)
    EXPECT_TRUE(ScreenNear(probe.x, probe.y, probe.rgba, probe.what));
  EXPECT_TRUE(ScreenNear(505, 405, 0xFFFFFFFF, "cursor"));
  // The title's glyphs lie somewhere on its centred line.
  int lit = 0;
  // Exact glyph places are not known here, so a single bright pixel among 100 columns is enough.
  for (int x = 100; x < 200; ++x) lit += oztest::ReadBackPixel(x, kHeight - 1 - 20).r > 128;
  EXPECT_GT(lit, 0);
}

TEST_F(ControlsDisplay, ARealClickUnchecksTheCheckbox) {
  ASSERT_NO_FATAL_FAILURE(Load());
  DrawFrame();
  const std::string window = oztest::Run("xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | head -1");
  if (window.empty()) GTEST_SKIP() << "the window system names no window of this process";
  auto* box = dynamic_cast<Sub_Button*>(Named("sound")->implementation);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->IsPressed());
  // One GUI step from the engine's input, as the manager makes its pointer memory.
  auto step = [&] {
    // The order matters: messages feed the input, the input feeds the pointer, and the controls
    // read the pointer last.
    Oz3::PumpWindowMessages(false);
    Oz3::UpdateInput();
    env.SetPointer(float(Oz3::GetPointerX(0)), float(Oz3::GetPointerY(0)), Oz3::GetPointerButtons(0));
    for (auto& c : controls) c->implementation->Update();
  };
  oztest::Run("xdotool mousemove --window " + window + " 160 80");
  // The events arrive some time after the command returns. Each stage therefore steps until its
  // effect is seen, so the press cannot overtake the move and the controls get a step with the
  // button down before the release.
  ASSERT_TRUE(oztest::PumpUntil([&] {
    step();
    return env.pointer.x == 160 && env.pointer.y == 80;
  }));
  oztest::Run("xdotool mousedown --window " + window + " 1");
  ASSERT_TRUE(oztest::PumpUntil([&] {
    step();
    return env.pointer.down;
  }));
  oztest::Run("xdotool mouseup --window " + window + " 1");
  ASSERT_TRUE(oztest::PumpUntil([&] {
    step();
    return !env.pointer.down;
  }));
  EXPECT_FALSE(box->IsPressed());
  DrawFrame();
  EXPECT_TRUE(ScreenNear(145, 65, 0x808080FF, "unchecked checkbox"));  // beside the cursor
}

}  // namespace
