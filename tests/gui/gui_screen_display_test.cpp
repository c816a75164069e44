// Screens and button skins on the test display: a written screen drawn through the GUI
// manager and read back (each layer's colour where it stands, in the normal, multiply and
// screen blends), a skin whose hit mask is a circle in a picture of no power-of-two size,
// reloading every screen with fonts shared with the global style, then switching; the
// cursor drawn where the pointer is now, also under a popup; the static loading screen on
// the window while the target screen loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "engine/window/sdl/platform.h"
#include "engine/window/window.h"
#include "gui/background.h"
#include "gui/button_skin.h"
#include "gui/gui_manager.h"
#include "gui/gui_resource_cache.h"
#include "gui/gui_screen.h"
#include "gui/sub_layer.h"
#include "gui/text_style.h"
#include "tests/support/display_support.h"
#include "tests/support/gl_probe.h"
#include "tests/support/pixmap.h"
#include "tests/support/temp_dir.h"
#include "tools/font_writer.h"
#include "tools/image_writer.h"
#include "tools/screen_writer.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
// Largest difference allowed in each colour channel: a wanted 200 accepts 194 to 206.
constexpr int kTolerance = 6;

// The window has the size of the written screens, so a layer's coordinates serve directly as pixel
// positions in the checks.
const testing::Environment* const kFacade =
    testing::AddGlobalTestEnvironment(new oztest::StartedFacade(kWidth, kHeight));

struct Rgb {
  int r, g, b;
};

