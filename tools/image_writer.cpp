/*
 * Keeps pictures as RGBA bytes, top row first, and saves or loads them through DevIL. The library
 * works on a currently bound image, so saving and loading each hold one mutex from set-up until
 * their image is deleted. Saving picks the format from the path's extension, while a failed load
 * gives an empty picture.
 */
#include "tools/image_writer.h"

#include <IL/il.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

namespace tools {
namespace {

// The image library is one global state machine.
std::mutex& LibraryMutex() {
  static std::mutex m;
  return m;
}

// Call with the mutex held: the flag is a plain bool.
void InitLibraryOnce() {
  static bool done = false;
  if (done) return;
  ilInit();
  // Rows top first, both ways.
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
  // Without this, saving over an existing file fails.
  ilEnable(IL_FILE_OVERWRITE);
  done = true;
}

ILenum FormatFor(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  // Taking unsigned char matters: tolower is undefined for negative values other than EOF.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == ".png") return IL_PNG;
  if (ext == ".jpg" || ext == ".jpeg") return IL_JPG;
  if (ext == ".bmp") return IL_BMP;
  if (ext == ".tga") return IL_TGA;
  return IL_TYPE_UNKNOWN;
}

}  // namespace

Picture::Picture(int w, int h, uint32_t fill) : width(w), height(h), rgba(size_t(w) * h * 4) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) Set(x, y, fill);
}

void Picture::Set(int x, int y, uint32_t c) {
  // Four bytes per pixel: at width 10, pixel (3, 2) starts at (2 * 10 + 3) * 4 = 92. Coordinates
  // aren't checked, so callers must stay inside the picture.
  uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  // Red is the top byte: 0x11223344 is stored as 11, 22, 33, 44 on any machine.
  p[0] = uint8_t(c >> 24);
  p[1] = uint8_t(c >> 16);
  p[2] = uint8_t(c >> 8);
  p[3] = uint8_t(c);
}

uint32_t Picture::Get(int x, int y) const {
  const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool WritePicture(const std::string& path, const Picture& picture) {
  ILenum format = FormatFor(path);
  if (format == IL_TYPE_UNKNOWN || picture.width <= 0 || picture.height <= 0) return false;
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);

  std::lock_guard<std::mutex> lock(LibraryMutex());
  InitLibraryOnce();
  ILuint image = ilGenImage();
  ilBindImage(image);
  std::vector<uint8_t> pixels = picture.rgba;
  // The library reads width * height * 4 bytes, so rgba must hold that many.
  bool ok = ilTexImage(picture.width, picture.height, 1, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data());
  // The pixels are rows top first; without this the library takes them bottom first.
  if (ok) ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  // These two are saved without alpha.
  if (ok && (format == IL_JPG || format == IL_BMP)) ok = ilConvertImage(IL_RGB, IL_UNSIGNED_BYTE);
  if (ok) ok = ilSave(format, path.c_str());
  ilDeleteImage(image);
  return ok;
}

Picture ReadPicture(const std::string& path) {
  std::lock_guard<std::mutex> lock(LibraryMutex());
  InitLibraryOnce();
  ILuint image = ilGenImage();
  ilBindImage(image);
  Picture picture;
  if (ilLoadImage(path.c_str()) && ilConvertImage(IL_RGBA, IL_UNSIGNED_BYTE)) {
    picture.width = ilGetInteger(IL_IMAGE_WIDTH);
    picture.height = ilGetInteger(IL_IMAGE_HEIGHT);
    picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    ilCopyPixels(0, 0, 0, picture.width, picture.height, 1, IL_RGBA, IL_UNSIGNED_BYTE, picture.rgba.data());
  }
  ilDeleteImage(image);
  return picture;
}

}  // namespace tools
