// Model cores built in memory for the render core's tests and benchmarks.
#pragma once

#include <string>

#include "engine/render/core/crender.h"
#include "engine/render/core/image.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"
#include "tests/support/recording_device.h"

namespace oztest {

// A loaded model core with meshes of one part each; every part has an index buffer of its
// own, so a draw tells which part it was.
class TestModel {
 public:
  explicit TestModel(RecordingDevice& device) : device_(device) {
    object.device = &device;
    object.loaded = true;
    object.textureMaps.emplace_back();  // position 0: none
  }

  int AddMaterial(const std::string& name, int blendClass = ModelMaterial::kOpaque) {
    ModelMaterial m;
    m.name = name;
    m.blendClass = blendClass;
    m.opacity = 1;
    object.materials.push_back(m);
    return static_cast<int>(object.materials.size()) - 1;
  }
  ModelMaterial& Material(int m) { return object.materials[m]; }

  // A texture map holding a new device texture; returns its position.
  int AddTextureMap(DeviceTexture* texture) {
    ModelTextureMap map;
    map.texture = texture;
    object.textureMaps.push_back(map);
    return static_cast<int>(object.textureMaps.size()) - 1;
  }

  int AddMesh(int material, float radius = 1.0f) {
    ModelMesh mesh;
    mesh.radius = radius;
    mesh.streams.resize(2);
    MeshPart part;
    part.material = material;
    part.indexBuffer = device_.CreateIndexBuffer(6, false);
    part.indexCount = 6;
    part.maxIndex = 3;
    mesh.parts.push_back(part);
    object.meshes.push_back(mesh);
    return static_cast<int>(object.meshes.size()) - 1;
  }
  ModelMesh& Mesh(int mesh) { return object.meshes[mesh]; }
  DataBuffer* PartBuffer(int mesh, int part = 0) {
    return object.meshes[mesh].parts[part].indexBuffer;
  }

  CRender::Object object;

 private:
  RecordingDevice& device_;
};

inline Matrix34 Translation(float x, float y, float z) {
  Matrix34 m = Matrix34::Identity();
  m.m[3] = x, m.m[7] = y, m.m[11] = z;
  return m;
}

}  // namespace oztest
