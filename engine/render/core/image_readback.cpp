// Pixel read-back of images: five process-wide buffers, each holding the last texture
// read of one image, reused least recently used first. Only the main thread reads pixels,
// so the cache takes no lock of its own.
#include <cstring>
#include <vector>

#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"

namespace {

constexpr uint32_t kCapsReadsTexels = 128;  // the device reads single texels itself
constexpr int kEntries = 5;
constexpr int kDroppedAge = 1000;  // dropped entries are the first to be taken

struct ReadbackEntry {
  std::vector<uint32_t> pixels;  // never freed; grown when a texture needs more
  const CRender::Image* owner = nullptr;
  int width = 0;  // of the texture when it was read
  int height = 0;
  int age = 0;
};

// Never freed, so that images destroyed at exit can still drop their entries.
ReadbackEntry* Entries() {
  static ReadbackEntry* const entries = new ReadbackEntry[kEntries];
  return entries;
}

}  // namespace

void CRender::Image::DropReadback() {
  ReadbackEntry* entries = Entries();
  for (int i = 0; i < kEntries; ++i) {
    ReadbackEntry& entry = entries[i];
    if (entry.owner != this) continue;
    entry.owner = nullptr;
    entry.age = kDroppedAge;
  }
}

uint32_t CRender::Image::GetPixel(int x, int y) {
  Oz3::MutexLock lock(mutex);
  if (!device || !texture) return 0;
  // No device in this build has the bit, and its word cannot carry a texture record.
  if (device->GetCaps() & kCapsReadsTexels) return static_cast<uint32_t>(device->ReservedC(0, x, y));
  int width = 0, height = 0;
  device->GetTextureInfo(texture, &width, &height, nullptr);
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const size_t at = static_cast<size_t>(width) * y + x;

  ReadbackEntry* entries = Entries();
  ReadbackEntry* oldest = &entries[0];
  for (int i = 0; i < kEntries; ++i) {
    ++entries[i].age;
    if (entries[i].age > oldest->age) oldest = &entries[i];
  }
  for (int i = 0; i < kEntries; ++i) {
    ReadbackEntry& entry = entries[i];
    if (entry.owner != this) continue;
    if (entry.width == width && entry.height == height) {
      entry.age = 0;
      return entry.pixels[at];
    }
    // The device resized the texture in place (a target's copy): read it again here.
    oldest = &entry;
    break;
  }
  const size_t count = static_cast<size_t>(width) * height;
  if (oldest->pixels.size() < count) oldest->pixels.resize(count);
  if (!device->ReadTexture(texture, oldest->pixels.data())) {
    oldest->owner = nullptr;
    oldest->age = kDroppedAge;
    return 0;
  }
  oldest->owner = this;
  oldest->width = width;
  oldest->height = height;
  oldest->age = 0;
  return oldest->pixels[at];
}
