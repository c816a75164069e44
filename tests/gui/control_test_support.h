// Controls without a display: the recording device behind the render facade, a written
// font whose glyph widths are known, layer records and controls made through the registry.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/render/core/image.h"
#include "engine/render/render.h"
#include "engine/window/screen.h"
#include "gui/button_skin.h"
#include "gui/control.h"
#include "gui/control_env.h"
#include "gui/layers_file.h"
#include "gui/standard_controls.h"
#include "gui/text_style.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"

namespace guitest {

// Glyphs 10 pixels wide, the space 4, '|' 2; lines 16 pixels tall.
constexpr int kGlyphWidth = 10;
constexpr int kSpaceWidth = 4;
constexpr int kBarWidth = 2;
constexpr int kLineHeight = 16;

inline std::string FixedFontTable() {
  std::string text = std::to_string(kLineHeight) + " " + std::to_string(126 - 32 + 1) + "\n";
  int x = 0;
  for (int code = 32; code <= 126; ++code) {
    const int w = code == ' ' ? kSpaceWidth : code == '|' ? kBarWidth : kGlyphWidth;
    text += std::to_string(code) + " " + std::to_string(x) + " 0 " + std::to_string(w) + "\n";
    x += w;
  }
  return text;
}

inline LayerRecord Layer(const std::string& name, const std::string& group,
                         const std::string& image, int x, int y, int width, int height,
                         int visible = 1) {
  LayerRecord r;
  r.name = name;
  r.groupPath = group;
  r.imageFile = image;
  r.x = x;
  r.y = y;
  r.width = width;
  r.height = height;
  r.blendMode = "BlendMode.NORMAL";
  r.visible = visible;
  return r;
}

class ControlTest : public testing::Test {
 protected:
  ControlTest() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
    render.InitWithCore(&core);
    previous_ = Oz3::gRender;
    Oz3::gRender = &render;
    Oz3::SetVirtualScreenSize(1024, 768);
    device.loadedSize = 64;
    RegisterStandardControls(registry);
    env.frame = {1024, 768, 1024, 768};
    env.viewportWidth = 1024;
    env.viewportHeight = 768;
    env.screenStyles = &styles;
    env.controls = [this] {
      std::vector<Super_Control*> list;
      for (auto& c : controls) list.push_back(c.get());
      return list;
    };
    env.ticks60 = [this] { return ticks; };
    env.isKeyDown = [this](uint32_t code) { return code < 256 ? keys[code] : 0; };
    env.wasKeyDown = [this](uint32_t code) { return code < 256 ? prevKeys[code] : 0; };
  }
  ~ControlTest() override {
    controls.clear();
    styles.clear();
    Oz3::gRender = previous_;
    Oz3::SetVirtualScreenSize(0, 0);
  }

  // A picture file: the recording device makes a 64 x 64 texture of any bytes.
  std::string Picture(const std::string& name) {
    const std::string path = dir.file(name);
    tools::WriteTextFile(path, "picture " + name);
    return path;
  }

  // Every pixel of a loaded bitmap made opaque white (loaded textures start transparent,
  // and transparent pixels never hit).
  void Opaque(Oz3::Bitmap* bitmap) {
    if (!bitmap || !bitmap->IsReady()) return;
    DeviceTexture* texture = bitmap->GetTextureObject()->texture;
    std::vector<uint8_t> pixels(static_cast<size_t>(texture->width) * texture->height * 4, 0xFF);
    device.CreateTexture(kTextureRgba, texture->width, texture->height, pixels.data(),
                         texture->flags, texture);
  }
  void Opaque(ButtonSkin& skin) {
    for (SpriteRef& image : skin.images) Opaque(image.bitmap);
  }

  // The style "normal" (and any other name) in the fixed font.
  void AddStyle(const std::string& name = "normal", float spacingX = 0, float spacingY = 0) {
    if (!font) {
      tools::WriteTextFile(dir.file("font.png"), "font picture");
      tools::WriteTextFile(dir.file("font.data"), FixedFontTable());
      font = std::make_unique<Oz3::Font>();
      ASSERT_TRUE(font->Load(dir.file("font.png"), dir.file("font.data")));
      ASSERT_TRUE(font->IsReady());
    }
    TextStyle style;
    style.name = name;
    style.spacingX = spacingX;
    style.spacingY = spacingY;
    style.font = font.get();
    styles.push_back(style);
  }

  // A control made from the records through the registry, as the screen makes them, with
  // its resources loaded.
  template <class T = Super_Control::Sub_Controll>
  T* Make(const std::vector<LayerRecord>& records, bool load = true) {
    ControlEnvScope scope(env);
    controls.push_back(std::make_unique<Super_Control>());
    Super_Control* control = controls.back().get();
    control->CreateFromLayers(records, registry);
    if (load) {
      control->implementation->LoadResources();
      control->resourcesLoaded = true;
    }
    return dynamic_cast<T*>(control->implementation);
  }

  // Every top-level group of a layer list becomes a control, in file order, as a screen
  // makes them; layers outside groups (styles) are left out.
  std::vector<Super_Control*> MakeScreen(const LayersFile& file, bool load = true) {
    std::vector<Super_Control*> made;
    std::vector<LayerRecord> group;
    std::string current;
    auto flush = [&] {
      if (group.empty()) return;
      Make(group, load);
      made.push_back(controls.back().get());
      group.clear();
    };
    for (const LayerRecord& record : file.layers) {
      const std::string top = record.groupPath.substr(0, record.groupPath.find('/'));
      if (top != current) flush();
      current = top;
      if (!top.empty()) group.push_back(record);
    }
    flush();
    return made;
  }

  // One GUI step with the pointer at (x, y) and these button bits; updates the controls.
  void Step(float x, float y, int buttons, Super_Control::Sub_Controll* only = nullptr) {
    env.SetPointer(x, y, buttons);
    if (only) {
      only->Update();
    } else {
      for (auto& c : controls) c->implementation->Update();
    }
    prevKeys = keys;
    ++ticks;
  }
  // Press and release at one point, two steps; the pointer rests there first.
  void Click(float x, float y, Super_Control::Sub_Controll* only = nullptr) {
    Step(x, y, 0, only);
    Step(x, y, 1, only);
    Step(x, y, 0, only);
  }

  oztest::RecordingDevice device;
  CRender core{""};
  Oz3::Render render;
  oztest::TempDir dir;
  Super_Control::Registry registry;
  ControlEnv env;
  std::vector<TextStyle> styles;
  std::unique_ptr<Oz3::Font> font;
  std::vector<std::unique_ptr<Super_Control>> controls;
  int64_t ticks = 1000;
  std::array<int, 256> keys{};
  std::array<int, 256> prevKeys{};

 private:
  Oz3::IRender* previous_;
};

}  // namespace guitest
