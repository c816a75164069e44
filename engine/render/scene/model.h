// The model core CRender::Object: one loaded ".3dn" scene, ready to be animated, queried
// and drawn. Loading builds everything in memory first (scene_load.cpp and its steps in
// scene_nodes.cpp, scene_lights.cpp and scene_meshes.cpp): the node table with local
// animation keys, meshes with their interleaved vertex data and per-part index data,
// lights, cameras, materials, texture maps and per-layer visibility sets. The upload (model_upload.cpp) then makes the device's vertex and index buffers and
// textures from that data; the vertex and index data stay in memory, and the geometry
// queries read them there. Drawing and unloading are in model_draw.cpp.
#pragma once

#include <atomic>
#include <bitset>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/core/crender.h"
#include "engine/render/scene/material_library.h"
#include "engine/render/scene/scene_budget.h"
#include "engine/math/model_math.h"
#include "engine/render/gl/vertex_element.h"
#include "engine/core/thread.h"

class Device;
class DataBuffer;
struct DeviceTexture;
namespace scene_load {
struct NodeOrder;
}

// A model has at most this many nodes: visibility sets and the draw's node list are sized
// for it.
inline constexpr int kMaxModelNodes = 4096;
// Key ends are 16-bit frame numbers.
inline constexpr int kMaxModelFrames = 65535;
// Layers above this are refused like negative ones: the node is hidden.
inline constexpr int kMaxModelLayer = kMaxModelNodes - 1;

using LayerMask = std::bitset<kMaxModelNodes>;  // bit = node position

// The lists a load builds per node, mesh, light, camera and texture map come from the
// model's arena (CRender::Object::arena) and are all given back at once when the model is
// emptied. A list made without a resource (a model built by hand) uses the heap.
template <class T>
using ModelList = std::pmr::vector<T>;
using ModelArena = std::pmr::memory_resource;

// Device capability bits the load reads. Tangents are asked for by bit 1, which no device
// here sets and nothing here generates. Bit 2 skins on the device: the bone weights and
// indices then go into the vertex layout, and no mesh is skinned on the CPU.
inline constexpr uint32_t kCapsTangents = 2;
inline constexpr uint32_t kCapsDeviceSkinning = 4;

struct ModelNode {
  enum Kind : uint8_t { kPlain = 0, kCamera = 1, kBone = 2, kLight = 17, kMesh = 18 };
  int16_t layer = 0;    // negative: hidden, in no layer's set and never drawn
  int16_t parent = 0;   // 0 for nodes directly below the root
  int16_t index = 0;    // position of its mesh, bone, camera or light
  uint8_t kind = kPlain;
  uint8_t animated = 0;  // more than one key
};

struct ModelNodeData {
  ModelNodeData() = default;
  explicit ModelNodeData(ModelArena* arena) : children(arena), keys(arena), keyEnds(arena) {}
  std::string name;
  std::string userText;
  Matrix34 inverseBind = Matrix34::Identity();
  ModelList<int16_t> children;
  ModelList<Matrix34> keys;      // local transforms, at least one
  ModelList<uint16_t> keyEnds;   // per key: one past the last frame it covers
  uint16_t subtreeSize = 1;        // the node and all its descendants
};

struct MeshPart {
  static constexpr int32_t kTriangleList = 1;
  MeshPart() = default;
  explicit MeshPart(ModelArena* arena) : indices(arena) {}
  DataBuffer* indexBuffer = nullptr;  // made by the upload from `indices`
  int32_t primitive = kTriangleList;
  int32_t indexBits = 8;  // 8, 16 or 32, from the largest index
  int32_t firstIndex = 0;
  int32_t indexCount = 0;
  int32_t minIndex = 0;  // smallest and largest index (0 and 0 for an empty list)
  int32_t maxIndex = 0;
  int32_t material = -1;  // position in the model's materials, -1 = none
  // Triangle vertex indices plus the mesh's first vertex; triangles naming a vertex the
  // mesh lacks were dropped.
  ModelList<uint32_t> indices;
};

// One vertex of a CPU-skinned mesh (64 bytes).
struct SkinVertex {
  float position[4];  // the fourth is padding
  float normal[4];
  float weights[4];
  int32_t bones[4];
};

