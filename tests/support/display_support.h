// Helpers of the tests that open windows on the test display: the process-wide objects
// the device needs, waiting on the window system, outside tools.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "engine/window/input.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"
#include "tests/support/gl_probe.h"

namespace oztest {

// The rows of the start-up table that windows and contexts use.
class DeviceObjects : public testing::Environment {
 public:
  void SetUp() override {
    Oz3::BuildWindowTitleText();
    Oz3::BuildGLContextMutex();
    Oz3::BuildImageLibraryMutex();
    Oz3::BuildWindowMap();
  }
  void TearDown() override {
    Oz3::DestroyWindowMap();
    Oz3::DestroyImageLibraryMutex();
    Oz3::DestroyGLContextMutex();
    Oz3::DestroyWindowTitleText();
  }
};

// The start-up rows the device needs, then the render facade as the game's start-up runs
// it, in a fixed-size window of the virtual screen's size. One per test binary:
//   testing::AddGlobalTestEnvironment(new oztest::StartedFacade(width, height));
class StartedFacade : public DeviceObjects {
 public:
  StartedFacade(int width, int height) : width_(width), height_(height) {}
  void SetUp() override {
    DeviceObjects::SetUp();
    Oz3::BuildRenderFacade();
    Oz3::SetVirtualScreenSize(width_, height_);
    Oz3::SetVideoMode(width_, height_, false);
    Oz3::SetDisplayMode(width_, -height_);
    Oz3::GetRender().Init();
  }
  // As at the game's exit: the facade goes, the device and its window stay to the end.
  void TearDown() override {
    Oz3::DestroyRenderFacade();
    DeviceObjects::TearDown();
  }

 private:
  int width_, height_;
};

// Polls until done or about ten seconds have passed; pumps the window messages meanwhile.
inline bool PumpUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Oz3::PumpWindowMessages(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// One frame on a cleared screen, drawn by draw and kept in the back buffer (not
// presented), finished so that it can be read back.
inline void DrawKeptFrame(const std::function<void()>& draw) {
  Oz3::Render& render = Oz3::GetRender();
  render.BeginScreenFrame();
  render.FinishFrame(false, true, 1, false);
  render.BeginScreenFrame();
  draw();
  render.FinishFrame(false, false, 1, false);
  Finish();
}

// Runs a command of the window system's tools; its standard output, without the last
// line end.
inline std::string Run(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace oztest
