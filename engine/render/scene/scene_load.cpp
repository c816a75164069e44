// Loading a scene into the model core: container and records, side file, material
// library, then the node table (scene_nodes.cpp), lights (scene_lights.cpp), cameras,
// meshes (scene_meshes.cpp), materials, texture maps and layer sets.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>

#include "engine/core/file.h"
#include "engine/core/log.h"
#include "engine/render/gl/device.h"
#include "engine/render/scene/material_library.h"
#include "engine/render/scene/model.h"
#include "engine/render/scene/scene_container.h"
#include "engine/render/scene/scene_load_steps.h"
#include "engine/render/scene/scene_records.h"
#include "engine/render/scene/scene_side_file.h"

using scene_load::Print;

namespace {

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i]) return false;
  return true;
}

// Room for the lists a load of this scene makes, with a little to spare for each list's
// alignment; what does not fit takes further blocks.
size_t ArenaBytes(const SceneModel& scene) {
  size_t frames = scene.nodes.size(), lists = 3 * scene.nodes.size();
  for (const SceneNode& n : scene.nodes) frames += n.matrix.size();
  for (const SceneMesh& m : scene.meshes) frames += m.matrix.size();
  for (const SceneBone& b : scene.bones) frames += b.matrix.size();
  for (const SceneCamera& c : scene.cameras) frames += c.matrix.size();
  for (const SceneLight& l : scene.lights) frames += l.matrix.size() + std::max(l.color.size(), l.multiply.size()) + 1;
  size_t bytes = frames * (sizeof(Matrix34) + sizeof(uint16_t)) + scene.nodes.size() * sizeof(int16_t);
  for (const SceneCamera& c : scene.cameras) bytes += c.fov_deg.size() * sizeof(float);
  for (const SceneTextureMap& t : scene.textureMaps)
    bytes += (t.uoff.size() + t.voff.size() + t.uscl.size() + t.vscl.size()) * sizeof(float);
  lists += 4 * scene.textureMaps.size() + scene.cameras.size() + scene.lights.size();
  // Per mesh: both layouts' elements with their streams, the parts and their indices, and
  // the visibility track.
  constexpr size_t kElements = 2 * 13;
  for (const SceneMesh& m : scene.meshes) bytes += kElements * (sizeof(VertexElement) + 1) + m.visibility.size() * sizeof(float);
  lists += 4 * scene.meshes.size();
  for (const SceneTriangleBuffer& t : scene.triangleBuffers) {
    bytes += t.parts.size() * sizeof(MeshPart);
    for (const std::vector<SceneTriangle>& part : t.parts) bytes += part.size() * sizeof(SceneTriangle);
    lists += t.parts.size();
  }
  return bytes + lists * alignof(std::max_align_t);
}

// What the model keeps per record outside its arena, and what ordering and building the
// node table holds per node. The meshes' own is held as they are built.
uint64_t RecordBytes(const SceneModel& scene) {
  return uint64_t{scene.nodes.size()} * scene_load::kNodeTableBytes + scene.bones.size() * sizeof(int16_t) +
         scene.lights.size() * sizeof(ModelLight) + scene.cameras.size() * sizeof(ModelList<float>) +
         scene.materials.size() * sizeof(ModelMaterial) + scene.textureMaps.size() * sizeof(ModelTextureMap) +
         scene.files.size() * sizeof(TextureRef);
}

}  // namespace