// Interleaved vertices for one device vertex buffer: a mesh's own, or a batch shared by
// small meshes of one vertex format.
struct ModelVertexBuffer {
  std::vector<uint8_t> bytes;  // vertexCount x vertexSize
  uint32_t vertexSize = 0;     // a multiple of 16
  uint32_t vertexCount = 0;
  uint8_t dynamic = 0;  // stream 1: rewritten by CPU skinning
  uint8_t batch = 0;    // shared by several meshes
  DataBuffer* device = nullptr;  // made by the upload
};

struct ModelMesh {
  ModelMesh() = default;
  explicit ModelMesh(ModelArena* arena)
      : streams(arena), elementStream(arena), parts(arena), visibility(arena) {}
  // One element per element of both vertex layouts; buffer pointers are set by the upload.
  ModelList<VertexElement> streams;
  ModelList<uint8_t> elementStream;  // per element of `streams`: 0 or 1
  DataBuffer* stream0 = nullptr;       // set by the upload
  DataBuffer* stream1 = nullptr;
  int32_t buffer[2] = {-1, -1};  // the model's vertexBuffers behind streams 0 and 1
  int32_t firstVertex = 0;       // the mesh's range in those buffers (the same in both)
  int32_t lastVertex = -1;
  uint8_t cpuSkinned = 0;
  uint8_t hasColours = 0;
  // CPU skinning writes stream 1 (position and normal, a dynamic buffer holding the bind
  // pose after the upload) from these, blended by the item's bone palette (Skin, called by
  // CRender::DrawItem just before the "bones" upload).
  std::vector<SkinVertex> skinVertices;
  const void* lastPalette = nullptr;  // the render core's skinning cache key; null after load
  int32_t billboard = 0;  // 0 none, 1 full, 2 about X, 3 about Y, 4 about Z
  ModelList<MeshPart> parts;
  ModelList<float> visibility;
  uint8_t skinned = 0;
  uint8_t noFog = 0;
  int32_t rootBone = 0;  // the bone whose palette matrix places the bounds; 0 = none
  float centre[3] = {};
  float boundsCentre[3] = {};  // the copy the render core reads
  float radius = 0;
  float boxMin[3] = {};
  float boxMax[3] = {};
  float vertexCentre[3] = {};  // always 0

  int VertexCount() const { return lastVertex - firstVertex + 1; }

  // CPU skinning (model_skin.cpp): writes the skinned positions and normals into stream 1
  // for a CPU-skinned mesh, blending the palette's bone matrices (the bind pose without a
  // palette), unless `key` (the palette again, as the render core passes it) is the last
  // one this mesh was skinned with.
  void Skin(Device* device, const Matrix34* palette, int boneCount, const void* key);
};

struct ModelLight {
  ModelLight() = default;
  explicit ModelLight(ModelArena* arena) : colour(arena) {}
  ModelList<Float3> colour;  // colour x multiplier, one per key
  float ambientFactor = 1.0f;
  float diffuseFactor = 1.0f;
  float specularFactor = 0.0f;
  float globalAmbientFactor = 0.0f;
  // Type (-1 none, 0 linear, 1 exponential, 2 squared exponential), start, end, 0.
  float fog[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
  // Constant, linear and quadratic coefficients, and range.
  float attenuation[4] = {0.8333333f, 0.0f, 0.0065f, 1.0e10f};
  uint8_t projector = 0;
  float projection[16] = {};  // row-major

  bool IsFog() const { return fog[0] >= 0.0f; }
};

struct ModelTextureMap {
  ModelTextureMap() = default;
  explicit ModelTextureMap(ModelArena* arena) : uoff(arena), voff(arena), uscl(arena), vscl(arena) {}
  DeviceTexture* texture = nullptr;  // the device's, null until textures are loaded
  ModelList<float> uoff, voff, uscl, vscl;
  int32_t file = -1;  // position in the texture references, -1 = none

