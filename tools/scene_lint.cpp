/*
 * Judges a scene as the engine would use it and collects one line of text per problem. LintScene
 * starts from memory and LintSceneFile from disk, but both fill an AppliedScene in the same order
 * (model, side file, material library) and hand it to Lint. Lint::Run then makes its checks one
 * after another over that read-only model, and they append to one shared list, so the order of the
 * checks is the order of the output. Input that cannot be loaded gives a single line and no check
 * runs.
 */
#include "tools/scene_lint.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "engine/core/file.h"
#include "engine/render/scene/material_library.h"
#include "engine/render/scene/scene_container.h"
#include "engine/render/scene/scene_side_file.h"

namespace tools {

namespace {

constexpr int kMaxNodes = 4096;
constexpr size_t kMaxFrames = 65535;

// What the lint judges: the scene as the engine uses it, with its side file and material
// library applied, and what the library holds.
struct AppliedScene {
  SceneModel model;
  // Stays false for a library without materials too, so Materials() then reports no name as absent
  // from it.
  bool hasLibrary = false;
  std::set<std::string> libraryNames;
  std::set<std::string> libraryColours;  // materials whose colour and opacity it sets
};

// Copies the names out because the callers' library object is gone by the time Lint runs.
void ApplyLibrary(const MaterialLibrary& library, AppliedScene& scene) {
  library.Apply(scene.model);
  scene.hasLibrary = !library.materials.empty();
  for (const auto& [name, def] : library.materials) {
    scene.libraryNames.insert(name);
    if (def.vectors.count("MatColor")) scene.libraryColours.insert(name);
  }
}

class Lint {
 public:
  explicit Lint(const AppliedScene& scene) : scene_(scene), m_(scene.model) {}

  std::vector<std::string> Run() {
    Limits();
    Dummies();
    Nodes();
    Meshes();
    Materials();
    TextureMaps();
    Cameras();
    Layers();
    Tracks();
    // A member is not moved implicitly on return. The move leaves the list spent, so Run is meant
    // for one call per object.
    return std::move(problems_);
  }

 private:
  // Formats as printf does, so a size_t needs %zu and a string its c_str(). A line longer than 511
  // characters is cut.
  template <class... Args>
  void Problem(const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    problems_.push_back(line);
  }
  static bool InRange(int32_t ref, size_t count) { return ref >= 0 && static_cast<size_t>(ref) < count; }
  // A reference to a real record: position 0 is the dummy.
  void Ref(const char* what, size_t record, const char* field, int32_t ref, size_t count) {
    // With 4 records, 1 to 3 pass, while 0, 4 and -1 are reported.
    if (ref <= 0 || static_cast<size_t>(ref) >= count)
      Problem("%s %zu: %s %d is not a record (1 to %zu)", what, record, field, ref, count - 1);
  }
  // References where 0 means none.
  void OptionalRef(const char* what, size_t record, const char* field, int32_t ref, size_t count) {
    if (ref != 0) Ref(what, record, field, ref, count);
  }

  void Limits() {
    if (m_.nodes.size() > kMaxNodes) Problem("the scene has %zu nodes; at most %d load", m_.nodes.size(), kMaxNodes);
    // The negated form also reports a NaN, which fails both comparisons.
    if (!(m_.frames >= 0 && m_.frames <= kMaxFrames)) Problem("Frames %g is outside 0 to %zu", m_.frames, kMaxFrames);
  }

  template <class T>
  void Dummy(const char* kind, const std::vector<T>& records) {
    if (!records.empty() && !(records[0] == T{}))
      Problem("%s 0 carries data: position 0 of each kind is a dummy that references cannot reach", kind);
  }
  void Dummies() {
    Dummy("vertex buffer", m_.vertexBuffers);
    Dummy("triangle buffer", m_.triangleBuffers);
    Dummy("mesh", m_.meshes);
    Dummy("bone", m_.bones);
    Dummy("node", m_.nodes);
    Dummy("material", m_.materials);
    Dummy("texture map", m_.textureMaps);
    Dummy("file", m_.files);
    Dummy("camera", m_.cameras);
    Dummy("light", m_.lights);
  }

