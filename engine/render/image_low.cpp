// Images: loading and making them, counting their references, and turning pixel
// rectangles of the frame's target into quads of the lower layer.
#include "engine/render/image_low.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>

#include "engine/core/file.h"
#include "engine/core/thread.h"
#include "engine/render/irender.h"
#include "engine/render/lower_layer.h"

namespace Oz3 {
namespace {

// The file images alive, by path. Controls load their own bitmaps of the same pictures
// (every button face of a screen, the placeholders of the map grid): they share one.
struct FileImages {
  Mutex mutex;
  std::map<std::string, Image_low*> byPath;
};
FileImages& Files() {
  static auto* const files = new FileImages;  // images may outlive exit-time destructors
  return *files;
}

Image_low* TakeSharedImage(const std::string& path) {
  FileImages& files = Files();
  MutexLock lock(files.mutex);
  auto found = files.byPath.find(path);
  if (found == files.byPath.end()) return nullptr;
  found->second->AddRef();
  return found->second;
}

// The table's key: the same file however it is named, and another one after a change of
// the working folder.
std::string FileKey(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

Image_low* Image_low::FromFile(IFile& file) {
  const std::string& path = file.GetPath();
  const std::string key = FileKey(path);
  if (Image_low* shared = TakeSharedImage(key)) return shared;
  // Loaded outside the table's lock: a load waits for the frame thread.
  auto* image = new Image_low;
  int width = 0, height = 0;
  Lower::LoadImageFile(image->texture_, path.c_str(), kFileTextureFlags, &width, &height);
  if (!Lower::ImageHasTexture(image->texture_)) {
    image->Release();
    return nullptr;
  }
  int textureWidth = 0, textureHeight = 0;
  Lower::GetImageTextureSize(image->texture_, textureWidth, textureHeight);
  image->SetSizes(width, height, textureWidth, textureHeight);
  Image_low* serving = image;
  {
    FileImages& files = Files();
    MutexLock lock(files.mutex);
    auto [it, added] = files.byPath.try_emplace(key, image);
    if (added) {
      image->sharedPath_ = key;
      return image;
    }
    // Another thread loaded the same file meanwhile: its image serves, ours goes.
    serving = it->second;
    serving->AddRef();
  }
  image->Release();
  return serving;
}

size_t Image_low::SharedFileCount() {
  FileImages& files = Files();
  MutexLock lock(files.mutex);
  return files.byPath.size();
}

Image_low* Image_low::CreateBlank(int width, int height, int, int) {
  auto* image = new Image_low;
  Lower::CreateImageTarget(image->texture_, width, height);
  image->SetSizes(width, height, width, height);
  return image;
}

Image_low::Image_low() : texture_(Lower::ConstructImage()) {}

Image_low::~Image_low() { Lower::DestroyImage(texture_); }

void Image_low::Release() {
  if (sharedPath_.empty()) {
    if (--references_ == 0) delete this;
    return;
  }
  {
    // Under the table's lock, so that no load takes a reference to an image on its way out.
    FileImages& files = Files();
    MutexLock lock(files.mutex);
    if (--references_ > 0) return;
    files.byPath.erase(sharedPath_);
  }
  delete this;
}

void Image_low::SetSizes(int imageWidth, int imageHeight, int textureWidth, int textureHeight) {
  imageWidth_ = imageWidth;
  imageHeight_ = imageHeight;
  textureWidth_ = textureWidth;
  textureHeight_ = textureHeight;
}

void Image_low::GetSize(int& width, int& height) {
  width = imageWidth_;
  height = imageHeight_;
}

void Image_low::GetImageSize(int& width, int& height) { GetSize(width, height); }

void Image_low::DrawQuad(const float corners[16], const float colours[16], int mode) {
  if (mode < 0 || mode > 7 || mode == 6) return;
  if (textureWidth_ <= 0 || textureHeight_ <= 0) return;
  const float u = static_cast<float>(imageWidth_) / static_cast<float>(textureWidth_);
  const float v = static_cast<float>(imageHeight_) / static_cast<float>(textureHeight_);
  float placed[16];
  for (int k = 0; k < 4; ++k) {
    const float* c = corners + 4 * k;
    placed[4 * k + 0] = c[0] * 0.5f + 0.5f;
    placed[4 * k + 1] = c[1] * 0.5f + 0.5f;
    placed[4 * k + 2] = c[2] * u;
    // The lower layer's textures hold their rows top first, so v is not turned round: a
    // padded picture sits in the top rows of its texture.
    placed[4 * k + 3] = c[3] * v;
  }
  Lower::DrawImageQuad(texture_, placed, colours, mode);
}

void Image_low::DrawTransformed(int mode, const float corners[12], const float colour[4]) {
  Lower::DrawImageParticle(texture_, mode, corners, colour);
}

void Image_low::Blit(int x, int y, int sourceX, int sourceY, int width, int height, int rotation,
                     uint32_t colour, int mode, int pivotX, int pivotY, int scaleX, int scaleY) {
  BlitStretched(x, y, width, height, static_cast<float>(sourceX), static_cast<float>(sourceY),
                static_cast<float>(width), static_cast<float>(height), rotation, colour, mode,
                pivotX, pivotY, scaleX, scaleY);
}

void Image_low::BlitStretched(int x, int y, int width, int height, float sourceX, float sourceY,
                              float sourceWidth, float sourceHeight, int rotation, uint32_t colour,
                              int mode, int pivotX, int pivotY, int scaleX, int scaleY) {
  if (!gRender) return;
  int targetWidth = 0, targetHeight = 0;
  float ignored;
  gRender->GetTargetSize(targetWidth, targetHeight, ignored);
  const float aspect = gRender->GetAspect();
  // Without a target size or a picture there is nothing to place the quad in.
  if (targetWidth <= 0 || targetHeight <= 0 || imageWidth_ <= 0 || imageHeight_ <= 0) return;

  const float vw = static_cast<float>(targetWidth), vh = static_cast<float>(targetHeight);
  const float iw = static_cast<float>(imageWidth_), ih = static_cast<float>(imageHeight_);
  const float x0 = (static_cast<float>(x) / vw * 2 - 1) * aspect;
  const float x1 = (static_cast<float>(x + width) / vw * 2 - 1) * aspect;
  const float y0 = static_cast<float>(y) / vh * 2 - 1;
  const float y1 = static_cast<float>(y + height) / vh * 2 - 1;
  const float s0 = sourceX / iw;
  const float s1 = (sourceX + sourceWidth) / iw;
  const float t0 = sourceY / ih;
  const float t1 = (sourceY + sourceHeight) / ih;

  float corners[16] = {x0, y0, s0, t0, x0, y1, s0, t1, x1, y1, s1, t1, x1, y0, s1, t0};
  if (rotation != 0 || scaleX != 4096 || scaleY != 4096) {
    const double angle = static_cast<double>(rotation) * std::numbers::pi / 2048.0;
    const float c = static_cast<float>(std::cos(angle));
    const float s = static_cast<float>(std::sin(angle));
    const float sx = static_cast<float>(scaleX) / 4096.0f;
    const float sy = static_cast<float>(scaleY) / 4096.0f;
    const float px = x0 + static_cast<float>(pivotX) / 4096.0f * (x1 - x0);
    const float py = y0 + static_cast<float>(pivotY) / 4096.0f * (y1 - y0);
    for (int k = 0; k < 4; ++k) {
      const float dx = corners[4 * k] - px, dy = corners[4 * k + 1] - py;
      corners[4 * k] = px + c * sx * dx - s * sy * dy;
      corners[4 * k + 1] = py + s * sx * dx + c * sy * dy;
    }
  }

  const float channel[4] = {static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                            static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                            static_cast<float>(colour & 0xFF) / 255.0f,
                            static_cast<float>(colour >> 24) / 255.0f};
  float colours[16];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 4; ++i) colours[4 * k + i] = channel[i];
  DrawQuad(corners, colours, mode);
}

uint32_t Image_low::GetPixel(int x, int y) { return Lower::GetImagePixel(texture_, x, y); }

void Image_low::GetPixelRGBA(float out[4], int x, int y) {
  const uint32_t argb = GetPixel(x, y);
  out[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(argb & 0xFF) / 255.0f;
  out[3] = static_cast<float>(argb >> 24) / 255.0f;
}

}  // namespace Oz3
