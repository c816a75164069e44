// The options screen of the demo tree, without a display: the application object's own
// update steps with a scripted pointer at the controls' centres, the recording device and a
// clock the test moves one tick per step. Volumes apply while the sliders move, Back brings
// back the stored ones, OK writes "config.bin" and goes back where the screen was opened from;
// a new resolution is applied after the fade-out and every screen is rebuilt.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/core/image.h"
#include "engine/render/gl/device.h"
#include "engine/sound/sound.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "gui/gui_screen.h"
#include "gui/slider.h"
#include "gui/sub_button.h"
#include "options/config.h"
#include "shell/super_project.h"
#include "tests/shell/demo_menu_fixture.h"
#include "tests/shell/shell_loop_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/language_folder_writer.h"
#include "tools/menu_tree_writer.h"

namespace {

using shelltest::SetTicks;

const std::string kMenuDir = "Data/data_menu/";
const std::string kOptions = SuperProject_PC::kOptionsScreen;
constexpr const char* kSound = "menu_options/sound_vol";
constexpr const char* kMusic = "menu_options/music_vol";

class OptionsScreenTest : public shelltest::DemoMenuTest {
 protected:
  OptionsScreenTest() { options().config() = BrixelConfig(); }
  ~OptionsScreenTest() override {
    std::filesystem::remove(ConfigManager::kFileName);
    options().config() = BrixelConfig();
  }

  static ConfigManager& options() { return ConfigManager::instance(); }

  // The record stored and loaded as start-up would, then the options screen opened from
  // the main menu or from the game.
  void Start(const BrixelConfig& stored, bool fromGame) {
    options().config() = stored;
    ASSERT_TRUE(options().save(ConfigManager::kFileName));
    app = std::make_unique<SuperProject_PC>(host);
    testing::internal::CaptureStdout();
    app->init();
    testing::internal::GetCapturedStdout();
    app->optionsFromGame = fromGame ? 1 : 0;
    GoTo(fromGame ? "menu_game" : "menu_mainMenu");
    GoTo("menu_options");
  }

  static BrixelConfig Stored() {
    ConfigManager stored;
    EXPECT_TRUE(stored.load(ConfigManager::kFileName));
    return stored.config();
  }

  static BrixelConfig Record(float music, float effects, uint32_t resolution = 0) {
    BrixelConfig config;
    config.musicVolume = music;
    config.effectsVolume = effects;
    config.resolution = resolution;
    return config;
  }

  std::string Screen() const { return app->gui->GetCurrentScreenPath(); }
};

TEST_F(OptionsScreenTest, TheScreenShowsTheStoredRecord) {
  const struct {
    uint32_t resolution, fullscreen;
    const char* item;
    bool ticked;
  } cases[] = {{1, 0, "res2", false}, {0, 1, "res1", true}, {0, 7, "res1", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resolution << " " << c.fullscreen);
    BrixelConfig stored = Record(0.25f, 0.75f, c.resolution);
    stored.fullscreen = c.fullscreen;
    Start(stored, false);
    ASSERT_EQ(Screen(), kOptions);
    EXPECT_FLOAT_EQ(app->gui->GetControlValue(kMusic), 0.25f);
    EXPECT_FLOAT_EQ(app->gui->GetControlValue(kSound), 0.75f);
    EXPECT_EQ(app->gui->GetListSelection("menu_options/res_list", "res"), c.item);
    EXPECT_EQ(app->gui->IsControlPressed("menu_options/FullScreen_ch"), c.ticked);
    EXPECT_FALSE(app->gui->IsControlDisabled("menu_options/OK"));
    EXPECT_FALSE(app->gui->IsControlDisabled("menu_options/Back"));
  }
}

TEST_F(OptionsScreenTest, EveryChangedEffectsStepClicksAndTheMusicFollowsAtOnce) {
  Start(Record(0.5f, 0.5f), false);
  const int before = app->optionsClicks;
  const struct {
    float effects, music;
    int clicks;  // counted since the screen was shown
  } steps[] = {
      {0.55f, 0.5f, 1}, {0.60f, 0.5f, 2}, {0.60f, 0.5f, 2},  // held still: no click
      {0.60f, 0.2f, 2},                                      // the music alone: no click
      {0.45f, 0.9f, 3}, {0.0f, 0.0f, 4}, {0.0f, 0.0f, 4},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.effects << " " << s.music);
    app->gui->SetControlValue(kSound, s.effects);
    app->gui->SetControlValue(kMusic, s.music);
    Step();
    EXPECT_EQ(app->optionsClicks - before, s.clicks);
    EXPECT_FLOAT_EQ(Oz3::GetSfxVolume(), s.effects);
    EXPECT_FLOAT_EQ(Oz3::GetMusicVolume(), s.music);
  }
  EXPECT_EQ(Screen(), kOptions);
}

