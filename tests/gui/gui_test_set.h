// Fixtures of the screen and manager tests: a render facade that records fades and frames,
// a probe control with a push-button skin that counts its clicks, and a small set of written
// screens.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/render/irender.h"
#include "gui/button_skin.h"
#include "gui/control.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "tests/support/temp_dir.h"
#include "tools/screen_writer.h"

namespace guitest {

class FadeRender : public Oz3::IRender {
 public:
  int width = 640, height = 480;
  std::vector<float> fades;
  int frames = 0;

  void BeginFrame(Oz3::Image_low*) override {}
  void EndFrame(bool, bool, int, bool) override { ++frames; }
  void SetCamera(const Oz3::Matrix4&, const float*) override {}
  void GetViewport(int& w, int& h, float& a) override { w = width, h = height, a = 1.0f; }
  void GetTargetSize(int& w, int& h, float& a) override { GetViewport(w, h, a); }
  float GetAspect() override { return 1.0f; }
  void SetFade(float amount, int) override { fades.push_back(amount); }
  void DrawLine(const float*, const float*, const float*, const float*) override {}
};

class ScopedFadeRender {
 public:
  ScopedFadeRender() : previous_(Oz3::gRender) { Oz3::gRender = &render; }
  ~ScopedFadeRender() { Oz3::gRender = previous_; }
  FadeRender render;

 private:
  Oz3::IRender* previous_;
};

// A push button over its layer's rectangle: a click is a release after a press inside. It
// counts the clicks its update sees, as a button that opens its link would act on them.
class ProbeButton : public Super_Control::Sub_Controll {
 public:
  Sub_Controll* Create() override { return new ProbeButton; }
  void Init(const std::vector<LayerRecord>& records, const MarkupTag&) override {
    if (!records.empty()) rect = {records[0].x, records[0].y, records[0].width, records[0].height};
    records_ = records.size();
  }
  void Update() override {
    const PointerState p = manager->Pointer();
    skin.Step(p, Inside(p.x, p.y), Inside(p.prevX, p.prevY));
    ++updates;
    if (skin.IsClicked()) ++clicks;
    if (manager->acceptsText) ++textUpdates;
  }
  void LoadResources() override { ++loads; }
  void UnloadResources() override { ++unloads; }
  bool IsPressed() override { return skin.IsPressed(); }
  bool IsClicked() override { return skin.IsClicked(); }
  void CancelPress() override { skin.CancelPress(); }
  void SetPressed(bool pressed) override { skin.SetPressed(pressed); }
  void SetText(std::wstring value) override { text = value; }
  std::wstring GetText() override { return text; }
  float GetValue() override { return value; }
  void SetValue(float v) override { value = v; }
  void SetEnabled(bool enabled) override { this->enabled = enabled; }
  ControlRect GetRect() override { return rect; }

  bool Inside(float x, float y) const {
    return x > rect.x && x < rect.x + rect.width && y > rect.y && y < rect.y + rect.height;
  }

  ButtonSkin skin;
  ControlRect rect;
  size_t records_ = 0;
  int updates = 0, clicks = 0, textUpdates = 0, loads = 0, unloads = 0;
  std::wstring text;
  float value = 0;
  bool enabled = true;
};

inline ProbeButton* Probe(Super_Control* control) {
  return control ? dynamic_cast<ProbeButton*>(control->implementation) : nullptr;
}

// Registers the probe under "probe" once for the test program.
inline void RegisterProbe() {
  static ProbeButton prototype;
  RegisterControlPrototype("probe", &prototype);
}

inline tools::ScreenLayer Marker(const std::string& name, int x = 0, int y = 0, int w = 10,
                                 int h = 10) {
  tools::ScreenLayer layer;
  layer.name = name;
  layer.x = x;
  layer.y = y;
  layer.width = w;
  layer.height = h;
  layer.image.kind = tools::LayerImage::Kind::kNone;
  return layer;
}

// A probe button at (x, y), 100 by 40, in a group of its own.
inline void Button(tools::ScreenWriter& writer, const std::string& name, int x, int y,
                   const std::string& extra = "") {
  writer.BeginGroup("<probe name=" + name + extra + ">")
      .Layer(Marker("<normal>", x, y, 100, 40))
      .EndGroup();
}

inline void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace guitest
