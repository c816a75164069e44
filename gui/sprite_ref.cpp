/*
 * Builds the picture and sound references of controls from layer records and manages what they
 * hold. A SpriteRef starts as a path, a blend mode and a rectangle; Load gives it a bitmap of its
 * own, the draw calls need that bitmap, and Unload or the destructor deletes it. Drawing takes
 * alpha, rotation and scale from the owner's control at the moment of the call. A SoundRef instead
 * borrows its sound from the cache between Acquire and Release.
 */
#include "gui/sprite_ref.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/render/bitmap.h"
#include "engine/sound/sound.h"
#include "gui/gui_resource_cache.h"
#include "gui/markup_tag.h"

// The bounds are tested before the cast, so the cast sees just values that fit an int; NaN would
// pass both tests and is caught first.
int ClampToInt(double value, int low, int high) {
  if (value != value) return 0;
  if (value <= low) return low;
  if (value >= high) return high;
  return static_cast<int>(value);
}

SpriteRef::~SpriteRef() { Unload(); }

// The bitmap pointer is taken out of the source, so the source's destructor finds null and does
// not delete what now belongs here.
SpriteRef::SpriteRef(SpriteRef&& other) noexcept
    : owner(other.owner),
      bitmap(std::exchange(other.bitmap, nullptr)),
      imagePath(std::move(other.imagePath)),
      blendMode(other.blendMode),
      x(other.x),
      y(other.y),
      width(other.width),
      height(other.height) {}

SpriteRef& SpriteRef::operator=(SpriteRef&& other) noexcept {
  // Without this test a self-move would unload the very bitmap it is meant to keep.
  if (this != &other) {
    Unload();
    owner = other.owner;
    bitmap = std::exchange(other.bitmap, nullptr);
    imagePath = std::move(other.imagePath);
    blendMode = other.blendMode;
    x = other.x;
    y = other.y;
    width = other.width;
    height = other.height;
  }
  return *this;
}

// Since a SpriteRef cannot be copied, this is the way to get a second reference to the same
// picture; it needs its own Load before it draws.
SpriteRef SpriteRef::Describe() const {
  SpriteRef copy(owner);
  copy.imagePath = imagePath;
  copy.blendMode = blendMode;
  copy.x = x;
  copy.y = y;
  copy.width = width;
  copy.height = height;
  return copy;
}

int SpriteRef::BlendFromText(const std::string& text) {
  if (text == "BlendMode.SCREEN") return 7;
  if (text == "BlendMode.MULTIPLY") return 3;
  return 1;
}

SpriteRef SpriteRef::FromLayer(Super_Control::Sub_Controll* owner, const LayerRecord& record,
                               const SnapFrame& frame) {
  SpriteRef ref(owner);
  ref.imagePath = record.imageFile;
  ref.blendMode = BlendFromText(record.blendMode);
  // The snap in 64 bits, and every number held as the layer list holds its own: a record
  // need not come from a layer list.
  int64_t x = record.x, y = record.y;
  if (const Super_Control* control = owner ? owner->control : nullptr) {
    // snapX 1 keeps the distance to the right edge, 2 the distance to the centre. With a design
    // width of 1024 on a screen of 1920 a layer moves by 896 or by 960 - 512 = 448. The default
    // frame is all zeros and moves nothing.
    if (control->snapX == 1)
      x += int64_t{frame.screenWidth} - frame.designWidth;
    else if (control->snapX == 2)
      x += int64_t{frame.screenWidth / 2} - frame.designWidth / 2;
    // The same for the height: 5 keeps to the bottom edge, 4 to the middle.
    if (control->snapY == 5)
      y += int64_t{frame.screenHeight} - frame.designHeight;
    else if (control->snapY == 4)
      y += int64_t{frame.screenHeight / 2} - frame.designHeight / 2;
  }
  auto held = [](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, -kScreenNumberLimit, kScreenNumberLimit));
  };
  ref.x = held(x);
  ref.y = held(y);
  ref.width = held(record.width);
  ref.height = held(record.height);
  return ref;
}

SpriteRef SpriteRef::FindInLayers(Super_Control::Sub_Controll* owner,
                                  const std::vector<LayerRecord>& records, const char* attribute,
                                  const char* value, const SnapFrame& frame) {
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.name.c_str());
    if (tag.Has(attribute, value) && record.visible != 0) return FromLayer(owner, record, frame);
  }
  // No match gives a reference without owner, path or size: Load returns false on it and Draw does
  // nothing, so callers need not test for it.
  return SpriteRef();
}

bool SpriteRef::Load() {
  if (imagePath.empty() || bitmap) return false;
  // The bitmap stays attached even when its loading fails, so a further Load returns false without
  // trying again until Unload is called. HasPixels tells whether a picture came of it.
  bitmap = new Oz3::Bitmap;
  return bitmap->Load(imagePath);
}

void SpriteRef::Unload() {
  if (!bitmap) return;
  bitmap->Unload();
  delete bitmap;
  bitmap = nullptr;
}