// Takes y counted from the top, as layers are placed, and flips it for the read-back, which counts
// rows from the bottom: y = 20 reads row 459.
testing::AssertionResult ScreenNear(int x, int y, Rgb want) {
  const oztest::Pixel p = oztest::ReadBackPixel(x, kHeight - 1 - y);
  if (std::abs(p.r - want.r) <= kTolerance && std::abs(p.g - want.g) <= kTolerance &&
      std::abs(p.b - want.b) <= kTolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "screen (" << x << ", " << y << ") is (" << int(p.r)
                                     << ", " << int(p.g) << ", " << int(p.b) << "), expected ("
                                     << want.r << ", " << want.g << ", " << want.b << ")";
}

// Expects red, green and blue packed below a zero top byte, since red is shifted down without a
// mask: 0x00C000 splits into 0, 192, 0.
bool Near(uint32_t rgb, Rgb want) {
  return std::abs(int(rgb >> 16) - want.r) <= kTolerance &&
         std::abs(int(rgb >> 8 & 0xFF) - want.g) <= kTolerance &&
         std::abs(int(rgb & 0xFF) - want.b) <= kTolerance;
}

// The colour has red in the top byte and alpha in the lowest: 0xC86432FF is an opaque 200, 100,
// 50.
tools::ScreenLayer Flat(const std::string& name, int x, int y, int w, int h, uint32_t rgba,
                        const std::string& blend = "BlendMode.NORMAL") {
  tools::ScreenLayer layer;
  layer.name = name;
  layer.x = x;
  layer.y = y;
  layer.width = w;
  layer.height = h;
  layer.blendMode = blend;
  layer.image.kind = tools::LayerImage::Kind::kFlat;
  layer.image.colour = rgba;
  return layer;
}

// A control that runs a test's look at the window while its screen loads its resources.
class LoadProbe : public Super_Control::Sub_Controll {
 public:
  Sub_Controll* Create() override { return new LoadProbe; }
  void LoadResources() override {
    if (onLoad) onLoad();
  }
  // Static because the object whose resources are loaded comes from Create and is not the one a
  // test registers; both reach the same hook. While it is empty, loading does nothing.
  static inline std::function<void()> onLoad;
};

class GuiScreenDisplay : public testing::Test {
 protected:
  oztest::TempDir dir;

  // Frames until every control's pictures have arrived.
  static bool Ready(GuiScreen* screen) {
    // Takes a single look without waiting; PumpUntil calls it again until it holds.
    for (Super_Control* control : screen->controls) {
      auto* layer = dynamic_cast<Sub_Layer*>(control->implementation);
      // Controls that are not a Sub_Layer, or have no implementation, count as ready, so a test
      // that needs their pictures must wait for those itself.
      if (!layer) continue;
      for (SpriteRef& image : layer->images)
        if (!image.bitmap || !image.bitmap->IsReady()) return false;
    }
    return true;
  }

  // The frame the manager draws now, read back before it is presented.
  void DrawFrame(GuiManager& gui) {
    oztest::DrawKeptFrame([&] { gui.Draw(); });
  }
};

TEST_F(GuiScreenDisplay, AWrittenScreenDrawsEachLayerWhereItStands) {
  tools::ScreenWriter writer(kWidth, kHeight);
  writer.BeginGroup("<back>").Layer(Flat("bg", 0, 0, kWidth, kHeight, 0xC86432FF)).EndGroup();
  // The layer's 128, 255, 64 over the back's 200, 100, 50 multiplies to 100, 100, 12; green stays
  // as it was because 255 is the neutral factor.
  writer.BeginGroup("<mul>")
      .Layer(Flat("m", 100, 100, 100, 100, 0x80FF40FF, "BlendMode.MULTIPLY"))
      .EndGroup();
  writer.BeginGroup("<scr>")
      .Layer(Flat("s", 300, 100, 100, 100, 0x285078FF, "BlendMode.SCREEN"))
      .EndGroup();
  writer.BeginGroup("<box>").Layer(Flat("b", 100, 300, 60, 40, 0x0000FFFF)).EndGroup();
  const std::string root = dir.file("data_menu") + "/";
  ASSERT_TRUE(writer.Write(root + "main"));

  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  gui.Update(0, 0, 0);
  GuiScreen* screen = gui.CurrentScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->controls.size(), 4u);
  ASSERT_TRUE(oztest::PumpUntil([&] { return Ready(screen); }));
  DrawFrame(gui);

  const Rgb back = {200, 100, 50};
  EXPECT_TRUE(ScreenNear(20, 20, back));
  EXPECT_TRUE(ScreenNear(630, 470, back));
  EXPECT_TRUE(ScreenNear(130, 320, {0, 0, 255}));
  // The box covers x from 100 up to 160, so this point lies ten pixels past its edge and must
  // still show the back.
  EXPECT_TRUE(ScreenNear(170, 320, back));  // just right of the box
  // Multiply: the product of the two colours.
  EXPECT_TRUE(ScreenNear(150, 150, {200 * 128 / 255, 100, 50 * 64 / 255}));
  // Screen: lighter than both colours in every channel.
  const oztest::Pixel lit = oztest::ReadBackPixel(350, kHeight - 1 - 150);
  // The layer is 40, 80, 120 over 200, 100, 50, so the larger value of each channel is 200, 100,
  // 120. The tolerance is added to the pixel, which lets 194 pass for 200, and the upper side
  // stays open.
  EXPECT_GE(lit.r + kTolerance, 200);
  EXPECT_GE(lit.g + kTolerance, 100);
  EXPECT_GE(lit.b + kTolerance, 120);
  EXPECT_GT(lit.r + lit.g + lit.b, 200 + 100 + 50 + 20);
}