  // The node's record kind whose track the loader takes, and the record's matrix array.
  void SameTrack(size_t k, const char* kind, const std::vector<Matrix44>& record) {
    // A different number of keys is enough to differ. Two empty tracks agree here, and Nodes()
    // reports the node's empty one itself.
    if (!(record == m_.nodes[k].matrix))
      Problem("node %zu \"%s\": its %s record carries another matrix track than the node", k,
              m_.nodes[k].name.c_str(), kind);
  }

  void Nodes() {
    std::map<std::string, size_t> names;
    for (size_t k = 1; k < m_.nodes.size(); ++k) {
      const SceneNode& n = m_.nodes[k];
      // Parent 0 is the root and passes. A node that fails here skips the remaining checks of this
      // loop, and its name is not entered for the duplicate test.
      if (!InRange(n.parent, m_.nodes.size()) || static_cast<size_t>(n.parent) == k) {
        Problem("node %zu \"%s\": parent %d is not a node", k, n.name.c_str(), n.parent);
        continue;
      }
      // The first holder keeps the name: if nodes 2, 5 and 7 share one, 5 and 7 both point to node
      // 2.
      auto [it, added] = names.try_emplace(n.name, k);
      if (!added) Problem("node %zu: the name \"%s\" is taken by node %zu", k, n.name.c_str(), it->second);
      OptionalRef("node", k, "mesh", n.mesh, m_.meshes.size());
      OptionalRef("node", k, "bone", n.bone, m_.bones.size());
      OptionalRef("node", k, "camera", n.camera, m_.cameras.size());
      OptionalRef("node", k, "light", n.light, m_.lights.size());
      // OptionalRef reports but does not stop, so the range is tested again before indexing.
      // InRange accepts 0, hence the second test that skips the dummy.
      if (InRange(n.mesh, m_.meshes.size()) && n.mesh) SameTrack(k, "mesh", m_.meshes[n.mesh].matrix);
      if (InRange(n.bone, m_.bones.size()) && n.bone) SameTrack(k, "bone", m_.bones[n.bone].matrix);
      if (InRange(n.camera, m_.cameras.size()) && n.camera) SameTrack(k, "camera", m_.cameras[n.camera].matrix);
      if (InRange(n.light, m_.lights.size()) && n.light) SameTrack(k, "light", m_.lights[n.light].matrix);
      if (n.matrix.empty()) Problem("node %zu \"%s\" has no matrix track", k, n.name.c_str());
      if (n.layer_number < 0 || n.layer_number >= kMaxNodes)
        Problem("node %zu \"%s\": layer %d is hidden (layers are 0 to %d)", k, n.name.c_str(), n.layer_number,
                kMaxNodes - 1);
    }
    // Every node must reach the root through its parents.
    for (size_t k = 1; k < m_.nodes.size(); ++k) {
      // A chain without a cycle reaches 0 in fewer steps than there are nodes, so a higher count
      // means a cycle. With 3 nodes where 1 and 2 are each other's parent, steps ends at 5, above
      // 3, and both are reported, as is a node whose parents merely lead into a cycle. A parent
      // out of range stops the walk early with a low count, so it is not mistaken for one.
      size_t p = k, steps = 0;
      while (p != 0 && InRange(m_.nodes[p].parent, m_.nodes.size()) && steps++ <= m_.nodes.size())
        p = static_cast<size_t>(m_.nodes[p].parent);
      if (p != 0 && steps > m_.nodes.size())
        Problem("node %zu \"%s\" is in a cycle of parents", k, m_.nodes[k].name.c_str());
    }
  }