  // Scale about the texture centre, then offset, for coordinates used as a row vector.
  void GetMatrix(float time, float out[16]) const;
};

// One per embedded file of the scene. Files without contents name a texture for the
// resource loader; files with contents are decoded by the device.
struct TextureRef {
  std::string name;
  std::vector<uint8_t> data;
  CRender::Image* image = nullptr;  // from the resource loader
  DeviceTexture* texture = nullptr;  // the device's
  uint8_t loaded = 0;
};

// Kind bits of a node's information record.
enum ModelNodeKindBits : int32_t { kNodeBitMesh = 1, kNodeBitCamera = 2, kNodeBitBone = 4, kNodeBitLight = 8 };

struct ModelNodeInfo {
  const char* name = nullptr;
  const char* userText = nullptr;
  int32_t kindBits = 0;
  int32_t parent = 0;
  int32_t layer = 0;
  int32_t partCount = -1;  // the mesh's parts; -1 for other nodes
};

class CRender::Object {
 public:
  // Where the model core gets textures by name (the texture cache).
  class ResourceLoader {
   public:
    virtual CRender::Image* Load(const char* name, int flags) = 0;
    virtual void Release(CRender::Image* image) = 0;
    virtual ~ResourceLoader() = default;
  };
  // The loader object and plain functions calling it. `probe` tells whether a texture
  // object has finished loading and gives its device handle.
  struct LoaderTriple {
    ResourceLoader* object = nullptr;
    CRender::Image* (*load)(ResourceLoader* loader, const char* name, int flags) = nullptr;
    void (*release)(ResourceLoader* loader, CRender::Image* image) = nullptr;
    bool (*probe)(const CRender::Image* image, DeviceTexture** texture) = nullptr;
  };

  // Another model's animation blended into a draw's pose. Both models are expected to
  // share one node table; an entry whose model has another node count is skipped.
  struct BlendEntry {
    Object* model = nullptr;
    float time = 0;                // frames, of the other model
    float weight = 0;              // 0 keeps this model's pose, 1 takes the other's
    const char* node = nullptr;    // the subtree that takes the blend; null or empty: all
  };

  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  // Unloads a loaded model first (see Unload; Retire is the way to let go of a model whose
  // draws may still be queued).
  ~Object();

  // Stores the loader (or none) and the path, and loads when the path is longer than 4
  // characters and ends in ".3dn" in any case, and the current render core has a device.
  // True when the model is loaded (its device set).
  bool Load(const std::string& path, const LoaderTriple* loader);
  // The load sequence on the current core's device: BuildScene, then Upload. False
  // leaves the model unloaded.
  bool LoadScene(const std::string& path);
  // The part of the load that needs no device: everything in memory, for a device with
  // these capability bits. Prints the progress line up to its "A". False leaves the model
  // unloaded: also for a scene that would build more than its budget (SceneBuildBudget)
  // and for a load that runs out of memory, each with a line naming the file.
  bool BuildScene(const std::string& path, uint32_t deviceCaps = 0);
  // The same from the file's bytes, already read; the side file and the material library
  // are still looked for beside the path.
  bool BuildScene(const std::string& path, const std::vector<uint8_t>& bytes, uint32_t deviceCaps = 0);
  // The rest of the load: vertex and index buffers and textures on the device, then the
  // model is loaded (device set) and the progress line ends. On failure whatever was made
  // is released again and the model is unloaded.
  bool Upload(Device& device);
  // Empties everything a load built (device objects must have been released).
  void ClearModel();

  // ---- Drawing and unloading (model_draw.cpp) ------------------------------------------
  // Submits the nodes of the shown layers at the animation time to the current render
  // core: a light or the fog per light node, an item per part of each visible mesh. A
  // layer mask has a character per layer, "1" showing it; layers past its end, and every
  // layer for a null mask, are shown. The user count stays raised until the frame ends.
  // A model without device, or no current core, draws nothing.
  void Draw(const Matrix34& modelMatrix, float time, const BlendEntry* blends, int blendCount,
            const char* layerMask, const CRender::MaterialTextureOverride* overrides,
            int overrideCount, const float colour[4]);
  // Releases the device objects and textures and empties the model. Waits in 10 ms steps
  // while draws of it are queued by another thread; when the queued draws are this
  // thread's own, whose frame cannot end while it waits, returns false and frees nothing.
  bool Unload();
  // Unloads and frees a model core now, or, when its draws are queued in this thread's
  // frame, through the render core's release list once that frame has drawn it.
  static void Retire(std::unique_ptr<Object> model);

  bool IsLoaded() const { return loaded; }

