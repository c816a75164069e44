#include "engine/render/gl/image_library.h"

#include <cstdint>
#include <cstring>

#include <IL/il.h>
#include <IL/ilu.h>

#include "engine/core/process.h"

namespace Oz3 {
namespace {
ProcessGlobal<Mutex> gImageLibraryMutex;

// Rows top first, whatever the file says, and whatever another user of the library set.
void PinOrigin() {
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
}

bool FormatHasAlpha(ILint format) {
  if (format == IL_RGBA || format == IL_BGRA || format == IL_LUMINANCE_ALPHA) return true;
  if (format == IL_COLOUR_INDEX) {
    const ILint palette = ilGetInteger(IL_PALETTE_TYPE);
    return palette == IL_PAL_RGBA32 || palette == IL_PAL_BGRA32;
  }
  return false;
}

// The image library's PNG reader spins for ever on a chunk that claims more bytes than the
// file holds, so a PNG goes to it only when every chunk length fits the bytes left.
bool PngChunksFit(const uint8_t* bytes, size_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return true;  // not a PNG
  size_t at = 8;
  while (at < size) {
    if (size - at < 12) return false;
    const uint64_t length = (uint64_t{bytes[at]} << 24) | (uint64_t{bytes[at + 1]} << 16) |
                            (uint64_t{bytes[at + 2]} << 8) | bytes[at + 3];
    if (length > size - at - 12) return false;
    at += 12 + static_cast<size_t>(length);
  }
  return true;
}
}  // namespace

Mutex& GetImageLibraryMutex() { return *gImageLibraryMutex; }
void BuildImageLibraryMutex() { gImageLibraryMutex.Build(); }
void DestroyImageLibraryMutex() { gImageLibraryMutex.Destroy(); }

void StartImageLibrary() {
  MutexLock lock(GetImageLibraryMutex());
  ilInit();
  iluInit();
  PinOrigin();
  iluImageParameter(ILU_FILTER, ILU_BILINEAR);
}

void LibraryImage::Bind() const { ilBindImage(id_); }

void LibraryImage::Refresh() {
  width_ = ilGetInteger(IL_IMAGE_WIDTH);
  height_ = ilGetInteger(IL_IMAGE_HEIGHT);
  pixels_ = ilGetData();
}

bool LibraryImage::Decode(const void* data, size_t size) {
  Release();
  if (!data || size == 0 || size > 0xFFFFFFFFu) return false;
  if (!PngChunksFit(static_cast<const uint8_t*>(data), size)) return false;
  MutexLock lock(GetImageLibraryMutex());
  ilGenImages(1, &id_);
  Bind();
  PinOrigin();
  bool ok = ilLoadL(IL_TYPE_UNKNOWN, data, static_cast<ILuint>(size)) == IL_TRUE;
  if (ok) {
    hasAlpha_ = FormatHasAlpha(ilGetInteger(IL_IMAGE_FORMAT));
    lowerLeft_ = ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT;
    ok = ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE) == IL_TRUE;
  }
  if (ok) Refresh();
  ok = ok && width_ > 0 && height_ > 0 && pixels_;
  // Damaged files can leave the library with a volume or with fewer bytes than its size
  // says; only a whole flat RGBA picture goes on to be uploaded.
  if (ok) {
    const uint64_t need = uint64_t{static_cast<uint32_t>(width_)} * static_cast<uint32_t>(height_) * 4;
    ok = ilGetInteger(IL_IMAGE_DEPTH) == 1 &&
         static_cast<uint64_t>(static_cast<uint32_t>(ilGetInteger(IL_IMAGE_SIZE_OF_DATA))) >= need;
  }
  ilBindImage(0);
  if (!ok) {
    ilDeleteImages(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
    pixels_ = nullptr;
  }
  return ok;
}

void LibraryImage::Release() {
  if (!id_) return;
  MutexLock lock(GetImageLibraryMutex());
  ilDeleteImages(1, &id_);
  id_ = 0;
  width_ = height_ = 0;
  pixels_ = nullptr;
}

bool LibraryImage::TakeAlphaFrom(LibraryImage& alpha) {
  if (!Valid() || !alpha.Valid() || alpha.width_ != width_ || alpha.height_ != height_)
    return false;
  MutexLock lock(GetImageLibraryMutex());
  alpha.Bind();
  if (ilConvertImage(IL_LUMINANCE, IL_UNSIGNED_BYTE) != IL_TRUE) return false;
  alpha.Refresh();
  Bind();
  uint8_t* colour = ilGetData();
  const uint8_t* luminance = alpha.pixels_;
  const size_t count = size_t(width_) * height_;
  for (size_t i = 0; i < count; ++i) colour[4 * i + 3] = luminance[i];
  hasAlpha_ = true;
  ilBindImage(0);
  return true;
}

bool LibraryImage::Pad(int width, int height) {
  if (!Valid() || width < width_ || height < height_) return false;
  MutexLock lock(GetImageLibraryMutex());
  Bind();
  iluImageParameter(ILU_PLACEMENT, ILU_UPPER_LEFT);
  ilClearColour(0, 0, 0, 0);
  const bool ok = iluEnlargeCanvas(width, height, 1) == IL_TRUE;
  if (ok) Refresh();
  ilBindImage(0);
  return ok && width_ == width && height_ == height;
}

bool LibraryImage::Scale(int width, int height) {
  if (!Valid() || width <= 0 || height <= 0) return false;
  MutexLock lock(GetImageLibraryMutex());
  Bind();
  iluImageParameter(ILU_FILTER, ILU_BILINEAR);
  const bool ok = iluScale(width, height, 1) == IL_TRUE;
  if (ok) Refresh();
  ilBindImage(0);
  return ok && width_ == width && height_ == height;
}

}  // namespace Oz3
