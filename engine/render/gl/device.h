// The rendering device: the one way the render core and the image and model layers reach
// the graphics API. The operations keep a fixed order, in groups: window and frame (0-7),
// render targets (8-13), textures (14-21), buffers and drawing (22-32), effects (33-43),
// queries and threads (44-49). Handles are 32-bit integers, 0 for none. This header has
// no graphics API in it, so that a test device can implement it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/matrix.h"
#include "engine/render/gl/vertex_element.h"

// A vertex or index buffer of the device: an OpenGL buffer object or aligned memory.
class DataBuffer;

// A texture of the device, owned by whoever made it and freed with DestroyTexture.
struct DeviceTexture {
  // Flag bits given at creation.
  static constexpr uint32_t kNoMipmaps = 1;       // linear filtering, edges clamped
  static constexpr uint32_t kScaleToPow2 = 2;
  static constexpr uint32_t kPadToPow2 = 4;

  uint32_t flags = 0;
  uint32_t glName = 0;        // 0 for a depth render buffer
  uint32_t renderBuffer = 0;  // depth render buffers only
  // Rows stored bottom first, OpenGL's own order: DDS images and what a render target
  // drew. Texture reads turn them round; samplers take v as 1 - v.
  uint8_t flipped = 0;
  // Every texel of a loaded picture has alpha 1: a normal blend of it changes nothing.
  uint8_t opaque = 0;
  // Every texel of a loaded picture is `texel` (RGBA bytes): any sample gives that colour.
  uint8_t uniform = 0;
  uint8_t texel[4] = {};
  int32_t width = 0;
  int32_t height = 0;
  int32_t kind = 1;           // 1 two-dimensional, -1 cube map (its sizes are -1 too)
  int32_t targetState = 1;    // without frame-buffer objects: attached, drawn, copied
};

// Texture formats of CreateTexture.
enum DeviceTextureFormat : int {
  kTextureRgb = 1,
  kTextureRgba = 2,
  kTextureBgr = 3,
  kTextureBgra = 4,
  kTextureRgbaAlt = 0x100,
  kTextureDepth = 0x81,
  kTextureDepthBuffer = 0x82,
};

// A render target: up to four colour textures and a depth texture sharing a viewport.
// The window's own target has a zero key and no colour textures.
struct RenderTarget {
  struct Key {
    uint16_t width = 0, height = 0;
    uint16_t attachments = 0;  // 1, 2, 4, 8 colour textures 0 to 3; 16 a depth texture
    uint16_t zero = 0;
  } key;
  DeviceTexture* colour[4] = {};
  DeviceTexture* depth = nullptr;
  int32_t viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
};

class Device {
 public:
  using Handle = uint32_t;

  // ---- Window and frame -------------------------------------------------------------
  // mode 0 full screen, 1 fixed-size window, 2 sizeable window. width and height come
  // back as the sizes used. False when no window or context could be made.
  virtual bool SetMode(int mode, int& width, int& height, const std::wstring& title) = 0;
  virtual bool IsModeAvailable(int mode, int width, int height) = 0;
  // The word is ignored. False when the device cannot run here.
  virtual bool Init(int ignored) = 0;
  // Clears colour to (red, green, blue, 1) and/or depth; then serves posted tasks.
  virtual void Clear(float red, float green, float blue, bool clearColour, bool clearDepth) = 0;
  virtual void Present() = 0;
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  // The window's client width / height.
  virtual float GetAspect() = 0;
  // A row-major 4x4 projection and a row-major 3x4 view.
  virtual void SetProjection(const Oz3::Matrix4& projection, const float view[12]) = 0;

  // ---- Render targets ---------------------------------------------------------------
  // Null for the window.
  virtual void SetRenderTarget(RenderTarget* target) = 0;
  virtual void GetRenderTargetSize(RenderTarget* target, int& width, int& height) = 0;
  // colour holds four textures or nulls; null when the target cannot be made.
  virtual RenderTarget* CreateRenderTarget(int, int, DeviceTexture* const[4], DeviceTexture*) {
    return nullptr;
  }
  // Colour texture 0 to 3, or the depth texture for 10; null otherwise.
  virtual DeviceTexture* GetRenderTargetTexture(RenderTarget*, int) { return nullptr; }
  // Frees the target and destroys its colour and depth textures with it.
  virtual void DestroyRenderTarget(RenderTarget*) {}
  virtual int ReservedA(int, int, int, int, int, int, int) = 0;