  void Meshes() {
    for (size_t i = 1; i < m_.meshes.size(); ++i) {
      const SceneMesh& mesh = m_.meshes[i];
      if (mesh.visibility.empty())
        Problem("mesh %zu \"%s\" has no visibility track: an empty track hides it", i, mesh.name.c_str());
      if (mesh.is_skined == 0 && mesh.inv0_matrix == Matrix44{})
        Problem("mesh %zu \"%s\" is not skinned and has no inverse bind matrix: its vertices collapse", i,
                mesh.name.c_str());
      Ref("mesh", i, "trianglebuffer", mesh.trianglebuffer, m_.triangleBuffers.size());
      // Ref has already reported a bad index; this keeps it from being used. Index 0 is reported
      // too but is in range, so the dummy buffer is still examined.
      if (!InRange(mesh.trianglebuffer, m_.triangleBuffers.size())) continue;
      const SceneTriangleBuffer& tb = m_.triangleBuffers[mesh.trianglebuffer];
      Ref("triangle buffer", static_cast<size_t>(mesh.trianglebuffer), "vertexbuffer", tb.vertexbuffer,
          m_.vertexBuffers.size());
      // With no usable vertex buffer the count is 0, so the first triangle of each part is
      // reported as well.
      size_t vertices = InRange(tb.vertexbuffer, m_.vertexBuffers.size()) ? m_.vertexBuffers[tb.vertexbuffer].xyz.size() : 0;
      if (tb.material.size() != tb.parts.size())
        Problem("mesh %zu \"%s\": %zu triangle lists but %zu materials", i, mesh.name.c_str(), tb.parts.size(),
                tb.material.size());
      for (size_t p = 0; p < tb.parts.size(); ++p) {
        if (p < tb.material.size()) Ref("mesh part", p, "material", tb.material[p], m_.materials.size());
        for (const SceneTriangle& t : tb.parts[p]) {
          if (t[0] >= vertices || t[1] >= vertices || t[2] >= vertices) {
            Problem("mesh %zu \"%s\": part %zu names a vertex beyond its %zu", i, mesh.name.c_str(), p, vertices);
            break;
          }
        }
      }
    }
  }

  void Materials() {
    for (size_t i = 1; i < m_.materials.size(); ++i) {
      // The empty test has to come first because the next branch reads key 0. That key alone is
      // judged, and exactly: an opacity of 0.999 is reported, while a change in later keys is not.
      const SceneMaterial& mat = m_.materials[i];
      // An opacity the library sets is the material's translucency, meant as it is.
      if (mat.maxmat.empty())
        Problem("material %zu \"%s\" has no maxmat: it draws black and translucent", i, mat.name.c_str());
      else if (mat.maxmat[0][26] != 1.0f && !scene_.libraryColours.count(mat.name))
        Problem("material %zu \"%s\": maxmat opacity %g, not 1.0", i, mat.name.c_str(), mat.maxmat[0][26]);
      if (scene_.hasLibrary && !scene_.libraryNames.count(mat.name))
        Problem("material %zu \"%s\" is not in the material library: it loses its textures", i, mat.name.c_str());
      for (int slot = 0; slot < SceneMaterial::kSlots; ++slot)
        OptionalRef("material", i, "texture slot", mat.texture_map[slot], m_.textureMaps.size());
    }
  }

  void TextureMaps() {
    for (size_t i = 1; i < m_.textureMaps.size(); ++i) {
      const SceneTextureMap& t = m_.textureMaps[i];
      if (t.uoff.empty() || t.voff.empty() || t.uscl.empty() || t.vscl.empty())
        Problem("texture map %zu lacks an offset or scale track: the texture collapses to a point", i);
      Ref("texture map", i, "file", t.file, m_.files.size());
    }
  }

  void Cameras() {
    for (size_t k = 1; k < m_.nodes.size(); ++k) {
      if (m_.nodes[k].camera == 0) continue;
      for (const Matrix44& file : m_.nodes[k].matrix) {
        Matrix34 w = FileToMatrix34(file);
        float axes[3][3];
        for (int c = 0; c < 3; ++c)
          for (int r = 0; r < 3; ++r) axes[c][r] = w.at(r, c);
        bool ok = true;
        // The three columns must have length 1 and be at right angles, each within 0.001. A column
        // (0, 2, 0) has length 2 and fails, and so does a NaN, since its comparison is false.
        for (int a = 0; a < 3; ++a) {
          float len = std::sqrt(axes[a][0] * axes[a][0] + axes[a][1] * axes[a][1] + axes[a][2] * axes[a][2]);
          ok = ok && std::fabs(len - 1) < 1e-3f;
          for (int b = a + 1; b < 3; ++b)
            ok = ok && std::fabs(axes[a][0] * axes[b][0] + axes[a][1] * axes[b][1] + axes[a][2] * axes[b][2]) < 1e-3f;
        }
        // Negating one axis keeps the lengths and right angles, so mirroring needs its own test.
        if (!ok || IsMirrored(w)) {
          Problem("camera node %zu \"%s\": not a rotation; a camera looks along its -Z axis with Y up", k,
                  m_.nodes[k].name.c_str());
          break;
        }
      }
    }
  }