TEST_F(OptionsScreenTest, DraggingTheEffectsSliderClicksForEachValueItPasses) {
  Start(Record(0.5f, 0.5f), false);
  const int before = app->optionsClicks;
  auto* slider = dynamic_cast<Sub_Slider*>(app->gui->FindControl(kSound)->implementation);
  ASSERT_NE(slider, nullptr);
  host.x = slider->ThumbX() + 15;
  host.y = slider->ThumbY() + 15;
  Step(0);
  int changes = 0;
  float last = app->gui->GetControlValue(kSound);
  // Pressed on the thumb, then dragged to the right end in steps of 20 pixels.
  for (int x = host.x; x <= 800; x += 20) {
    host.x = x;
    Step(1);
    const float value = app->gui->GetControlValue(kSound);
    if (value != last) ++changes;
    last = value;
  }
  Step(0);
  EXPECT_FLOAT_EQ(last, 1.0f);
  EXPECT_GT(changes, 3);
  EXPECT_EQ(app->optionsClicks - before, changes);
  EXPECT_FLOAT_EQ(Oz3::GetSfxVolume(), last);
  EXPECT_FLOAT_EQ(Oz3::GetMusicVolume(), 0.5f);
}

TEST_F(OptionsScreenTest, BackRestoresTheStoredVolumesOkKeepsTheEditedOnesBothReturn) {
  // Stored 0.3 music and 0.4 effects, moved to 0.9 and 0.8; the video mode stays.
  const struct {
    const char* button;
    bool fromGame;
    const char* screen;
    float music, effects;  // in the record, playing and in "config.bin" afterwards
  } cases[] = {
      {"menu_options/Back", false, "menu_mainMenu", 0.3f, 0.4f},
      {"menu_options/Back", true, "menu_game", 0.3f, 0.4f},
      {"menu_options/OK", false, "menu_mainMenu", 0.9f, 0.8f},
      {"menu_options/OK", true, "menu_game", 0.9f, 0.8f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.button << " " << c.screen);
    Start(Record(0.3f, 0.4f), c.fromGame);
    app->gui->SetControlValue(kSound, 0.8f);
    app->gui->SetControlValue(kMusic, 0.9f);
    Step();
    ASSERT_FLOAT_EQ(Oz3::GetMusicVolume(), 0.9f);
    Click(c.button);
    EXPECT_EQ(Screen(), kMenuDir + c.screen);
    EXPECT_EQ(app->videoChangePending, 0);
    EXPECT_FLOAT_EQ(options().config().musicVolume, c.music);
    EXPECT_FLOAT_EQ(options().config().effectsVolume, c.effects);
    EXPECT_FLOAT_EQ(Oz3::GetMusicVolume(), c.music);
    EXPECT_FLOAT_EQ(Oz3::GetSfxVolume(), c.effects);
    const BrixelConfig stored = Stored();
    EXPECT_FLOAT_EQ(stored.musicVolume, c.music);
    EXPECT_FLOAT_EQ(stored.effectsVolume, c.effects);
    EXPECT_EQ(stored.resolution, 0u);
    EXPECT_EQ(stored.fullscreen, 0u);
    EXPECT_EQ(Oz3::GetVirtualScreenWidth(), 1024);
  }
}

