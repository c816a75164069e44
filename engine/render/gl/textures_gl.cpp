// Device_GL's textures: empty, depth and render-target textures, loading from image files
// in memory (DDS, the "jpga" pair, anything the image library decodes) with power-of-two
// fitting, reading back, and the uploader tasks that run on the OpenGL thread.
#include <GL/glew.h>
#include <GL/glu.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/render/gl/dds_reader.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/jpga.h"
#include "engine/render/gl/texture_formats.h"

namespace {

constexpr int kLogLevel = 4;

// How a texture is stored by the driver (internal) and how the bytes handed over are laid out
// (pixels).
struct UploadFormat {
  GLint internal;
  GLenum pixels;
};

// The formats of CreateTexture; the depth formats are handled apart.
bool FindFormat(int format, UploadFormat& out) {
  switch (format) {
    case kTextureRgb: out = {GL_RGB8, GL_RGB}; return true;
    case kTextureRgba: out = {GL_RGBA8, GL_RGBA}; return true;
    case kTextureBgr: out = {GL_RGB8, GL_BGR}; return true;
    case kTextureBgra: out = {GL_RGBA8, GL_BGRA}; return true;
    case kTextureRgbaAlt: out = {GL_RGBA8, GL_RGBA}; return true;
    case kTextureDepth: out = {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT}; return true;
    // An unknown format leaves out untouched, so callers must test the result. The depth buffer
    // format also ends here, which is why CreateTexture deals with it before asking.
    default: return false;
  }
}

UploadFormat DdsUploadFormat(Oz3::DdsFormat format) {
  using F = Oz3::DdsFormat;
  switch (format) {
    case F::kBgr: return {GL_RGB8, GL_BGR};
    case F::kRgb: return {GL_RGB8, GL_RGB};
    case F::kBgra: return {GL_RGBA8, GL_BGRA};
    // The source has four bytes a pixel, but the storage has no alpha: the filler byte is dropped
    // and the texture samples as opaque.
    case F::kBgrx: return {GL_RGB8, GL_BGRA};
    case F::kRgba: return {GL_RGBA8, GL_RGBA};
    case F::kRgbx: return {GL_RGB8, GL_RGBA};
    case F::kLuminance: return {GL_LUMINANCE8, GL_LUMINANCE};
    // Compressed blocks go through glCompressedTexImage2DARB, which takes no pixel layout, so the
    // second field is unused.
    case F::kDxt1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0};
    case F::kDxt3: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0};
    case F::kDxt5: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0};
  }
  return {GL_RGBA8, GL_RGBA};
}

// v & (v - 1) clears the lowest set bit, so only a power of two leaves 0: 64 & 63 is 0, while 96 &
// 95 is 64.
bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Keeps the current unit's binding of a target across an upload or a read.
class KeepBinding {
 public:
  explicit KeepBinding(GLenum target)
      : target_(target),
        query_(target == GL_TEXTURE_CUBE_MAP_ARB ? GL_TEXTURE_BINDING_CUBE_MAP_ARB
                                                  : GL_TEXTURE_BINDING_2D) {
    glGetIntegerv(query_, &name_);
    // The pixel-store settings are pushed so that the alignment set below ends with this object.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    // Rows are tightly packed. At the default alignment of 4, a row of five RGB pixels would be
    // read as 16 bytes instead of 15 and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  // Restores the binding on whichever unit is active now, so the active unit must not change while
  // the object lives. Objects must also end in reverse order of their making, as the attribute
  // stack requires.
  ~KeepBinding() {
    glPopClientAttrib();
    glBindTexture(target_, static_cast<GLuint>(name_));
  }

 private:
  GLenum target_;
  GLenum query_;
  GLint name_ = 0;
};

// Level 0 alone, or a whole chain. GLU builds the chain of power-of-two images; it would
// rescale other sizes, so those have the driver build theirs and keep their own size.
void UploadLevels(const UploadFormat& format, GLenum type, int width, int height,
                  const void* pixels, bool mipmaps) {
  // With null pixels this reserves storage whose content is undefined.
  if (!mipmaps) {
    glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0, format.pixels, type, pixels);
    return;
  }
  // An empty texture with mipmaps needs every level allocated, or it would be incomplete under a
  // mipmap filter. For 8 x 2 the levels are 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
  if (!pixels) {
    for (int level = 0;; ++level) {
      glTexImage2D(GL_TEXTURE_2D, level, format.internal, width, height, 0, format.pixels, type,
                   nullptr);
      if (width == 1 && height == 1) break;
      width = width > 1 ? width / 2 : 1;
      height = height > 1 ? height / 2 : 1;
    }
    return;
  }
  // Without the driver's own generation, GLU takes the other sizes too and rescales them.
  if ((IsPowerOfTwo(width) && IsPowerOfTwo(height)) || !GLEW_SGIS_generate_mipmap) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, format.internal, width, height, format.pixels, type, pixels);
    return;
  }
  // This must come before the upload, because the driver builds the chain at the moment level 0 is
  // specified.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  glTexImage2D(GL_TEXTURE_2D, 0, format.internal, width, height, 0, format.pixels, type, pixels);
}