TEST_F(GuiScreenDisplay, ACircleMaskPressesInsideTheCircleOnly) {
  // 75 by 45: no power of two, so the texture is padded and read back through its own size.
  constexpr int kW = 75, kH = 45, kX = 200, kY = 150;
  tools::Picture mask(kW, kH, 0x00000000);
  // The centre is 37.5, 22.5, and a radius of 20 leaves 2.5 pixels free above and below, so the
  // whole circle fits in the picture. Pixels are measured from their middles, hence the added 0.5
  // in the loop.
  const float cx = kW / 2.0f, cy = kH / 2.0f, radius = 20.0f;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= radius) mask.Set(x, y, 0xFFFFFFFF);
  ASSERT_TRUE(tools::WritePicture(dir.file("area.png"), mask));
  // The visible pictures fill the whole rectangle, corners included, so only the mask can make a
  // corner miss.
  ASSERT_TRUE(tools::WritePicture(dir.file("normal.png"), tools::Picture(kW, kH, 0x808080FF)));
  ASSERT_TRUE(tools::WritePicture(dir.file("clicked.png"), tools::Picture(kW, kH, 0x404040FF)));

  const auto ref = [&](const std::string& file) {
    SpriteRef r;
    r.imagePath = dir.file(file);
    r.x = kX;
    r.y = kY;
    r.width = kW;
    r.height = kH;
    return r;
  };
  ButtonSkin skin;
  // The slots after the clicked picture stay empty; the skin has to work with just these three
  // pictures and no sounds.
  skin.Setup(0, ref("area.png"), ref("normal.png"), ref("clicked.png"), SpriteRef(), SpriteRef(),
             SpriteRef(), SpriteRef(), SoundRef(), SoundRef());
  skin.LoadResources();
  ASSERT_TRUE(oztest::PumpUntil([&] {
    return skin.images[ButtonSkin::kArea].bitmap && skin.images[ButtonSkin::kArea].bitmap->IsReady() &&
           skin.images[ButtonSkin::kNormal].bitmap->IsReady();
  }));
  // The bitmap must report the picture's own width of 75, not that of a padded texture.
  EXPECT_EQ(skin.images[ButtonSkin::kArea].bitmap->GetWidth(), kW);

  // Distances are taken from the circle's centre: 17 is within the radius of 20, while 25 is
  // outside it yet still over the picture, since 37.5 + 25 is 62.5 of 75.
  struct Case {
    const char* where;
    float x, y;
    bool presses;
  } cases[] = {
      {"centre", kX + cx, kY + cy, true},
      {"inside the rim", kX + cx + 17, kY + cy, true},
      {"top left corner", kX + 3, kY + 3, false},
      {"top right corner", kX + kW - 3, kY + 3, false},
      {"bottom left corner", kX + 3, kY + kH - 3, false},
      {"bottom right corner", kX + kW - 3, kY + kH - 3, false},
      {"beside the circle", kX + cx + 25, kY + cy, false},
      {"outside the picture", kX - 10, kY + cy, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(skin.Hit(c.x, c.y), c.presses) << c.where;
    // The position is given twice because the pointer stays still. Of the two flags the first is
    // the button now and the second the button one update earlier, so the four states follow each
    // other as one press and release.
    PointerState up{c.x, c.y, c.x, c.y, false, false};
    PointerState down{c.x, c.y, c.x, c.y, true, false};
    PointerState held{c.x, c.y, c.x, c.y, true, true};
    PointerState released{c.x, c.y, c.x, c.y, false, true};
    skin.Update(up);
    skin.Update(down);
    skin.Update(held);
    EXPECT_EQ(skin.IsPressed(), c.presses) << c.where;
    EXPECT_EQ(skin.ChosenImage(), c.presses ? ButtonSkin::kClicked : ButtonSkin::kNormal) << c.where;
    skin.Update(released);
    EXPECT_EQ(skin.IsClicked(), c.presses) << c.where;
    // A click lasts for one update only. This also leaves the skin at rest for the next case,
    // which uses the same object.
    skin.Update(up);
    EXPECT_FALSE(skin.IsClicked()) << c.where;
  }
  skin.UnloadResources();
}