namespace {

struct Look {
  int alpha = 255, rotation = 0, scaleX = 4096, scaleY = 4096;
};

// A reference without an owner, or whose owner has no control yet, draws with the defaults of
// Look.
Look LookOf(const Super_Control::Sub_Controll* owner) {
  Look look;
  if (owner && owner->control) {
    look.alpha = owner->control->alpha;
    look.rotation = owner->control->rotation;
    look.scaleX = static_cast<int>(owner->control->scaleX);
    look.scaleY = static_cast<int>(owner->control->scaleY);
  }
  return look;
}

}  // namespace

// False as well when the layer or the picture has no size, which keeps the divisions by width and
// height in DrawPart and PixelAt away from zero.
bool SpriteRef::Stretched() const {
  // Not ready, a bitmap has no size, and draws nothing either way.
  const int w = bitmap ? bitmap->GetWidth() : 0, h = bitmap ? bitmap->GetHeight() : 0;
  return width > 0 && height > 0 && w > 0 && h > 0 && (w != width || h != height);
}

void SpriteRef::Draw(int atX, int atY, int sourceX, int sourceY, int drawWidth, int drawHeight) {
  if (!bitmap) return;
  const Look look = LookOf(owner);
  // A whole picture of another size than its layer is drawn at the layer's size.
  const bool whole = sourceX == 0 && sourceY == 0 && drawWidth < 0 && drawHeight < 0;
  if (whole && Stretched()) {
    bitmap->DrawStretched(atX, atY, width, height, look.alpha, look.rotation, 0xFFFFFFFFu,
                          blendMode, 2048, 2048, look.scaleX, look.scaleY);
    return;
  }
  bitmap->Draw(atX, atY, sourceX, sourceY, drawWidth, drawHeight, look.alpha, look.rotation,
               0xFFFFFFFFu, blendMode, 2048, 2048, look.scaleX, look.scaleY);
}

void SpriteRef::DrawPart(int atX, int atY, int partX, int partY, int partWidth, int partHeight) {
  if (!bitmap) return;
  // Without stretching, layer pixels and picture pixels are the same, so the part can be passed on
  // as it stands.
  if (!Stretched()) {
    Draw(atX, atY, partX, partY, partWidth, partHeight);
    return;
  }
  const Look look = LookOf(owner);
  // Picture pixels per layer pixel, used to turn the part into a source rectangle. For a picture
  // 200 wide on a layer 100 wide sx is 2, so a part at 10 and 30 wide reads the picture from 20,
  // 60 wide.
  const float sx = static_cast<float>(bitmap->GetWidth()) / static_cast<float>(width);
  const float sy = static_cast<float>(bitmap->GetHeight()) / static_cast<float>(height);
  bitmap->DrawStretched(atX, atY, partWidth, partHeight, static_cast<float>(partX) * sx,
                        static_cast<float>(partY) * sy, static_cast<float>(partWidth) * sx,
                        static_cast<float>(partHeight) * sy, look.alpha, look.rotation,
                        0xFFFFFFFFu, blendMode, 2048, 2048, look.scaleX, look.scaleY);
}

bool SpriteRef::HasPixels() const {
  return bitmap && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0;
}

uint32_t SpriteRef::PixelAt(int px, int py) const {
  if (!bitmap) return 0;
  if (!Stretched()) return bitmap->GetPixel(px, py);
  if (px < 0 || px >= width || py < 0 || py >= height) return 0;
  // The picture pixel under the layer pixel's centre, as the stretched draw samples it.
  const int64_t u = (2 * int64_t{px} + 1) * bitmap->GetWidth() / (2 * int64_t{width});
  const int64_t v = (2 * int64_t{py} + 1) * bitmap->GetHeight() / (2 * int64_t{height});
  return bitmap->GetPixel(static_cast<int>(u), static_cast<int>(v));
}

SoundRef::~SoundRef() { Release(); }

SoundRef::SoundRef(SoundRef&& other) noexcept
    : cache(other.cache),
      sound(std::exchange(other.sound, nullptr)),
      fileName(std::move(other.fileName)) {}

SoundRef& SoundRef::operator=(SoundRef&& other) noexcept {
  if (this != &other) {
    Release();
    cache = other.cache;
    sound = std::exchange(other.sound, nullptr);
    fileName = std::move(other.fileName);
  }
  return *this;
}

// Takes the first record that matches; the attribute's first value becomes the file name. Nothing
// is acquired yet, so Play stays silent until Acquire.
SoundRef SoundRef::FindInLayers(GuiResourceCache* cache, const std::vector<LayerRecord>& records,
                                const char* attribute, const char* value) {
  for (const LayerRecord& record : records) {
    MarkupTag tag;
    tag.Parse(record.name.c_str());
    if (tag.Has(attribute, value)) {
      SoundRef ref(cache);
      ref.fileName = tag.Get(attribute, 0);
      return ref;
    }
  }
  return SoundRef();
}

void SoundRef::Acquire() {
  // A second Acquire takes nothing more, so one Release balances it.
  if (sound || fileName.empty() || !cache) return;
  sound = cache->AcquireSound(fileName);
}

void SoundRef::Release() {
  if (!sound) return;
  // The cache is told by name which sound is given back, so fileName must not change while a sound
  // is held.
  if (cache) cache->ReleaseSound(fileName);
  sound = nullptr;
}

void SoundRef::Play() {
  if (sound) sound->PlaySfx(1.0f, false, 1.0f, 100);
}