// Uploads one level of one face; target is the 2D target or a single cube face. The caller must
// have bound the texture and hold a KeepBinding, since uncompressed rows are read at its alignment
// of 1.
void UploadDdsSurface(GLenum target, int level, const Oz3::DdsImage& image,
                      const Oz3::DdsSurface& surface) {
  const UploadFormat format = DdsUploadFormat(image.format);
  // The surfaces share one block of pixels, and each surface knows its offset in it.
  const uint8_t* data = image.pixels.data() + surface.offset;
  if (Oz3::IsCompressed(image.format)) {
    glCompressedTexImage2DARB(target, level, static_cast<GLenum>(format.internal),
                              static_cast<GLsizei>(surface.width),
                              static_cast<GLsizei>(surface.height), 0,
                              static_cast<GLsizei>(surface.size), data);
  } else {
    glTexImage2D(target, level, format.internal, static_cast<GLsizei>(surface.width),
                 static_cast<GLsizei>(surface.height), 0, format.pixels, GL_UNSIGNED_BYTE, data);
  }
}

// RGBA bytes whose alpha bytes are all 255.
bool AllOpaque(const uint8_t* rgba, size_t pixels) {
  uint8_t all = 255;
  // The bitwise AND stays 255 only while every alpha is 255; a single 254 clears a bit for good.
  for (size_t i = 0; i < pixels; ++i) all &= rgba[4 * i + 3];
  return all == 255;
}

// Pixels of `step` bytes all equal to the first pixel's.
bool AllOneColour(const uint8_t* bytes, size_t pixels, size_t step = 4) {
  for (size_t i = 1; i < pixels; ++i)
    if (std::memcmp(bytes + step * i, bytes, step) != 0) return false;
  // With no pixels there is no colour to speak of, so the answer is false.
  return pixels > 0;
}

// The facts a draw may rely on, from the pixels a texture is filled with: none without
// pixels (undefined content) or for depth.
void DescribePixels(int format, int width, int height, const void* pixels, DeviceTexture& record) {
  // Cleared first, because a reused record still carries the facts of its former content and the
  // early return below must not keep them.
  record.opaque = 0;
  record.uniform = 0;
  std::memset(record.texel, 0, 4);
  const bool bgr = format == kTextureBgr || format == kTextureBgra;
  const int step = format == kTextureRgb || format == kTextureBgr ? 3 : 4;
  if (!pixels || format == kTextureDepth) return;
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  const size_t count = size_t(width) * size_t(height);
  // Three-byte formats have no alpha and so count as opaque without a look at the pixels.
  const bool opaque = step == 3 || AllOpaque(bytes, count);
  const bool uniform = AllOneColour(bytes, count, size_t(step));
  record.opaque = opaque ? 1 : 0;
  if (!uniform) return;
  record.uniform = 1;
  // The texel is kept in RGBA order whatever the source order, so red and blue change places for
  // the BGR formats.
  record.texel[0] = bytes[bgr ? 2 : 0];
  record.texel[1] = bytes[1];
  record.texel[2] = bytes[bgr ? 0 : 2];
  record.texel[3] = step == 4 ? bytes[3] : 255;
}

int MillisecondsSince(uint64_t start) {
  return static_cast<int>((Oz3::GetMicroseconds() - start) / 1000);
}

}  // namespace

// ---- Uploader tasks ---------------------------------------------------------------------

