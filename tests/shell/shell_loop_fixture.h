// The application object and the status screens without a display: the recording device
// behind the render facade, a clock the test sets, a host whose pointer, pump and frames
// the test scripts, and screen folders written into a fresh working directory.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/render/core/crender.h"
#include "engine/render/render.h"
#include "engine/window/input.h"
#include "engine/window/screen.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/text_table.h"
#include "shell/main_loop.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace shelltest {

inline uint64_t gNowUs = 0;
inline uint64_t ReadClock() { return gNowUs; }

// The clock at the start of tick t.
inline void SetTicks(int64_t t) { gNowUs = static_cast<uint64_t>((t * 1000000 + 59) / 60); }

// Logs what the loops ask of it: 'S' a GUI step (the pointer read), 'P' a pump, 'F' a frame,
// 'C' a typed character taken. Each pump applies the next scripted button bits; each frame
// calls onFrame with its number (from 1), which by default moves the clock one tick on.
class ScriptedHost : public MainLoopHost {
 public:
  int64_t ticks60() override { return Oz3::GetTicks60(); }
  int64_t milliseconds() override { return Oz3::GetMilliseconds(); }
  void sleep(uint32_t ms) override {
    slept += ms;
    gNowUs += static_cast<uint64_t>(ms) * 1000;
  }
  int pointerX() override {
    log += 'S';
    return x;
  }
  int pointerY() override { return y; }
  int pointerButtons() override { return buttons; }
  uint32_t popTypedChar() override {
    const uint32_t code = Oz3::PopTypedChar();
    log += 'C';
    if (code) taken.push_back(code);
    return code;
  }
  void pumpEvents() override {
    log += 'P';
    if (!buttonScript.empty()) {
      buttons = buttonScript.front();
      buttonScript.pop_front();
    }
  }
  void beginFrame() override { MainLoopHost::beginFrame(); }
  void finishFrame() override {
    MainLoopHost::finishFrame();
    log += 'F';
    ++frames;
    if (onFrame)
      onFrame(frames);
    else
      SetTicks(Oz3::GetTicks60() + 1);
  }

  // GUI steps logged between frame `after` and the next one.
  int StepsAfterFrame(int after) const {
    int frame = 0, steps = 0;
    for (char c : log) {
      if (c == 'F' && ++frame > after) break;
      if (c == 'S' && frame == after) ++steps;
    }
    return steps;
  }

  int x = 0, y = 0, buttons = 0;
  std::deque<int> buttonScript;
  std::string log;
  std::vector<uint32_t> taken;
  int frames = 0;
  uint32_t slept = 0;
  std::function<void(int frame)> onFrame;
};

class ShellLoopTest : public testing::Test {
 protected:
  static constexpr const char* kMenu = "Data/data_menu/";

  ShellLoopTest() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    render.InitWithCore(&core);
    previous_ = Oz3::gRender;
    Oz3::gRender = &render;
    Oz3::SetVirtualScreenSize(1024, 768);
    gNowUs = 0;
    Oz3::SetClockCounterForTesting({&ReadClock, 1000000});
    Oz3::GetMicroseconds();  // the base: tick 0
    SetTicks(1000);
    while (Oz3::PopTypedChar() != 0) {
    }
    TextTable.clear();
  }
  ~ShellLoopTest() override {
    while (Oz3::PopTypedChar() != 0) {
    }
    TextTable.clear();
    Oz3::gRender = previous_;
    Oz3::SetVirtualScreenSize(0, 0);
  }

  // A screen of one colour with the extra groups, each {group mark-up, layer}.
  void WriteScreen(const std::string& name, uint32_t rgba = 0x204060FF,
                   const std::vector<std::pair<std::string, tools::ScreenLayer>>& groups = {}) {
    tools::ScreenWriter writer(1024, 768);
    writer.Layer(tools::FlatLayer("<background>", 0, 0, 1024, 768, rgba));
    for (const auto& [group, layer] : groups) writer.BeginGroup(group).Layer(layer).EndGroup();
    ASSERT_TRUE(writer.Write(kMenu + name));
  }

  // The settings folder with fades of the given length (no fades for 0).
  void WriteSettings(float fadeSeconds) {
    tools::ScreenWriter writer(1024, 768);
    if (fadeSeconds > 0) {
      const std::string t = std::to_string(fadeSeconds);
      writer.Layer(tools::MarkLayer("<global fadein_time=" + t + " fadeout_time=" + t +
                                        " fadein=black fadeout=black>",
                                    0, 0, 10, 10));
    }
    ASSERT_TRUE(writer.Write(std::string(kMenu) + "options"));
  }

  // The status screen with its label "text".
  void WriteStatusScreen() {
    WriteScreen("menu_saveCommunicate", 0x602020FF,
                {{"<label name=text>", tools::MarkLayer("<label>", 100, 300, 800, 40)}});
  }

  oztest::RecordingDevice device;
  CRender core{""};
  Oz3::Render render;
  oztest::TempDir dir;
  oztest::ScopedWorkingDir cwd{dir.path()};
  ScriptedHost host;

 private:
  Oz3::IRender* previous_;
};

}  // namespace shelltest
