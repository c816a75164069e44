// The object layer for 3D models: Oz3::IObject_low and its one implementation
// Oz3::Object_low, a loaded scene over the model core, with float and 20.12 fixed-point
// forms of its queries and draws; and Oz3::Model, the handle the game keeps per scene.
// A load publishes its object as pending under the handle's mutex; the readiness test
// makes it active without waiting for the mutex, so a draw never waits for a load.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/file.h"
#include "engine/render/core/crender.h"
#include "engine/core/thread.h"

namespace Oz3 {

class Bitmap;
class Model;

// A texture replacing one texture slot of a material for one draw.
struct TextureOverride {
  const char* material = nullptr;
  const char* slot = nullptr;  // "slot_<channel>_<sub-slot>"
  int32_t unused[4] = {};
  Bitmap* bitmap = nullptr;    // its active image's texture; null or not ready: none
};
inline constexpr int kMaxDrawOverrides = 16;

// Another model's animation blended into a draw of this one (DrawAttached).
struct BlendEntry {
  Model* model = nullptr;
  float time = 0;    // frames
  float weight = 0;  // 0 to 1
  int32_t unused = 0;
  const char* node = nullptr;  // the subtree that takes the blend; null or empty: all
};
inline constexpr int kMaxBlendEntries = 16;

// The texture object of a bitmap's active image, or null while the bitmap is not ready.
// Bitmap::GetTextureObject by default; tests set their own, null restores the default.
using BitmapTextureSource = CRender::Image* (*)(Bitmap* bitmap);
void SetBitmapTextureSource(BitmapTextureSource source);

// A node's information: the core's record without the user text, and its vertex count.
struct ObjectNodeInfo {
  const char* name = nullptr;
  int32_t kindBits = 0;
  int32_t parent = 0;
  int32_t layer = 0;
  int32_t partCount = -1;  // -1 for a node that is not a mesh
  int32_t vertexCount = 0;
};

// Fixed point is 20.12: trunc(value x 4096) one way, value / 4096 the other. Packed colours
// hold red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
class IObject_low {
 public:
  virtual ~IObject_low() = default;
  virtual void GetInfo(float& fps, int& frameCount, int& nodeCount) = 0;
  virtual void Reserved() = 0;
  // False when the model is not ready or the node is not one of its nodes.
  virtual bool GetNodeInfo(int node, ObjectNodeInfo& out) = 0;
  // The part's triangle count and its material's name (null for none).
  virtual void GetMeshPartInfo(int node, int part, const char** materialName, int* triangles) = 0;
  // Kind 19: the node's vertex positions, three values each. Nothing else answers. One of
  // each twin pair is implemented; the other converts and calls it.
  virtual bool QueryNodeFixed(int node, int kind, int32_t* out);
  virtual bool QueryNode(int node, int kind, float* out);
  // Index triples of one part, or of all parts for a negative part; returns the count.
  virtual int GetMeshTriangles(int node, int part, uint32_t* out) = 0;
  // The node's 3x4 transform relative to the model root.
  virtual void GetNodeTransform(float out[12], int node, float time);
  virtual void GetNodeTransformFixed(int node, int32_t time, int32_t out[12]);
  // The horizontal field of view in degrees; false, writing nothing, when the model is not
  // ready or the node is not a camera node.
  virtual bool GetCameraFov(int node, float time, float* fovDegrees) = 0;
  virtual void DrawFixed(const int32_t matrix[12], int32_t frame, const char* layerMask,
                         uint32_t colour, const TextureOverride* overrides, int overrideCount);
  virtual void Draw(const float matrix[12], float frame, const char* layerMask,
                    const float colour[4], const TextureOverride* overrides, int overrideCount);
  // Draws with the blend entries' animations blended into the pose and colour (1, 1, 1,
  // alpha); nothing at all while any entry's model is missing or not ready.
  virtual void DrawAttached(const float[12] /*matrix*/, float /*frame*/,
                            const char* /*layerMask*/, float /*alpha*/, int32_t, int32_t,
                            int32_t, int32_t, const TextureOverride* /*overrides*/,
                            int /*overrideCount*/, const BlendEntry* /*blends*/,
                            int /*blendCount*/) {}
};

class Object_low final : public IObject_low {
 public:
  // A new object whose core loads the scene at the file's path (the file is not read
  // here) with the texture cache's loader; null when the load did not finish. The flags
  // are not used.
  static std::unique_ptr<Object_low> CreateFromFile(IFile& file, int flags);
  // The core is freed at once, or after the frame that has draws of it queued.
  ~Object_low() override;
  Object_low(const Object_low&) = delete;
  Object_low& operator=(const Object_low&) = delete;

