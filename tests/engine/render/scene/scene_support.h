// Shared by the scene tests: writing a scene into a fresh folder and loading it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/core/crender.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"
#include "tests/support/recording_device.h"
#include "tests/support/temp_dir.h"
#include "tools/scene_author.h"
#include "tools/scene_writer.h"

namespace oztest {

// A model list's entries as a plain vector, to compare with one.
template <class T>
std::vector<T> Items(const ModelList<T>& list) {
  return std::vector<T>(list.begin(), list.end());
}

// The render core scenes load into, current for the whole test program (scene_core.cpp).
struct SceneTestCore {
  SceneTestCore() {
    core.AttachDevice(&device);
    CRender::SetCurrent(&core);
  }
  RecordingDevice device;
  CRender core{""};
};
SceneTestCore& SceneCore();

// Writes the scene (with its library and side file when it has them) as dir/name and
// loads it; the model's progress line is swallowed.
inline bool LoadScene(const tools::SceneFiles& scene, CRender::Object& model, const TempDir& dir,
                      const std::string& name = "scene.3dn") {
  const std::string path = dir.file(name);
  if (!tools::WriteScene(path, scene)) return false;
  testing::internal::CaptureStdout();
  bool ok = model.Load(path, nullptr);
  testing::internal::GetCapturedStdout();
  return ok;
}

// What a load built, as bytes: every list of the node table, meshes, lights, cameras and
// texture maps, with its length; only "failed" for a failed load.
inline std::string ModelBytes(const CRender::Object& model, bool ok) {
  if (!ok) return "failed";
  std::string out("ok");
  auto add = [&out](const void* p, size_t n) {
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(static_cast<const char*>(p), n);
  };
  auto list = [&add](const auto& items) { add(items.data(), items.size() * sizeof(items[0])); };
  for (const ModelNodeData& d : model.nodeData) {
    out += d.name + '|' + d.userText + '|';
    list(d.keys);
    list(d.keyEnds);
    list(d.children);
    add(&d.inverseBind, sizeof d.inverseBind);
  }
  list(model.nameIndex);
  for (const ModelVertexBuffer& b : model.vertexBuffers) list(b.bytes);
  for (const ModelMesh& m : model.meshes) {
    list(m.visibility);
    list(m.streams);
    list(m.elementStream);
    for (const MeshPart& part : m.parts) list(part.indices);
  }
  for (const ModelLight& light : model.lights) list(light.colour);
  for (const ModelList<float>& fov : model.cameras) list(fov);
  for (const ModelTextureMap& map : model.textureMaps)
    for (const ModelList<float>* track : {&map.uoff, &map.voff, &map.uscl, &map.vscl}) list(*track);
  return out;
}

inline bool Near(const float* a, const float* b, int n, float eps = 1e-4f) {
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(a[i] - b[i]) <= eps * (1 + std::fabs(b[i])))) return false;
  return true;
}

// A frame on the core the scenes load into, camera at the origin looking down -Z; the
// frame ends with the test, before the models it made are freed.
class SceneFrameTest : public ::testing::Test {
 protected:
  SceneFrameTest() : core(SceneCore().core), device(SceneCore().device) {
    Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 1.0f, 1000.0f);
    BeginFrame();
  }
  ~SceneFrameTest() override {
    if (core.HasTarget()) EndFrame();
  }

  void BeginFrame() {
    core.SetTarget(nullptr, 0, 1.0f);
    const float eye[3] = {0, 0, 0};
    const float view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    core.SetCamera(eye, projection, view);
  }
  void EndFrame() { core.RenderFrame(true, true, true); }

  // A model that outlives the test's frame.
  CRender::Object& NewModel() { return *models.emplace_back(std::make_unique<CRender::Object>()); }
  bool Load(const tools::SceneFiles& files, CRender::Object& model,
            const std::string& name = "s.3dn") {
    return LoadScene(files, model, dir, name);
  }

  // Every queued item of the model, by the name of its mesh's node.
  std::map<std::string, RenderItem> Items(const CRender::Object& model) const {
    std::map<int, std::string> names;
    for (size_t n = 0; n < model.nodes.size(); ++n)
      if (model.nodes[n].kind == ModelNode::kMesh) names[model.nodes[n].index] = model.nodeData[n].name;
    std::map<std::string, RenderItem> out;
    for (const auto* list : {&core.OpaqueItems(), &core.TranslucentItems()})
      for (const RenderItem& item : *list)
        if (item.model == &model) out[names[item.mesh]] = item;
    return out;
  }
  std::set<std::string> Submitted(const CRender::Object& model) const {
    std::set<std::string> out;
    for (const auto& [name, item] : Items(model)) out.insert(name);
    return out;
  }

  CRender& core;
  RecordingDevice& device;
  Oz3::Matrix4 projection;
  TempDir dir;
  std::vector<std::unique_ptr<CRender::Object>> models;
};

// A strip of n vertices along x with one triangle ending at vertex `last` (n - 1 by
// default).
inline tools::AuthorMesh StripMesh(uint32_t n, int material, int64_t last = -1) {
  tools::AuthorMesh mesh;
  for (uint32_t i = 0; i < n; ++i) {
    mesh.positions.push_back({float(i), float(i % 2), 0});
    mesh.normals.push_back({0, 0, 1});
  }
  uint32_t end = last < 0 ? n - 1 : static_cast<uint32_t>(last);
  mesh.parts.push_back({{{0, 1, end}}, material});
  return mesh;
}

// A skinned scene written by hand: bones on nodes 1 and 2 (node 2 below node 1), and
// meshes whose vertex buffers carry bone and weight channels.
inline tools::SceneFiles SkinnedScene() {
  tools::SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  int bone1 = author.AddNode("bone1", 0, 0, {tools::TranslationMatrix(0, 1, 0)});
  int bone2 = author.AddNode("bone2", bone1, 0, {tools::TranslationMatrix(0, 2, 0)});
  author.AddMesh("skinA", 0, 1, {Matrix34::Identity()}, StripMesh(4, m));
  tools::AuthorMesh withUv = StripMesh(5, m);
  withUv.uvs.assign(5, {0.5f, 0.5f, 0});
  author.AddMesh("skinB", 0, 1, {Matrix34::Identity()}, withUv);
  author.AddMesh("plain", 0, 2, {Matrix34::Identity()}, StripMesh(3, m));
  tools::SceneFiles files = author.Finish();
  SceneModel& s = files.model;
  s.bones.resize(3);
  s.bones[1].node = bone2;  // bone 1 sits on the deeper node
  s.bones[2].node = bone1;
  s.bones[1].inv0_matrix = Matrix34ToFile(tools::TranslationMatrix(0, -2, 0));
  s.bones[2].inv0_matrix = Matrix34ToFile(tools::TranslationMatrix(0, -1, 0));
  s.bones[1].matrix = s.nodes[bone2].matrix;
  s.bones[2].matrix = s.nodes[bone1].matrix;
  s.nodes[bone2].bone = 1;
  s.nodes[bone1].bone = 2;
  for (int mesh : {1, 2}) {
    s.meshes[mesh].is_skined = 1;
    SceneVertexBuffer& vb = s.vertexBuffers[s.triangleBuffers[s.meshes[mesh].trianglebuffer].vertexbuffer];
    size_t n = vb.xyz.size();
    vb.bone[0].assign(n, 1);
    vb.bone[1].assign(n, 2);
    vb.bone[1][0] = 77;  // no such bone
    vb.weight[0].assign(n, 0.5f);
    vb.weight[1].assign(n, 0.25f);
    vb.weight[2].assign(n, 0.125f);
  }
  return files;
}

}  // namespace oztest