class Device_GL::IL_uploader : public Device_GL::task {
 public:
  // The task keeps references to LoadTexture's image and record, so it must have finished before
  // LoadTexture returns. It fills in only the OpenGL name; LoadTexture sets the size and kind.
  IL_uploader(Device_GL& device, Oz3::LibraryImage& image, DeviceTexture& record, float anisotropy)
      : device_(device), image_(image), record_(record), anisotropy_(anisotropy) {}
  void Run() override {
    // Needed because the pixels belong to the image library. LoadTexture gives up its own lock
    // before it runs the task; holding it across RunTask would block a task that runs on another
    // thread.
    Oz3::MutexLock lock(Oz3::GetImageLibraryMutex());
    KeepBinding keep(GL_TEXTURE_2D);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The library's pixels are RGBA in either case; without real alpha the texture stores only
    // RGB.
    const UploadFormat format = {image_.HasAlpha() ? GL_RGBA8 : GL_RGB8, GL_RGBA};
    UploadLevels(format, GL_UNSIGNED_BYTE, image_.Width(), image_.Height(), image_.Pixels(),
                 !(record_.flags & DeviceTexture::kNoMipmaps));
    record_.glName = name;
    // SetTextureFilter binds the texture again and leaves it bound; keep puts the former binding
    // back afterwards.
    device_.SetTextureFilter(name, record_.flags, anisotropy_);
  }

 private:
  Device_GL& device_;
  Oz3::LibraryImage& image_;
  DeviceTexture& record_;
  float anisotropy_;
};

class Device_GL::DDS_uploader : public Device_GL::task {
 public:
  // Like IL_uploader, this works on references to LoadTexture's locals. Unlike it, Run also writes
  // the record's width, height and kind, since they depend on whether the file is a cube map.
  DDS_uploader(Device_GL& device, const Oz3::DdsImage& image, DeviceTexture& record, float anisotropy)
      : device_(device), image_(image), record_(record), anisotropy_(anisotropy) {}
  void Run() override {
    GLuint name = 0;
    glGenTextures(1, &name);
    record_.glName = name;
    if (image_.cubeMap) {
      KeepBinding keep(GL_TEXTURE_CUBE_MAP_ARB);
      glBindTexture(GL_TEXTURE_CUBE_MAP_ARB, name);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_CUBE_MAP_ARB, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
      // The faces are turned upside down like every DDS surface, so +Y and -Y change
      // places to keep the cube the right way up.
      static constexpr int kGLFace[6] = {0, 1, 3, 2, 4, 5};
      // Face 2 of the file, +Y, goes to the third target after positive X, which is OpenGL's
      // negative Y, and face 3 goes to positive Y.
      for (int face = 0; face < 6; ++face) {
        for (int level = 0; level < image_.levels; ++level)
          UploadDdsSurface(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + kGLFace[face], level, image_,
                           image_.Surface(face, level));
      }
      // The -1 values mark a cube map. ReadTexture refuses it by its kind and CopyScreenToTexture
      // by its width.
      record_.width = record_.height = record_.kind = -1;
      return;
    }
    KeepBinding keep(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, name);
    // A file with a short chain still makes a complete texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, image_.levels - 1);
    for (int level = 0; level < image_.levels; ++level)
      UploadDdsSurface(GL_TEXTURE_2D, level, image_, image_.Surface(0, level));
    record_.width = static_cast<int32_t>(image_.width);
    record_.height = static_cast<int32_t>(image_.height);
    // Kind 1 is a plain 2D texture, the only kind ReadTexture accepts.
    record_.kind = 1;
    device_.SetTextureFilter(name, record_.flags, anisotropy_);
  }

 private:
  Device_GL& device_;
  const Oz3::DdsImage& image_;
  DeviceTexture& record_;
  float anisotropy_;
};

// ---- Slots ------------------------------------------------------------------------------

void Device_GL::SetTextureFilter(uint32_t textureName, uint32_t flags, float anisotropy) {
  // Leaves the texture bound on the current unit. The callers here hold a KeepBinding around the
  // call.
  glBindTexture(GL_TEXTURE_2D, textureName);
  // Such a texture has only level 0, and a mipmap filter would make it incomplete, so both filters
  // are plain linear. Only this branch sets clamping; mipmapped textures keep the wrap they have,
  // which is repeat for a new one.
  if (flags & DeviceTexture::kNoMipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (features_.anisotropicFilter && anisotropy > 0.0f) {
    // The request is capped at the driver's limit: 16 asked with a limit of 8 sets 8. The 1 stands
    // in should the query return nothing.
    GLfloat largest = 1.0f;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                    anisotropy < largest ? anisotropy : largest);
  }
}