  void GetInfo(float& fps, int& frameCount, int& nodeCount) override;
  void Reserved() override {}
  bool GetNodeInfo(int node, ObjectNodeInfo& out) override;
  void GetMeshPartInfo(int node, int part, const char** materialName, int* triangles) override;
  bool QueryNode(int node, int kind, float* out) override;
  int GetMeshTriangles(int node, int part, uint32_t* out) override;
  void GetNodeTransform(float out[12], int node, float time) override;
  bool GetCameraFov(int node, float time, float* fovDegrees) override;
  void Draw(const float matrix[12], float frame, const char* layerMask, const float colour[4],
            const TextureOverride* overrides, int overrideCount) override;
  void DrawAttached(const float matrix[12], float frame, const char* layerMask, float alpha,
                    int32_t, int32_t, int32_t, int32_t, const TextureOverride* overrides,
                    int overrideCount, const BlendEntry* blends, int blendCount) override;

  CRender::Object& Core() { return *core_; }

 private:
  Object_low();

  // The core lives on the heap rather than in the object, so that it can outlive the
  // object while draws of it are still queued.
  std::unique_ptr<CRender::Object> core_;
};

class Model {
 public:
  Model() = default;
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Unloads, then loads the scene at the path; true when an object was made. The flags
  // are not used.
  bool Load(const char* path, int flags);
  // Deletes the pending and the active object.
  void Unload();
  // Takes a pending object up when the mutex is free at once; true with an active object.
  bool IsReady();
  // The node of the name, -1 when not ready or unknown.
  int FindNode(const char* name);
  // Nothing while not ready. The colour is (r, g, b, a x alpha). The frame's whole part
  // picks the key and its fraction blends towards the next; the layer mask is as in
  // CRender::Object::Draw.
  void Draw(const float matrix[12], float frame, const char* layerMask, float alpha, float r,
            float g, float b, float a, const TextureOverride* overrides = nullptr,
            int overrideCount = 0, int ignored = 0);
  // Draw at a position and rotation: angles in degrees about x, y, z.
  void DrawAt(float x, float y, float z, float angleX, float angleY, float angleZ, float frame,
              const char* layerMask, float alpha, float r, float g, float b, float a,
              const TextureOverride* overrides = nullptr, int overrideCount = 0,
              int ignored = 0);
  // The camera of a node: out (16 floats) gets rows (-Z, X, Y axes and position) of the
  // node's transform and fov the vertical field of view in degrees from the node's
  // horizontal one at the aspect (0: the renderer's). The identity and 90 when not ready,
  // the node is unknown or, for the field of view, not a camera.
  void GetCamera(float frame, const char* nodeName, float out[16], float* fovDegrees,
                 float aspect);

  // The active object, null until ready.
  Object_low* GetObject() { return active_.get(); }
  float GetFps() const { return fps_; }
  int GetFrameCount() const { return frameCount_; }
  int GetNodeCount() const { return nodeCount_; }

 private:
  // The active object's node name, read from its core: names do not change while loaded.
  const char* NodeName(int node);

  Mutex mutex_;
  std::unique_ptr<Object_low> pending_;
  std::unique_ptr<Object_low> active_;
  float fps_ = 0;
  int frameCount_ = 0;
  int nodeCount_ = 0;
  std::vector<int> index_;  // node numbers by name
};

}  // namespace Oz3