void scene_load::Print(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

bool CRender::Object::Load(const std::string& scenePath, const LoaderTriple* triple) {
  // A model loaded before gives its device objects back first.
  if (device && !Unload()) return false;
  loader = triple ? *triple : LoaderTriple{};
  optionBits = 0;
  // The building steps and the upload see to their own allocations failing.
  try {
    path = scenePath;
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory(scenePath);
    return false;
  }
  if (scenePath.size() <= 4 || !EndsWithNoCase(scenePath, ".3dn")) return false;
  const CRender* core = CRender::Current();
  if (!core || !core->GetDevice()) return false;
  return LoadScene(scenePath);
}

bool CRender::Object::LoadScene(const std::string& scenePath) {
  const CRender* core = CRender::Current();
  Device* target = core ? core->GetDevice() : nullptr;
  if (!target || device) return false;
  return BuildScene(scenePath, target->GetCaps()) && Upload(*target);
}

void CRender::Object::ClearModel() {
  Oz3::MutexLock lock(mutex);
  device = nullptr;
  pendingTextures = 0;
  progress = progressTotal = 0;
  fps = 0;
  frameCount = layerCount = 0;
  layerMasks.clear();
  nodes.clear();
  nodeData.clear();
  nameIndex.clear();
  meshes.clear();
  boneNodes.clear();
  lights.clear();
  cameras.clear();
  materials.clear();
  vertexBuffers.clear();
  textureMaps.clear();
  textureRefs.clear();
  // Every list from it is gone by now.
  arena.reset();
  loaded = false;
  builtBytes = 0;
}

bool CRender::Object::BuildScene(const std::string& scenePath, uint32_t deviceCaps) {
  return BuildSceneOrRefuse(scenePath, nullptr, deviceCaps);
}

bool CRender::Object::BuildScene(const std::string& scenePath, const std::vector<uint8_t>& bytes,
                                 uint32_t deviceCaps) {
  return BuildSceneOrRefuse(scenePath, &bytes, deviceCaps);
}

bool CRender::Object::BuildSceneOrRefuse(const std::string& scenePath, const std::vector<uint8_t>* given,
                                         uint32_t deviceCaps) {
  if (device) return false;  // its device objects are still out
  // A scene too large for the memory left is a load that fails, not the program's end.
  try {
    return BuildSceneSteps(scenePath, given, deviceCaps);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  } catch (const SceneBudgetExceeded& exceeded) {
    // A list of the arena that would grow past the budget.
    Print("\n");
    ReportOverBudget(scenePath, exceeded.limit);
    ClearModel();
    return false;
  }
  Print("\n");
  ReportOutOfMemory(scenePath);
  ClearModel();
  return false;
}

void CRender::Object::ReportOutOfMemory(const std::string& scenePath) {
  Oz3::Log(0, "Load(%s): out of memory; the scene is not loaded", scenePath.c_str());
}

void CRender::Object::ReportOverBudget(const std::string& scenePath, uint64_t limit) {
  Oz3::Log(0, "Load(%s): the scene would build more than %llu bytes (%u times its size); it is not loaded",
           scenePath.c_str(), static_cast<unsigned long long>(limit), SceneLimits::kBuildFactor);
}

bool CRender::Object::BuildSceneSteps(const std::string& scenePath, const std::vector<uint8_t>* given,
                                      uint32_t deviceCaps) {
  ClearModel();
  path = scenePath;
  std::printf("Load(%s): ", scenePath.c_str());
  Print("D");
  // A load that stops early still ends its line.
  auto fail = [] {
    Print("\n");
    return false;
  };
  // One read buffer per thread, kept between loads: a fresh one would be mapped, zeroed
  // and faulted in page by page on every load. A large one is given back after its load,
  // and so is any after a load that ran out of memory.
  thread_local std::vector<uint8_t> readBuffer;
  struct GiveBackLarge {
    std::vector<uint8_t>& bytes;
    ~GiveBackLarge() {
      if (bytes.capacity() > SceneLimits::kKeptFileBytes || std::uncaught_exceptions()) bytes = {};
    }
  } giveBack{readBuffer};
  if (!given && !ReadWholeFile(scenePath, readBuffer)) return fail();
  const std::vector<uint8_t>& bytes = given ? *given : readBuffer;
  progress = 0;
  progressTotal = 1000;

  SceneSideFile sideFile;
  sideFile.Load(scenePath + ".xml");
  Print("X");
  if (bytes.empty()) return fail();

  // The records stay with the thread as well: read again, they keep their arrays' storage
  // instead of allocating each array anew. Those of a large scene are given back.
  thread_local SceneModel keptScene;
  SceneModel& scene = keptScene;
  uint64_t held = 0;
  struct GiveBackLargeScene {
    SceneModel& scene;
    const uint64_t& held;
    ~GiveBackLargeScene() {
      if (held > SceneLimits::kKeptFileBytes || std::uncaught_exceptions()) scene = SceneModel{};
    }
  } giveBackScene{scene, held};
  // Read with the mesh matrix clean-up done.
  if (!scene.Read(bytes, SceneReadScope::kWhatLoads, &held)) return fail();
  Print("E");
  // What the records name is built once per record naming it: a small file may name one
  // long track or vertex buffer thousands of times. Each block is taken from the budget
  // before it is made, and a scene that would go past it is refused; so is one whose
  // records, with the file and what the load makes per record, would hold more.
  SceneBuildBudget budget(bytes.size());
  auto refuse = [&] {
    Print("\n");
    ReportOverBudget(scenePath, budget.Limit());
    ClearModel();
    return false;
  };
  if (!budget.HoldForRecords(bytes.size() + held)) return refuse();
  // The arena's blocks too, for as long as the budget is there.
  struct ArenaBudget {
    SceneBudgetedBlocks& blocks;
    ~ArenaBudget() { blocks.SetBudget(nullptr); }
  } arenaBudget{arenaBlocks};
  arenaBlocks.SetBudget(&budget);
  fps = scene.fps;
  progress = 100;
  // Key ends are 16-bit frame numbers.
  if (!(scene.frames >= 0 && scene.frames < kMaxModelFrames + 1.0f)) return fail();
  frameCount = static_cast<int>(scene.frames);
  layerCount = 0;
  optionBits = sideFile.Apply(scene);

  if (auto file = Oz3::GetFileSystem().Open(scenePath + "mat", "r")) {
    MaterialLibrary library;
    // A damaged library leaves the scene's own materials.
    if (library.Read(*file)) library.Apply(scene);
  }

  if (scene.nodes.empty()) scene.nodes.emplace_back();
  if (scene.nodes.size() > static_cast<size_t>(kMaxModelNodes)) return fail();
  const int count = static_cast<int>(scene.nodes.size());
  if (!budget.HoldForRecords(RecordBytes(scene))) return refuse();

  // Node order.
  scene_load::NodeOrder nodeOrder;
  if (!scene_load::BuildNodeOrder(scene, scenePath, nodeOrder)) return fail();
  Print("T");
  progress += 1;

  // The node table and its local keys, in the lists' arena.
  arena.emplace(ArenaBytes(scene), &arenaBlocks);
  ModelArena* const lists = &*arena;
  if (!BuildNodeTable(scene, scenePath, nodeOrder, budget)) return budget.Exceeded() ? refuse() : fail();
  const std::vector<int>& newPos = nodeOrder.newPos;

  boneNodes.reserve(scene.bones.size());
  for (const SceneBone& bone : scene.bones) {
    bool valid = bone.node >= 0 && bone.node < count;
    boneNodes.push_back(static_cast<int16_t>(valid ? newPos[bone.node] : 0));
  }

  lights.reserve(scene.lights.size());
  for (const SceneLight& light : scene.lights) {
    bool valid = light.node >= 0 && light.node < count;
    // The node names have moved into the node table, at the nodes' new positions.
    lights.push_back(scene_load::BuildLight(light, valid ? nodeData[newPos[light.node]].name : std::string(), lists));
  }
  Print("L");
  progress += 1;

  // Copied, not taken: the records keep their storage for the next read.
  cameras.reserve(scene.cameras.size());
  for (const SceneCamera& camera : scene.cameras) cameras.emplace_back(camera.fov_deg.begin(), camera.fov_deg.end(), lists);
  Print("C");
  progress = 200;
  Print("t");

  if (!BuildMeshes(scene, deviceCaps, budget)) return budget.Exceeded() ? refuse() : fail();

  textureRefs.reserve(scene.files.size());
  for (SceneFileEntry& file : scene.files) {
    TextureRef ref;
    ref.name = std::move(file.file_name);
    ref.data = std::move(file.data);
    textureRefs.push_back(std::move(ref));
  }
  progress = 500;
  materials.reserve(scene.materials.size());
  for (const SceneMaterial& material : scene.materials)
    materials.push_back(ModelMaterial::FromScene(material, scene.textureMaps.size()));
  Print("A");

  PrepareTextureMaps(scene);
  if (!budget.HoldForRecords(uint64_t{static_cast<uint32_t>(layerCount)} * sizeof(LayerMask))) return refuse();
  BuildLayerMasks();

  Oz3::MutexLock lock(mutex);
  builtBytes = budget.Taken();
  loaded = true;
  return true;
}

void CRender::Object::PrepareTextureMaps(SceneModel& scene) {
  textureMaps.reserve(scene.textureMaps.size());
  for (const SceneTextureMap& s : scene.textureMaps) {
    ModelTextureMap map(&*arena);
    map.uoff.assign(s.uoff.begin(), s.uoff.end());
    map.voff.assign(s.voff.begin(), s.voff.end());
    map.uscl.assign(s.uscl.begin(), s.uscl.end());
    map.vscl.assign(s.vscl.begin(), s.vscl.end());
    map.file = s.file >= 0 && static_cast<size_t>(s.file) < textureRefs.size() ? s.file : -1;
    textureMaps.push_back(std::move(map));
  }
}

const std::string* CRender::Object::TextureFileName(int material, int slot) const {
  if (material < 0 || static_cast<size_t>(material) >= materials.size() || slot < 0 ||
      slot >= ModelMaterial::kSlots)
    return nullptr;
  int32_t map = materials[material].slots[slot];
  if (map <= 0 || static_cast<size_t>(map) >= textureMaps.size()) return nullptr;
  int32_t file = textureMaps[map].file;
  if (file < 0) return nullptr;
  return &textureRefs[file].name;
}
