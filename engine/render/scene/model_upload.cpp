// The device half of loading a model: vertex and index buffers from the interleaved data
// built in memory, textures through the resource loader or decoded by the device, and the
// release of all of them when the model is unloaded.
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/log.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/texture_formats.h"
#include "engine/render/scene/model.h"

namespace {

// Lock mode that discards the old contents.
constexpr int kWriteDiscard = 2;
// Flags the model's textures are loaded with: scaled to powers of two.
constexpr uint32_t kModelTextureFlags = 2;

// The index buffer's bytes, each index at the part's width.
void WriteIndices(const MeshPart& part, void* out) {
  const size_t n = part.indices.size();
  if (part.indexBits == 8) {
    auto* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(part.indices[i]);
  } else if (part.indexBits == 16) {
    auto* p = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) {
      const uint16_t v = static_cast<uint16_t>(part.indices[i]);
      std::memcpy(p + 2 * i, &v, sizeof v);
    }
  } else {
    std::memcpy(out, part.indices.data(), n * sizeof(uint32_t));
  }
}

// The serve flag is on while the index buffers are made, so that another loading thread's
// posted buffer work is served without waiting for the next frame.
class ServingTasks {
 public:
  ServingTasks() { Device_GL::SetServeTasks(true); }
  ~ServingTasks() { Device_GL::SetServeTasks(false); }
  ServingTasks(const ServingTasks&) = delete;
  ServingTasks& operator=(const ServingTasks&) = delete;
};

}  // namespace

bool CRender::Object::Upload(Device& target) {
  if (!loaded || device) return false;
  // Running out of memory on the way fails the load like a buffer the device refused.
  bool uploaded = false, outOfMemory = false;
  try {
    uploaded = UploadBuffers(target);
    if (uploaded) UploadTextures(target);
  } catch (const std::bad_alloc&) {
    Oz3::ClearLoadingTextureName();
    outOfMemory = true;
  }
  if (!uploaded || outOfMemory) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
    if (outOfMemory) ReportOutOfMemory(path);
    ReleaseDeviceObjects(target);
    ClearModel();
    return false;
  }
  std::fputs("x", stdout);
  std::printf(" lc=%d\n", progress);
  std::fflush(stdout);
  Oz3::MutexLock lock(mutex);
  device = &target;
  return true;
}

bool CRender::Object::UploadBuffers(Device& target) {
  for (ModelVertexBuffer& buffer : vertexBuffers) {
    const size_t size = buffer.bytes.size();
    // A batch whose meshes have no vertices has nothing to hold.
    if (size == 0) continue;
    if (size > UINT32_MAX) return false;
    buffer.device = target.CreateVertexBuffer(static_cast<uint32_t>(size), buffer.dynamic != 0);
    if (!buffer.device) return false;
    void* bytes = target.LockVertexBuffer(buffer.device, kWriteDiscard);
    if (!bytes) return false;
    std::memcpy(bytes, buffer.bytes.data(), size);
    target.UnlockVertexBuffer(buffer.device);
  }
  for (ModelMesh& mesh : meshes) {
    auto deviceBuffer = [this](int32_t position) {
      return position >= 0 ? vertexBuffers[position].device : nullptr;
    };
    mesh.stream0 = deviceBuffer(mesh.buffer[0]);
    mesh.stream1 = deviceBuffer(mesh.buffer[1]);
    for (size_t j = 0; j < mesh.streams.size(); ++j)
      mesh.streams[j].buffer = deviceBuffer(mesh.buffer[mesh.elementStream[j]]);
  }

  ServingTasks serving;
  for (ModelMesh& mesh : meshes) {
    for (MeshPart& part : mesh.parts) {
      const uint64_t size = uint64_t{part.indices.size()} * static_cast<uint32_t>(part.indexBits) / 8;
      if (size > UINT32_MAX) return false;
      part.indexBuffer = target.CreateIndexBuffer(static_cast<uint32_t>(size), true);
      // An empty triangle list draws nothing, whatever the device gives for 0 bytes.
      if (size == 0) continue;
      if (!part.indexBuffer) return false;
      void* bytes = target.LockIndexBuffer(part.indexBuffer, kWriteDiscard);
      if (!bytes) return false;
      WriteIndices(part, bytes);
      target.UnlockIndexBuffer(part.indexBuffer);
    }
  }
  return true;
}

void CRender::Object::UploadTextures(Device& target) {
  const size_t fileCount = textureRefs.size();
  size_t loadedBefore = 0;
  for (ModelTextureMap& map : textureMaps) {
    if (map.file < 0) continue;
    TextureRef& ref = textureRefs[map.file];
    if (!ref.loaded) {
      if (ref.data.empty()) {
        if (!ref.name.empty() && loader.object && loader.load) {
          ref.image = loader.load(loader.object, ref.name.c_str(), kModelTextureFlags);
          DeviceTexture* texture = nullptr;
          if (ref.image && loader.probe && loader.probe(ref.image, &texture)) ref.texture = texture;
        }
      } else {
        // The device's messages name the file being decoded.
        Oz3::SetLoadingTextureName(ref.name.c_str());
        if (ref.data.size() <= UINT32_MAX)
          ref.texture = target.LoadTexture(ref.data.data(), static_cast<uint32_t>(ref.data.size()),
                                           kModelTextureFlags, nullptr, nullptr);
        // The device has its own copy now.
        ref.data = {};
      }
      ref.loaded = 1;
      progress = 500 + static_cast<int>(500 * loadedBefore / fileCount);
      ++loadedBefore;
    }
    map.texture = ref.texture;
  }
  Oz3::ClearLoadingTextureName();
  RefreshTextures();
}

void CRender::Object::ReleaseDeviceObjects(Device& target) {
  for (ModelVertexBuffer& buffer : vertexBuffers) {
    if (buffer.device) target.DestroyVertexBuffer(buffer.device);
    buffer.device = nullptr;
  }
  for (ModelMesh& mesh : meshes) {
    mesh.stream0 = mesh.stream1 = nullptr;
    for (VertexElement& e : mesh.streams) e.buffer = nullptr;
  }
  for (ModelMesh& mesh : meshes) {
    for (MeshPart& part : mesh.parts) {
      if (part.indexBuffer) target.DestroyIndexBuffer(part.indexBuffer);
      part.indexBuffer = nullptr;
    }
  }
  for (TextureRef& ref : textureRefs) {
    if (ref.image) {
      if (loader.release) loader.release(loader.object, ref.image);
    } else if (ref.texture) {
      target.DestroyTexture(ref.texture);
    }
    ref.image = nullptr;
    ref.texture = nullptr;
  }
  for (ModelTextureMap& map : textureMaps) map.texture = nullptr;
}