TEST_F(OptionsScreenTest, BackWithoutAnOptionsFileRestoresTheRecordAsFound) {
  Start(Record(0.3f, 0.4f), false);
  std::filesystem::remove(ConfigManager::kFileName);
  app->gui->SetControlValue(kSound, 0.8f);
  app->gui->SetControlValue(kMusic, 0.9f);
  Step();
  Click("menu_options/Back");
  EXPECT_FLOAT_EQ(options().config().musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(options().config().effectsVolume, 0.4f);
  EXPECT_FLOAT_EQ(Oz3::GetMusicVolume(), 0.3f);
  EXPECT_FLOAT_EQ(Oz3::GetSfxVolume(), 0.4f);
}

TEST_F(OptionsScreenTest, ANewModeIsAppliedAfterTheFadeOutAndEveryScreenIsRebuilt) {
  const struct {
    bool fromGame;
    bool fullScreen;  // the box ticked
    int column;       // of the resolution list: 0 1280x720, 1 1024x768
    const char* screen;
    int width, height, mode;
  } cases[] = {
      {false, false, 0, "menu_mainMenu", 1280, 720, Oz3::kFixedWindow},
      {true, false, 0, "menu_game", 1280, 720, Oz3::kFixedWindow},
      {false, true, 1, "menu_mainMenu", 1024, 768, Oz3::kFullScreen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen << " " << c.fullScreen << " " << c.column);
    Oz3::SetVirtualScreenSize(1024, 768);
    Start(Record(1.0f, 0.6f, 0), c.fromGame);
    auto* thumbnail = new Oz3::Bitmap;
    app->thumbnailCache[3] = thumbnail;
    const GuiScreen* before = app->gui->CurrentScreen();
    app->gui->ScrollListTo("menu_options/res_list", "res", c.column, 0, false);
    app->gui->SetControlPressed("menu_options/FullScreen_ch", c.fullScreen);
    Step();
    Click("menu_options/OK");
    EXPECT_EQ(app->videoChangePending, 0);
    EXPECT_EQ(app->thumbnailCache[3], nullptr);
    EXPECT_EQ(Screen(), kMenuDir + c.screen);
    EXPECT_NE(app->gui->CurrentScreen(), before);
    // The rebuilt screens carry the language's texts again.
    EXPECT_EQ(app->gui->GetControlText("menu_options/OK"), L"Apply");
    EXPECT_EQ(Oz3::GetVirtualScreenWidth(), c.width);
    EXPECT_EQ(Oz3::GetVirtualScreenHeight(), c.height);
    EXPECT_EQ(app->gui->renderWidth, c.width);
    EXPECT_EQ(app->gui->renderHeight, c.height);
    const Oz3::DisplayMode& mode = Oz3::GetDisplayMode();
    EXPECT_EQ(mode.mode, c.mode);
    EXPECT_EQ(mode.width, c.width);
    EXPECT_EQ(mode.height, c.height);
    const BrixelConfig stored = Stored();
    EXPECT_EQ(stored.resolution, c.width == 1280 ? 1u : 0u);
    EXPECT_EQ(stored.fullscreen, c.fullScreen ? 1u : 0u);
    EXPECT_FLOAT_EQ(stored.effectsVolume, 0.6f);
  }
}

TEST_F(OptionsScreenTest, AResolutionOutsideTheListIsTakenAs1024x768) {
  // Whatever the list settles on names the mode; at 1024x768 with res1 nothing changes.
  Start(Record(1.0f, 1.0f, 7), false);
  app->gui->ScrollListTo("menu_options/res_list", "res", 1, 0, false);
  Step();
  Click("menu_options/OK");
  EXPECT_EQ(Screen(), kMenuDir + "menu_mainMenu");
  EXPECT_EQ(Stored().resolution, 0u);
  EXPECT_EQ(Oz3::GetVirtualScreenWidth(), 1024);
}

}  // namespace
