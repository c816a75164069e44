// A window on the test display with a rendering device of either OpenGL kind and the
// render core on it, for the display tests of both devices: images made from pixels, the
// values a part binds, and quads drawn as the core draws an item (parameters, effect,
// technique, then every pass), read back with a small tolerance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/core/crender.h"
#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device_gl_arb.h"
#include "engine/render/gl/device_gl_fixed.h"
#include "engine/render/core/image.h"
#include "engine/window/window.h"
#include "tests/support/gl_probe.h"

namespace oztest {

struct Rgb {
  int r, g, b;
};
inline Rgb RgbOf(Pixel p) { return {p.r, p.g, p.b}; }

inline testing::AssertionResult Near(Pixel p, Rgb expected, int tolerance, const std::string& what) {
  if (std::abs(p.r - expected.r) <= tolerance && std::abs(p.g - expected.g) <= tolerance &&
      std::abs(p.b - expected.b) <= tolerance)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << what << " is (" << int(p.r) << ", " << int(p.g) << ", "
                                     << int(p.b) << "), expected (" << expected.r << ", "
                                     << expected.g << ", " << expected.b << ")";
}

// A quad from (x0, y0) to (x1, y1) at depth z, facing +z.
struct Quad {
  float x0 = -1, y0 = -1, x1 = 1, y1 = 1, z = 0;
};

class DeviceScene {
 public:
  enum class Kind { kFixed, kArb };

  explicit DeviceScene(Kind kind, const std::string& shaderFolder = "Engine/shaders") {
    Oz3::ResetWindowLayerForTesting();
    if (kind == Kind::kArb)
      device_ = std::make_unique<Device_GL_arb>("", shaderFolder);
    else
      device_ = std::make_unique<Device_GL_fixed>("");
  }
  ~DeviceScene() {
    images_.clear();
    core_.reset();
    device_.reset();
    Oz3::ResetWindowLayerForTesting();
  }
  DeviceScene(const DeviceScene&) = delete;
  DeviceScene& operator=(const DeviceScene&) = delete;

  // A window of width x height with the core on it; the first frame clears it to black.
  bool Open(int width, int height) {
    int w = width, h = height;
    if (!device_->SetMode(1, w, h, L"") || !device_->Init(0)) return false;
    core_ = std::make_unique<CRender>("");
    CRender::SetCurrent(core_.get());
    core_->AttachDevice(device_.get());
    core_->SetTarget(nullptr, 0, 1);
    core_->RenderFrame(true, true, false);
    return true;
  }

  // An image of pixels 0xRRGGBBAA, rows top first.
  CRender::Image& Image(int width, int height, const std::vector<uint32_t>& rgba) {
    std::vector<uint8_t> bytes;
    for (uint32_t p : rgba)
      for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(p >> shift));
    images_.push_back(std::make_unique<CRender::Image>());
    EXPECT_TRUE(images_.back()->CreateTexture(kTextureRgba, width, height, bytes.data()));
    return *images_.back();
  }
  CRender::Image& Colour(uint32_t rgba) { return Image(1, 1, {rgba}); }

  void Set(const char* name, std::initializer_list<float> values) {
    const Device::Handle h = device_->GetParameterByName(name);
    ASSERT_NE(h, 0u) << name;
    device_->SetParameter(h, values.begin(), static_cast<int>(values.size()));
  }
  void Bind(const char* name, CRender::Image* image) {
    device_->SetTexture(device_->GetParameterByName(name), image ? image->texture : nullptr);
  }
  void BindAll(CRender::Image* diffuse, CRender::Image* lightmap, CRender::Image* self) {
    Bind("diffuse", diffuse);
    Bind("lightmap", lightmap);
    Bind("selfillum", self);
  }