  // ---- Textures ---------------------------------------------------------------------
  // pixels may be null; reuse, when given, keeps its texture name. Null for an unknown
  // format.
  virtual DeviceTexture* CreateTexture(int format, int width, int height, const void* pixels,
                                       uint32_t flags, DeviceTexture* reuse) = 0;
  virtual int ReservedB(int, int, int, int, int) = 0;
  // An image file in memory: DDS, the "jpga" pair or any format the image library reads.
  // The block may be changed (the "jpga" offset's bit 30 is cleared). width and height
  // (either may be null) get the image's own size. Null when it cannot be read.
  virtual DeviceTexture* LoadTexture(void* data, uint32_t size, uint32_t flags, int* width,
                                     int* height) = 0;
  // Outputs may be null; all 0 for a null texture.
  virtual void GetTextureInfo(DeviceTexture* texture, int* width, int* height, int* kind) = 0;
  virtual void DestroyTexture(DeviceTexture* texture) = 0;
  // Level 0 as RGBA bytes, first row at the top. False when there is nothing to read.
  virtual bool ReadTexture(DeviceTexture* texture, void* pixels) = 0;
  virtual int ReservedC(int, int, int) { return 0; }
  // rectangle (may be null) gets 0, width / texture width, height / texture height, 0.
  virtual void CopyScreenToTexture(DeviceTexture*, int, int, int, int, int, float*) {}

  // ---- Buffers and drawing ----------------------------------------------------------
  virtual DataBuffer* CreateVertexBuffer(uint32_t size, bool dynamic) = 0;
  virtual DataBuffer* CreateIndexBuffer(uint32_t size, bool dynamic) = 0;
  // mode 0 reads, 1 reads and writes, 2 writes after discarding. Null on failure.
  virtual void* LockVertexBuffer(DataBuffer* buffer, int mode) = 0;
  virtual void UnlockVertexBuffer(DataBuffer* buffer) = 0;
  virtual void DestroyVertexBuffer(DataBuffer* buffer) = 0;
  virtual void* LockIndexBuffer(DataBuffer* buffer, int mode) = 0;
  virtual void UnlockIndexBuffer(DataBuffer* buffer) = 0;
  virtual void DestroyIndexBuffer(DataBuffer* buffer) = 0;
  // Indexed triangles from client memory; the streams' position entry may be moved to
  // the end of the array.
  virtual void DrawFromMemory(int primitive, const void* indices, int indexBits, int unused,
                              int indexCount, VertexElement* streams, int streamCount,
                              int unused2, int unused3) = 0;
  // Indexed triangles with the indices in a buffer.
  virtual void DrawBuffers(int primitive, DataBuffer* indices, int indexBits, int unused,
                           int indexCount, VertexElement* streams, int streamCount,
                           int unused2, int unused3) = 0;
  // lineCount lines of two vertices of 7 floats each: x, y, z, r, g, b, a.
  virtual void DrawLines(const float* vertices, int lineCount) = 0;
  // The pixels of the current target whose centres lie in the rectangle (x0, y0, x1, y1 in
  // normalised device units, -1 to 1) set to the colour (RGBA, 0 to 1), as a draw without
  // blending sets them. False, with nothing done, when the device has no such fill.
  virtual bool FillRect(const float[4], const float[4]) { return false; }

  // ---- Effects ----------------------------------------------------------------------
  // defines: null-terminated names; flags: one word per name, non-zero when defined.
  virtual Handle GetEffect(const char* const* defines, const int32_t* flags,
                           const char* name) = 0;
  virtual Handle GetTechnique(Handle effect, const char* name) = 0;
  virtual void ReservedD(int) = 0;
  virtual Handle GetPass(Handle technique) = 0;
  virtual Handle NextPass(Handle pass) = 0;
  virtual void BeginPass(Handle pass) = 0;
  virtual void EndPass(Handle pass) = 0;
  virtual Handle GetParameterByName(const char* name) = 0;
  // count floats (1, 3, 4, 12 or 16); a 0 handle does nothing.
  virtual void SetParameter(Handle parameter, const float* values, int count) = 0;
  // The bone-matrix upload: ("bones", palette, 12, bone count).
  virtual void ReservedE(const char* name, const float* palette, int stride, int count) = 0;
  // Null, or a texture without a name, clears the parameter.
  virtual void SetTexture(Handle parameter, DeviceTexture* texture) = 0;

  // ---- Queries and threads ----------------------------------------------------------
  virtual void GetDescription(std::string& text) = 0;
  virtual uint32_t GetCaps() = 0;
  virtual ~Device() = default;
  // kind 1 (triangle list) only: widens count indices from first to 32 bits into out
  // (when given) and returns count / 3; 0 for other kinds, and 0 with nothing read when
  // first + count reach past the buffer.
  virtual int GetIndices(int kind, DataBuffer* indices, int indexBits, int first, int count,
                         uint32_t* out);
  // A context of the calling thread's own, sharing the device's objects.
  virtual void AttachThread() {}
  virtual void DetachThread() {}
};