  // Queries. Each but the transform samplers first checks under the mutex that the model is
  // loaded and no texture is pending.
  bool IsReady();
  void RefreshTextures();
  bool GetNodeInfo(int node, ModelNodeInfo& out);
  // Triangles of one part (part >= 0) or of all parts; indices are written relative to
  // `base` instead of the mesh's first vertex. Returns the triangle count, 0 when not ready
  // or not a mesh node.
  int GetPartTriangles(int node, int part, int base, uint32_t* indices, int* material);
  // Node by name; the node count for a null name; -1 when unknown or not ready.
  int FindNode(const char* name);
  // Vertex positions (three floats each), at time 0 in model space when asked, else as
  // stored. Returns the count; with no output only the count.
  int GetMeshVertices(int node, float* out, bool inModelSpace);
  // The node's transform relative to the model root; the identity for a node outside
  // the model.
  void GetNodeTransform(int node, float time, Matrix34& out) const;
  // A camera node's matrix (rows: -Z, X, Y axes and the position) and its field of view
  // in degrees; false, writing nothing, when not ready or not a camera node.
  bool GetCamera(int node, float time, float out[16], float* fovDegrees);
  // The palette has one matrix per scene bone; entry 0 is all zeros and entry b is the
  // transform of its node times that node's inverse bind matrix. `transforms` holds one
  // matrix per node; `out` room for BonePaletteSize() matrices (the render core gives frame
  // memory, 16-byte aligned).
  int BonePaletteSize() const { return static_cast<int>(boneNodes.size()); }
  void GetBonePalette(Matrix34* out, const Matrix34* transforms) const;
  // The texture file a material slot ends at (through its texture map and embedded file),
  // or null when the slot has none.
  const std::string* TextureFileName(int material, int slot) const;

  // Where a load's lists live, sized for the scene; declared before every list, so that it
  // goes last. Emptied with the model (ClearModel). Its blocks come from arenaBlocks, held
  // from the budget during a load.
  SceneBudgetedBlocks arenaBlocks;
  std::optional<std::pmr::monotonic_buffer_resource> arena;

  // State, as the upload, the draw and the render core read it.
  Device* device = nullptr;  // set by the upload; null while unloaded
  int pendingTextures = 0;
  LoaderTriple loader;
  int progress = 0;
  int progressTotal = 0;
  Oz3::Mutex mutex;  // guards the fields above, `users` and `drawThread`
  int users = 0;     // draws queued in the current frame
  std::thread::id drawThread;  // the thread that queued the latest draw
  float fps = 0;
  int frameCount = 0;
  int layerCount = 0;  // the highest layer number of any node, not that plus one
  std::vector<LayerMask> layerMasks;  // for layers 0 to layerCount - 1
  std::vector<ModelNode> nodes;
  std::vector<ModelNodeData> nodeData;
  std::vector<int16_t> nameIndex;  // node positions by name
  std::vector<ModelMesh> meshes;
  std::vector<int16_t> boneNodes;  // per scene bone, its node
  std::vector<ModelLight> lights;
  std::vector<ModelList<float>> cameras;  // per scene camera, its field of view per frame
  std::vector<ModelMaterial> materials;
  int optionBits = 0;
  std::vector<ModelVertexBuffer> vertexBuffers;  // the own and the batch buffers
  std::vector<ModelTextureMap> textureMaps;
  std::vector<TextureRef> textureRefs;
  std::string path;
  bool loaded = false;  // the in-memory model is complete
  uint64_t builtBytes = 0;  // what the last load built, as its budget counts it (Taken)

 private:
  // BuildScene's steps, on the given bytes or, without them, on the file read; the first
  // turns running out of memory into a failed load.
  bool BuildSceneOrRefuse(const std::string& path, const std::vector<uint8_t>* given, uint32_t deviceCaps);
  bool BuildSceneSteps(const std::string& path, const std::vector<uint8_t>* given, uint32_t deviceCaps);
  static void ReportOutOfMemory(const std::string& path);
  static void ReportOverBudget(const std::string& path, uint64_t limit);
  bool BuildNodeTable(SceneModel& scene, const std::string& path, const scene_load::NodeOrder& order,
                      SceneBuildBudget& budget);
  bool BuildMeshes(SceneModel& scene, uint32_t deviceCaps, SceneBuildBudget& budget);
  void PrepareTextureMaps(SceneModel& scene);
  void BuildLayerMasks();
  bool UploadBuffers(Device& device);
  void UploadTextures(Device& device);
  // Destroys every buffer and texture the upload made and gives loader textures back.
  void ReleaseDeviceObjects(Device& device);
};

// Every node sample of a transform adds one; the device shows it in its statistics.
extern std::atomic<uint32_t> gNodeSampleCount;