  // The camera (clip space unless a projection is given), a white material, no fog, no
  // ambient, and light 0 white at (0, 0, lightZ).
  void Prepare(const Oz3::Matrix4* projection = nullptr, float lightZ = 1000) {
    Oz3::Matrix4 identity;
    identity.SetIdentity();
    const float view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    device_->SetProjection(projection ? *projection : identity, view);
    Set("fog", {-1, 0, 0, 0});
    Set("color", {1, 1, 1, 1});
    Set("color_diffuse", {1, 1, 1, 1});
    Set("color_ambient", {0, 0, 0, 1});
    Set("color_specular", {0, 0, 0, 1});
    Set("specular_level", {0});
    Set("specular_power", {0});
    Set("global_ambient", {0, 0, 0, 1});
    Set("WSlightpos[0]", {0, 0, lightZ});
    Set("light_ambient[0]", {0, 0, 0, 1});
    Set("light_diffuse[0]", {1, 1, 1, 1});
    Set("light_specular[0]", {0, 0, 0, 1});
    Set("decay_equation[0]", {1, 0, 0, 1e10f});
    Set("model_matrix", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
  }

  struct Part {
    bool light = true;       // light 0 on
    bool dudv = false;       // the material refracts
    bool clockwise = false;  // wound clockwise on the screen: its back shows
  };
  // Texture coordinates 0 to 1 in sets 0 and 2.
  void Draw(const char* technique, const Quad& q, const Part& part) {
    int32_t flags[Effects::kDefineCount] = {};
    flags[Effects::LightDefine(0)] = part.light;
    flags[Effects::kDudv] = part.dudv;
    const Device::Handle effect = device_->GetEffect(Effects::kDefines3D, flags, Effects::k3D);
    const Device::Handle t = device_->GetTechnique(effect, technique);
    // x, y, z, normal, uv set 0, uv set 2
    float v[4][10] = {{q.x0, q.y0, q.z, 0, 0, 1, 0, 1, 0, 1},
                      {q.x1, q.y0, q.z, 0, 0, 1, 1, 1, 1, 1},
                      {q.x1, q.y1, q.z, 0, 0, 1, 1, 0, 1, 0},
                      {q.x0, q.y1, q.z, 0, 0, 1, 0, 0, 0, 0}};
    const uint16_t ccw[6] = {0, 1, 2, 2, 3, 0}, cw[6] = {0, 3, 2, 2, 1, 0};
    for (Device::Handle pass = device_->GetPass(t); pass; pass = device_->NextPass(pass)) {
      VertexElement streams[4];
      const uint32_t layout[4][3] = {{3, 3, VertexElement::kNormal},
                                     {6, 2, VertexElement::kTexCoord},
                                     {8, 2, VertexElement::kTexCoord},
                                     {0, 3, VertexElement::kPosition}};
      for (int s = 0; s < 4; ++s) {
        streams[s].offset = reinterpret_cast<uintptr_t>(&v[0][layout[s][0]]);
        streams[s].stride = sizeof v[0];
        streams[s].count = layout[s][1];
        streams[s].semantic = layout[s][2];
      }
      streams[2].set = 2;
      device_->BeginPass(pass);
      device_->DrawFromMemory(1, part.clockwise ? cw : ccw, 16, 0, 6, streams, 4, 0, 0);
      device_->EndPass(pass);
    }
  }
  void Draw(const char* technique, const Quad& q = {}) { Draw(technique, q, Part()); }

  // Ends a frame on the window without presenting and without clearing its colour, so
  // that the back buffer can be read.
  void EndFrame() { core_->RenderFrame(false, true, false); }

  Device_GL& device() { return *device_; }
  CRender& core() { return *core_; }

 private:
  std::unique_ptr<Device_GL> device_;
  std::unique_ptr<CRender> core_;
  std::vector<std::unique_ptr<CRender::Image>> images_;
};

// Each 2D blend mode (0 to 7) of a quad of (200, 100, 50) at alpha 128 over a grey
// background, through the core on an open 64 x 64 scene, read back at the quad's centre and
// outside it. The fixed-function device multiplies twice in two passes, the multiply of
// the destination's remainder included; the ARB device in one pass.
inline void ExpectTwoDBlendModes(DeviceScene& scene, bool multiplyTwiceInTwoPasses, int tolerance) {
  static constexpr float kWhite[4] = {1, 1, 1, 1};
  CRender::Image& background = scene.Colour(0x808080FF);
  CRender::Image& source = scene.Colour(0xC8643280);
  const float s[3] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f}, d = 128 / 255.0f,
              a = 128 / 255.0f;
  auto expect = [&](int mode, int channel) -> int {
    const float src = s[channel];
    float out = d;
    switch (mode) {
      case 0: out = src; break;
      case 1: out = src * a + d * (1 - a); break;
      case 2: out = src + d; break;
      case 3: out = src * d + d * (1 - a); break;
      case 4: out = multiplyTwiceInTwoPasses ? 2 * (src * d + d * (1 - a)) : 2 * src * d; break;
      case 5: out = src + d * (1 - a); break;
      case 6: out = d; break;  // nothing drawn
      case 7: out = src * a + d; break;
    }
    return static_cast<int>(std::lround(std::min(out, 1.0f) * 255));
  };
  for (int mode = 0; mode <= 7; ++mode) {
    SCOPED_TRACE(mode);
    scene.core().SetTarget(nullptr, 0, 1);
    background.Draw2D(0, 0, 1, 1, kWhite, 0);
    source.Draw2D(0.25f, 0.25f, 0.5f, 0.5f, kWhite, mode);
    scene.EndFrame();
    EXPECT_TRUE(Near(ReadBackPixel(32, 32), {expect(mode, 0), expect(mode, 1), expect(mode, 2)},
                     tolerance, "the quad"));
    EXPECT_TRUE(Near(ReadBackPixel(4, 4), {128, 128, 128}, tolerance, "the background"));
  }
}

}  // namespace oztest