// Makes a texture, or refills the record passed as reuse and returns that same record. The caller
// holds the result until it goes to DestroyTexture or to a render target, which destroys its
// textures with itself. Null pixels give a texture with undefined content.
DeviceTexture* Device_GL::CreateTexture(int format, int width, int height, const void* pixels,
                                        uint32_t flags, DeviceTexture* reuse) {
  if (!ready_) return nullptr;
  if (format == kTextureDepthBuffer) {
    // The window's depth record is shared and belongs to the device; DestroyTexture ignores it, so
    // callers may treat it like any other.
    if (!useFrameBufferObjects_) return &windowDepth_;
    if (width <= 0 || height <= 0) return nullptr;
    auto* record = new DeviceTexture;
    record->flags = flags;
    GLuint name = 0;
    glGenRenderbuffersEXT(1, &name);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, name);
    glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT24, width, height);
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, 0);
    // Only the renderbuffer name is filled in, not glName. AttachTextures relies on that to tell a
    // depth renderbuffer from a depth texture.
    record->renderBuffer = name;
    record->width = width;
    record->height = height;
    return record;
  }
  UploadFormat upload;
  // The window's depth record is a member of the device and must not be turned into a texture, so
  // a new record is made instead.
  if (reuse == &windowDepth_) reuse = nullptr;
  // A refused format or size takes the caller's record with it: the caller, told null,
  // keeps no hold on it.
  if (!FindFormat(format, upload) || width <= 0 || height <= 0) {
    DestroyTexture(reuse);
    return nullptr;
  }
  DeviceTexture* record = reuse ? reuse : new DeviceTexture;
  // A reused record keeps its OpenGL name, so whoever refers to the texture by that name gets the
  // new content.
  if (!record->glName) {
    GLuint name = 0;
    glGenTextures(1, &name);
    record->glName = name;
  }
  record->flags = flags;
  record->width = width;
  record->height = height;
  record->kind = 1;
  // Content given by the caller is taken as top row first. CreateRenderTarget sets the flag again
  // when the texture becomes a target.
  record->flipped = 0;
  DescribePixels(format, width, height, pixels, *record);

  KeepBinding keep(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, record->glName);
  if (format == kTextureDepth) {
    // Depth has a single level whatever the flags say, which suits the nearest filter set below.
    UploadLevels(upload, GL_UNSIGNED_INT, width, height, pixels, false);
    // A lookup gives the result of comparing the r coordinate with the stored depth, not the depth
    // itself. The result is 1 where r is less than or equal to it, and intensity mode spreads it
    // over all four channels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_ARB, GL_COMPARE_R_TO_TEXTURE_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_ARB, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE_ARB, GL_INTENSITY);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER_ARB);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER_ARB);
    // Outside the texture the stored depth counts as 1, the farthest, so the comparison passes
    // there for any r up to 1.
    const GLfloat border[4] = {1, 1, 1, 1};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
    return record;
  }
  UploadLevels(upload, GL_UNSIGNED_BYTE, width, height, pixels, !(flags & DeviceTexture::kNoMipmaps));
  SetTextureFilter(record->glName, flags, anisotropy_);
  return record;
}