  void Layers() {
    // -1 means none seen. A mesh on layer 3 with nothing higher gives 3 and 3, which is reported;
    // a plain node on layer 4 raises highest to 4 and settles it. Nodes with neither mesh nor
    // light count towards highest alone.
    int highest = -1, highestDrawn = -1;
    for (size_t k = 1; k < m_.nodes.size(); ++k) {
      const SceneNode& n = m_.nodes[k];
      highest = std::max(highest, n.layer_number);
      if (n.mesh != 0 || n.light != 0) highestDrawn = std::max(highestDrawn, n.layer_number);
    }
    if (highestDrawn >= 0 && highestDrawn >= highest)
      Problem("layer %d holds meshes or lights and is the highest layer: the layer count is the highest layer "
              "number, so it gets no visibility set; add a plain node on layer %d",
              highestDrawn, highestDrawn + 1);
  }

  void Track(const char* what, size_t record, const char* name, size_t keys) {
    if (keys > kMaxFrames) Problem("%s %zu: %s has %zu keys; at most %zu load", what, record, name, keys, kMaxFrames);
    // The last key closes the loop, so a scene of 100 frames needs 101 keys. A track with one key
    // has no loop length to compare, and an empty one passes here.
    if (keys > 1 && static_cast<float>(keys - 1) != m_.frames)
      Problem("%s %zu: %s has %zu keys and loops every %zu frames, but the scene has %g frames", what, record,
              name, keys, keys - 1, m_.frames);
  }
  // The matrix tracks of meshes, bones, cameras and lights are not measured, because SameTrack
  // compares those in use with the node's own.
  void Tracks() {
    for (size_t k = 1; k < m_.nodes.size(); ++k) Track("node", k, "matrix", m_.nodes[k].matrix.size());
    for (size_t i = 1; i < m_.meshes.size(); ++i) Track("mesh", i, "visibility", m_.meshes[i].visibility.size());
    for (size_t i = 1; i < m_.cameras.size(); ++i) Track("camera", i, "fov_deg", m_.cameras[i].fov_deg.size());
    for (size_t i = 1; i < m_.lights.size(); ++i) {
      Track("light", i, "color", m_.lights[i].color.size());
      Track("light", i, "multiply", m_.lights[i].multiply.size());
    }
    for (size_t i = 1; i < m_.textureMaps.size(); ++i) {
      const SceneTextureMap& t = m_.textureMaps[i];
      Track("texture map", i, "uoff", t.uoff.size());
      Track("texture map", i, "voff", t.voff.size());
      Track("texture map", i, "uscl", t.uscl.size());
      Track("texture map", i, "vscl", t.vscl.size());
    }
  }

  // Both are references into the caller's AppliedScene, which must outlive this object.
  const AppliedScene& scene_;
  const SceneModel& m_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> LintScene(const SceneFiles& scene) {
  // Through the same bytes the writers would put on disk, applied in the engine's order.
  AppliedScene applied;
  applied.model = scene.model;
  if (!scene.sideFile.empty()) {
    SceneSideFile side;
    // Ends the lint, unlike LintSceneFile, which carries on without a side file that does not
    // load.
    if (!side.LoadText(WriteSideFile(scene.sideFile))) return {"the side file does not load"};
    side.Apply(applied.model);
  }
  if (!scene.library.empty()) {
    MaterialLibrary library;
    if (!library.ReadBytes(WriteMaterialLibrary(scene.library))) return {"a damaged material library"};
    ApplyLibrary(library, applied);
  }
  return Lint(applied).Run();
}

std::vector<std::string> LintSceneFile(const std::string& path) {
  AppliedScene applied;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(path, bytes) || !applied.model.Read(bytes)) return {path + ": not a scene file that loads"};
  // A side file that does not load changes nothing, as in the engine.
  SceneSideFile side;
  if (side.Load(path + ".xml")) side.Apply(applied.model);
  // A library that cannot be opened counts as absent and the lint goes on; one that opens but does
  // not read ends it. It comes after the side file, the same order as in LintScene.
  if (auto file = Oz3::GetFileSystem().Open(path + "mat", "r")) {
    MaterialLibrary library;
    if (!library.Read(*file)) return {path + "mat: a damaged material library"};
    ApplyLibrary(library, applied);
  }
  return Lint(applied).Run();
}

}  // namespace tools