TEST_F(GuiScreenDisplay, ReloadingScreensThatShareTheGlobalFontThenSwitchingKeepsTheFont) {
  const std::string root = dir.file("data_menu") + "/";
  std::filesystem::create_directories(root + "fonts");
  ASSERT_TRUE(tools::WriteFont(root + "fonts/menu.png", root + "fonts/menu.data",
                               tools::FontForm::kText));
  // The settings and all three screens use this one style, so every font request names the same
  // pair of files.
  const tools::StyleSpec normal{"normal", "fonts/menu.png", "fonts/menu.data", 0xFFFFFFFF, 0, 0, 1, 1};
  {
    tools::ScreenWriter settings(kWidth, kHeight);
    tools::ScreenLayer global;
    global.name = "<global fadein_time=0 fadeout_time=0>";
    global.image.kind = tools::LayerImage::Kind::kNone;
    settings.Layer(global).Style(normal);
    ASSERT_TRUE(settings.Write(root + "options"));
  }
  for (const char* name : {"main", "credits", "setup"}) {
    tools::ScreenWriter w(kWidth, kHeight);
    w.Style(normal).Style(normal);
    // Each screen links to all three, itself included, so loading "main" reaches the others, and
    // the count below proves that none is loaded twice.
    for (const char* link : {"main", "credits", "setup"})
      w.BeginGroup(std::string("<go link=") + link + ">")
          .Layer(Flat("x", 0, 0, 10, 10, 0xFFFFFFFF))
          .EndGroup();
    ASSERT_TRUE(w.Write(root + name));
  }

  GuiManager gui;
  gui.LoadGlobalSettings(root + "options");
  gui.LoadScreens(root + "main", true);
  ASSERT_EQ(gui.Screens().size(), 3u);
  ASSERT_EQ(gui.globalStyles.size(), 1u);
  // Kept to compare with after the reloads. Nothing waits for the font to be ready yet, so the
  // reloads may run while it is still loading.
  Oz3::Font* font = gui.globalStyles[0]->font;
  ASSERT_NE(font, nullptr);
  for (int i = 0; i < 3; ++i) gui.Update(0, 0, 0);

  // As after a change of video mode: every screen rebuilt, then a switch purges the cache.
  gui.ReloadAllScreens();
  gui.ReloadAllScreens();
  gui.GoToScreen(root + "credits", true);
  for (int i = 0; i < 3; ++i) gui.Update(0, 0, 0);
  gui.GoToScreen(root + "setup", false);
  for (int i = 0; i < 10; ++i) gui.Update(0, 0, 0);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "setup");

  // Compared before the pointer is used again: if the style had been given another font, the test
  // stops here instead of calling into the old one.
  ASSERT_EQ(gui.globalStyles[0]->font, font);
  ASSERT_EQ(gui.Cache()->Fonts().size(), 1u);
  EXPECT_EQ(gui.Cache()->Fonts()[0].font, font);
  EXPECT_GT(gui.Cache()->Fonts()[0].count, 0);
  ASSERT_TRUE(oztest::PumpUntil([&] { return font->IsReady(); }));
  EXPECT_GT(font->GetGlyphCount(), 90);
}

TEST_F(GuiScreenDisplay, TheCursorIsDrawnWhereThePointerIsNowAlsoUnderAPopup) {
  const std::string root = dir.file("data_menu") + "/";
  const Rgb back = {0, 0, 96}, white = {255, 255, 255};
  tools::ScreenWriter main(kWidth, kHeight);
  main.BeginGroup("<back>").Layer(Flat("bg", 0, 0, kWidth, kHeight, 0x000060FF)).EndGroup();
  // The centre layer sits at the top left of the 12 by 12 picture, so the cursor extends right and
  // down from the pointer, and the checks at +6 hit its middle.
  main.BeginGroup("<cursor>")
      .Layer(Flat("<normal>", 0, 0, 12, 12, 0xFFFFFFFF))
      .Layer(Flat("<center>", 0, 0, 1, 1, 0x00000000))
      .EndGroup();
  ASSERT_TRUE(main.Write(root + "main"));
  tools::ScreenWriter ask(kWidth, kHeight);
  ask.BeginGroup("<box>").Layer(Flat("b", 500, 20, 100, 40, 0x00FF00FF)).EndGroup();
  ASSERT_TRUE(ask.Write(root + "ask"));

  GuiManager gui;
  gui.RegisterPopupFolder(root + "ask");
  gui.LoadScreens(root + "main", true);
  GuiScreen* screen = gui.CurrentScreen();
  ASSERT_NE(screen, nullptr);
  gui.Update(100, 100, 0);
  Sub_Cursor* cursor = nullptr;
  for (Super_Control* control : screen->controls)
    if (auto* c = dynamic_cast<Sub_Cursor*>(control->implementation)) cursor = c;
  ASSERT_NE(cursor, nullptr);
  // Ready passes over the cursor's control, which is no Sub_Layer, so its picture is awaited
  // separately.
  ASSERT_TRUE(oztest::PumpUntil([&] {
    return Ready(screen) && cursor->normal.bitmap && cursor->normal.bitmap->IsReady();
  }));

  // Each update's pointer, drawn in the frame that follows it; then with a popup open,
  // which takes the updates from the screen that draws the cursor.
  const struct {
    const char* step;
    float x, y;
    bool popup;
  } steps[] = {{"first", 100, 100, false}, {"moved", 300, 200, false},
               {"under the popup", 420, 330, true}, {"moved under the popup", 200, 400, true}};
  float lastX = 0, lastY = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    // Runs in both popup steps with the same name and id; the second call must not add another
    // popup, as the count after the loop checks.
    if (s.popup) gui.OpenPopup("ask", "1", "");
    gui.Update(s.x, s.y, 0);
    DrawFrame(gui);
    EXPECT_TRUE(ScreenNear(int(s.x) + 6, int(s.y) + 6, white));
    // Zero marks the first step, which has no earlier position. From then on the old place must
    // show the back again, which proves the cursor moved and left no copy behind.
    if (lastX != 0) {
      EXPECT_TRUE(ScreenNear(int(lastX) + 6, int(lastY) + 6, back));
    }
    lastX = s.x;
    lastY = s.y;
  }
  ASSERT_EQ(screen->popups.size(), 1u);
  EXPECT_TRUE(ScreenNear(550, 40, {0, 255, 0}));
}

