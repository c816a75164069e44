// Image and sound references of controls. A SpriteRef owns its bitmap, so it moves but never
// copies: two copies deleting one bitmap was a double free when lists of references grew.
#pragma once

#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/layers_file.h"

class GuiResourceCache;

namespace Oz3 {
class Bitmap;
class Sound;
}  // namespace Oz3

// A float truncated towards zero into [low, high]; NaN gives 0. Converting an out-of-range
// float to int is undefined, and positions come from values the shell may set freely.
int ClampToInt(double value, int low = -(1 << 30), int high = 1 << 30);

// Screen size against the design size of the screen's layer list, for snapped layers.
struct SnapFrame {
  int screenWidth = 0, screenHeight = 0;
  int designWidth = 0, designHeight = 0;
};

class SpriteRef {
 public:
  explicit SpriteRef(Super_Control::Sub_Controll* owner = nullptr) : owner(owner) {}
  ~SpriteRef();
  SpriteRef(const SpriteRef&) = delete;
  SpriteRef& operator=(const SpriteRef&) = delete;
  SpriteRef(SpriteRef&& other) noexcept;
  SpriteRef& operator=(SpriteRef&& other) noexcept;

  // The same path, rectangle and blend, without a bitmap.
  SpriteRef Describe() const;

  static SpriteRef FromLayer(Super_Control::Sub_Controll* owner, const LayerRecord& record,
                             const SnapFrame& frame = SnapFrame());
  // The first visible record whose tag has the attribute (and value, unless empty).
  static SpriteRef FindInLayers(Super_Control::Sub_Controll* owner,
                                const std::vector<LayerRecord>& records, const char* attribute,
                                const char* value, const SnapFrame& frame = SnapFrame());
  static int BlendFromText(const std::string& text);

  bool Load();
  void Unload();
  void Draw(int atX, int atY, int sourceX, int sourceY, int drawWidth, int drawHeight);
  // The part of the layer's rectangle at (partX, partY), in layer pixels, drawn at (atX,
  // atY): the matching part of what a whole draw shows, stretched picture and all.
  void DrawPart(int atX, int atY, int partX, int partY, int partWidth, int partHeight);
  // ARGB of the picture pixel a whole draw shows at (x, y) of the layer; 0 outside it.
  uint32_t PixelAt(int x, int y) const;
  // A picture came of the load: false without a bitmap, and for one whose file was missing
  // or did not decode (no size), though a loaded picture may be transparent all over.
  bool HasPixels() const;

  Super_Control::Sub_Controll* owner = nullptr;
  Oz3::Bitmap* bitmap = nullptr;  // owned
  std::string imagePath;
  int blendMode = 0;
  int x = 0, y = 0, width = 0, height = 0;

 private:
  // A picture of another size than its layer: a whole draw stretches it over the layer.
  bool Stretched() const;
};

class SoundRef {
 public:
  explicit SoundRef(GuiResourceCache* cache = nullptr) : cache(cache) {}
  ~SoundRef();
  SoundRef(const SoundRef&) = delete;
  SoundRef& operator=(const SoundRef&) = delete;
  SoundRef(SoundRef&& other) noexcept;
  SoundRef& operator=(SoundRef&& other) noexcept;

  // Visibility is not asked: hidden layers name sounds too.
  static SoundRef FindInLayers(GuiResourceCache* cache, const std::vector<LayerRecord>& records,
                               const char* attribute, const char* value);

  void Acquire();
  // Releases only a sound that is held, so the cache's count never goes below what we took.
  void Release();
  void Play();

  GuiResourceCache* cache = nullptr;
  Oz3::Sound* sound = nullptr;  // borrowed from the cache
  std::string fileName;
};