// Tries the DDS reader first when the bytes look like DDS, and otherwise or on refusal the image
// library, with fitting before the upload. The data block is not const because splitting a jpga
// pair changes a byte in it. On failure the result is null, though width and height may already be
// set.
DeviceTexture* Device_GL::LoadTexture(void* data, uint32_t size, uint32_t flags, int* width,
                                      int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!ready_ || !data || size == 0) return nullptr;
  const uint64_t start = Oz3::GetMicroseconds();
  auto* bytes = static_cast<uint8_t*>(data);
  const char* name = Oz3::GetLoadingTextureName();

  if (Oz3::LooksLikeDds(bytes, size)) {
    Oz3::DdsImage dds;
    std::string reason;
    // Whether the file is a cube map is known only after reading, so the reader gets the larger
    // limit and the checks below apply the one for the kind found.
    const int limit = maxTextureSize_ > maxCubeMapSize_ ? maxTextureSize_ : maxCubeMapSize_;
    bool ok = Oz3::ReadDds(bytes, size, static_cast<uint32_t>(limit), dds, reason);
    if (ok && dds.cubeMap && dds.width > static_cast<uint32_t>(maxCubeMapSize_)) {
      reason = "cube map above " + std::to_string(maxCubeMapSize_);
      ok = false;
    } else if (ok && !dds.cubeMap && dds.width > static_cast<uint32_t>(maxTextureSize_)) {
      reason = "size above " + std::to_string(maxTextureSize_);
      ok = false;
    }
    // A DDS file our reader refuses may still be one the image library reads (other pixel
    // formats, volumes): it goes there like a file without compression.
    if (!ok) {
      Oz3::Log(kLogLevel, "OpenGL device: %s is not a DDS file this device reads: %s; the image library tries it",
               name, reason.c_str());
    } else if (features_.textureCompression) {
      // The record is owned here until release, so an exception on the way does not leak it.
      auto record = std::make_unique<DeviceTexture>();
      record->flags = flags;
      DDS_uploader upload(*this, dds, *record, anisotropy_);
      RunTask(&upload);
      Oz3::Log(kLogLevel, "DDS %d %s", MillisecondsSince(start), name);
      // The flag tells ReadTexture that it must turn the rows over.
      record->flipped = dds.rowsBottomFirst ? 1 : 0;
      if (width) *width = static_cast<int>(dds.width);
      if (height) *height = static_cast<int>(dds.height);
      return record.release();
    }
    // Without compression the image library decodes the file like any other.
  }

  // Declared outside the locked block because the uploader still reads the image after the lock is
  // released.
  Oz3::LibraryImage image;
  bool generalPath = true;
  bool opaque = false, uniform = false;
  uint8_t texel[4] = {};
  {
    Oz3::MutexLock lock(Oz3::GetImageLibraryMutex());
    if (Oz3::LooksLikeJpga(bytes, size)) {
      // A jpga pair is fitted to powers of two like other images, but the reduce option does not
      // apply to it.
      generalPath = false;
      Oz3::JpgaParts parts;
      if (!Oz3::SplitJpga(bytes, size, parts)) {
        Oz3::Log(kLogLevel, "OpenGL device: %s: the jpga alpha offset lies outside its %u bytes",
                 name, size);
        return nullptr;
      }
      if (!image.Decode(parts.colour, parts.colourSize)) {
        Oz3::Log(kLogLevel, "OpenGL device: %s: the jpga colour image cannot be decoded", name);
        return nullptr;
      }
      if (parts.alpha) {
        Oz3::LibraryImage alpha;
        // An alpha image that cannot be decoded or has another size does not fail the load; the
        // colour image is used as it is.
        if (alpha.Decode(parts.alpha, parts.alphaSize)) image.TakeAlphaFrom(alpha);
      }
    } else if (!image.Decode(bytes, size)) {
      Oz3::Log(kLogLevel, "OpenGL device: %s: the image cannot be decoded", name);
      return nullptr;
    }

    const int w = image.Width(), h = image.Height();
    // The caller learns the picture's size before fitting. A 300 x 200 picture scaled to 512 x 256
    // reports 300 x 200 here, while the record gets 512 x 256.
    if (width) *width = w;
    if (height) *height = h;
    const Oz3::TextureFit fit =
        Oz3::FitTexture(w, h, flags, features_.nonPowerOfTwo, generalPath && reduceTextures_);
    if (fit.action == Oz3::TextureFit::kPad) {
      if (!image.Pad(fit.width, fit.height)) return nullptr;
      Oz3::Log(kLogLevel, "%s PADDED %dx%d -> %dx%d", name, w, h, fit.width, fit.height);
    } else if (fit.action == Oz3::TextureFit::kScale) {
      if (!image.Scale(fit.width, fit.height)) return nullptr;
      Oz3::Log(kLogLevel, "%s SCALED %dx%d -> %dx%d", name, w, h, fit.width, fit.height);
    }
    // Without alpha the texture is uploaded without it; padding is clear, so a padded
    // picture with alpha is never opaque.
    const size_t pixels = size_t(image.Width()) * size_t(image.Height());
    // Examined after fitting, so that the facts describe the pixels that are uploaded.
    opaque = !image.HasAlpha() || AllOpaque(image.Pixels(), pixels);
    uniform = AllOneColour(image.Pixels(), pixels);
    if (uniform) {
      std::memcpy(texel, image.Pixels(), 4);
      // The upload drops the alpha of such an image and the texture samples as 1, so the texel has
      // to say 255 whatever the byte held.
      if (!image.HasAlpha()) texel[3] = 255;
    }
  }

  auto record = std::make_unique<DeviceTexture>();
  record->flags = flags;
  record->width = image.Width();
  record->height = image.Height();
  record->kind = 1;
  // Set only when the device distrusts the library's pinned origin and the library also reports
  // the rows bottom first.
  record->flipped = imageOriginUnreliable_ && image.LowerLeftOrigin() ? 1 : 0;
  record->opaque = opaque ? 1 : 0;
  record->uniform = uniform ? 1 : 0;
  std::memcpy(record->texel, texel, 4);
  IL_uploader upload(*this, image, *record, anisotropy_);
  // Runs after the block above has released the image-library mutex, which the task takes itself,
  // and fills in the OpenGL name.
  RunTask(&upload);
  return record.release();
}

