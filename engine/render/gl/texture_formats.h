// The arithmetic of texture sizes, shared by the loaders and the render targets: power-of-
// two fitting of decoded images and the back-buffer size of a target drawn without
// frame-buffer objects. Also the name of the texture being loaded, for the loaders'
// messages. No graphics API here.
#pragma once

#include <cstdint>

namespace Oz3 {

// The smallest power of two not below size (1 for 0 or less).
uint32_t NextPowerOfTwo(uint32_t size);

// What to do with a decoded image of width x height before upload.
struct TextureFit {
  enum Action { kKeep, kPad, kScale };
  int width = 0;   // the texture's size
  int height = 0;
  Action action = kKeep;
};

// flags are the texture flags of the load. nonPowerOfTwo: the driver takes any size.
// reduce: the reduce-textures option, which only the general image path obeys.
TextureFit FitTexture(int width, int height, uint32_t flags, bool nonPowerOfTwo, bool reduce);

// The back-buffer extent a render target gets without frame-buffer objects: the smallest
// power of two not below size, unless doubling would leave the window.
int TargetExtentWithin(int size, int windowSize);

// The process-wide name the loaders print for the texture being loaded; "<unknown>" when
// no loader set one. Set by the image and scene loaders around each load.
void SetLoadingTextureName(const char* name);
void ClearLoadingTextureName();
const char* GetLoadingTextureName();

}  // namespace Oz3