TEST_F(GuiScreenDisplay, TheStaticLoadingScreenStaysOnTheWindowWhileTheTargetLoads) {
  // Static, so the pointer given to the registration stays valid after this test returns.
  static LoadProbe probe;
  RegisterControlPrototype("loadprobe", &probe);
  const std::string root = dir.file("data_menu") + "/";
  const auto write = [&](const std::string& name, const std::string& screenTag, uint32_t rgba,
                         bool probed) {
    tools::ScreenWriter w(kWidth, kHeight);
    w.BeginGroup(screenTag).Layer(Flat("bg", 0, 0, kWidth, kHeight, rgba)).EndGroup();
    if (probed) w.BeginGroup("<loadprobe>").Layer(Flat("p", 0, 0, 1, 1, 0x00000000)).EndGroup();
    return w.Write(root + name);
  };
  // Each screen fills the window with its own colour, main red, loading green and game blue, so
  // one pixel tells which of them is showing.
  ASSERT_TRUE(write("main", "<screen loading_screen=static loading_screen_file=loading>",
                    0xC00000FF, false));
  ASSERT_TRUE(write("loading", "<screen>", 0x00C000FF, false));
  ASSERT_TRUE(write("game", "<screen loading_screen=static>", 0x0000C0FF, true));

  const uint64_t window = Oz3::Platform::GetSystemWindowId(Oz3::GetGameWindow());
  ASSERT_NE(window, 0u);
  // The window's middle while the game screen loads: the loading screen, given a moment to
  // reach the window system.
  std::optional<uint32_t> shown;
  int loads = 0;
  LoadProbe::onLoad = [&] {
    ++loads;
    // Looks up to 100 times, 10 ms apart, so for about a second, and stops at the first green.
    // Otherwise the last colour seen is kept for the failure message.
    for (int i = 0; i < 100; ++i) {
      shown = oztest::GrabPixel(window, kWidth / 2, kHeight / 2);
      if (shown && Near(*shown, {0, 192, 0})) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  };

  GuiManager gui;
  gui.LoadScreens(root + "main", true);
  ASSERT_NE(gui.StaticLoadingScreen(), nullptr);
  gui.Update(0, 0, 0);
  GuiScreen* loading = gui.StaticLoadingScreen();
  // The loading screen's picture must have arrived before the switch starts, or its green might be
  // missing for a reason this test is not about.
  ASSERT_TRUE(oztest::PumpUntil([&] { return Ready(gui.CurrentScreen()) && Ready(loading); }));
  gui.GoToScreen(root + "game", false);
  for (int i = 0; i < 200 && loads == 0; ++i) {
    gui.Update(0, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The hook refers to this test's local variables but lives on in a static, so it is cleared
  // before they go out of scope.
  LoadProbe::onLoad = nullptr;
  ASSERT_EQ(loads, 1);
  EXPECT_EQ(gui.GetCurrentScreenPath(), root + "game");
  ASSERT_TRUE(shown.has_value());
  // Judges the colour grabbed during the load; by now the game screen is current, and a fresh look
  // would say nothing about that moment.
  EXPECT_TRUE(Near(*shown, {0, 192, 0})) << std::hex << "the window showed " << *shown;
}

}  // namespace