void Device_GL::GetTextureInfo(DeviceTexture* texture, int* width, int* height, int* kind) {
  if (width) *width = texture ? texture->width : 0;
  if (height) *height = texture ? texture->height : 0;
  if (kind) *kind = texture ? texture->kind : 0;
}

// Frees the OpenGL objects and the record, so the pointer is dead afterwards. Null and the
// window's depth record are ignored, which lets callers pass either without a test.
void Device_GL::DestroyTexture(DeviceTexture* texture) {
  if (!texture || texture == &windowDepth_) return;
  // Without a ready device no OpenGL call is made and only the record goes.
  if (!ready_) {
    delete texture;
    return;
  }
  if (texture->glName) {
    GLuint name = texture->glName;
    glDeleteTextures(1, &name);
  }
  if (texture->renderBuffer) {
    GLuint name = texture->renderBuffer;
    glDeleteRenderbuffersEXT(1, &name);
  }
  delete texture;
}

// Writes width * height * 4 bytes of RGBA from level 0. A false result means the caller's block
// was not touched.
bool Device_GL::ReadTexture(DeviceTexture* texture, void* pixels) {
  if (!ready_ || !texture || !pixels || !texture->glName || texture->kind != 1) return false;
  KeepBinding keep(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->glName);
  GLint width = 0, height = 0, internal = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
  // The caller's block is as large as the record says, and depth has no colours.
  if (width != texture->width || height != texture->height || width <= 0 || height <= 0)
    return false;
  // The driver may report a sized format for a texture created as plain GL_DEPTH_COMPONENT, so the
  // sized ones are tested too.
  if (internal == GL_DEPTH_COMPONENT || internal == GL_DEPTH_COMPONENT16 ||
      internal == GL_DEPTH_COMPONENT24 || internal == GL_DEPTH_COMPONENT32)
    return false;
  // Rows come out in the order they were uploaded, so an unflipped texture can be read straight
  // into the caller's block.
  if (!texture->flipped) {
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return true;
  }
  const size_t row = size_t(width) * 4;
  // A flipped texture goes through a scratch copy and is written last row first: with height 4,
  // output row 0 comes from row 3.
  std::vector<uint8_t> rows(row * height);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  auto* out = static_cast<uint8_t*>(pixels);
  for (int y = 0; y < height; ++y)
    std::memcpy(out + size_t(y) * row, rows.data() + size_t(height - 1 - y) * row, row);
  return true;
}

void Device_GL::CopyScreenToTexture(DeviceTexture* texture, int x, int y, int width, int height,
                                    int, float* rectangle) {
  // The size test also refuses cube maps, whose record holds -1, and keeps the divisions below
  // from dividing by zero.
  if (!ready_ || !texture || !texture->glName || texture->width <= 0 || texture->height <= 0)
    return;
  {
    KeepBinding keep(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture->glName);
    // The area lands at the same x and y in the texture as it has on the screen.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, x, y, x, y, width, height);
  }
  // What the screen held is not what the texture was filled with.
  texture->opaque = 0;
  texture->uniform = 0;
  if (rectangle) {
    // The middle two values are the copied extent as a fraction of the texture: 640 x 480 in a
    // texture of 1024 x 512 gives 0, 0.625, 0.9375, 0.
    rectangle[0] = 0.0f;
    rectangle[1] = static_cast<float>(width) / static_cast<float>(texture->width);
    rectangle[2] = static_cast<float>(height) / static_cast<float>(texture->height);
    rectangle[3] = 0.0f;
  }
}
