// The lower layer's forwarding functions for the model cores (CRender::Object).
#include <memory>

#include "engine/render/lower_layer.h"
#include "engine/render/scene/model.h"

namespace Oz3::Lower {

// Carries a model core from construction through loading, queries and drawing to its end, keeping
// no state outside the object. LoadObject fills the object, and the names, counts and transforms
// asked for afterwards come from what it holds. The object must not be null in any call that
// queries, loads, draws or unloads it.
CRender::Object* ConstructObject() { return new CRender::Object; }

void DestroyObject(CRender::Object* object) {
  // Ownership passes to Retire here, so the caller must not use the pointer again, even when the
  // object is freed only later.
  CRender::Object::Retire(std::unique_ptr<CRender::Object>(object));
}

bool LoadObject(CRender::Object* object, const char* path,
                const CRender::Object::LoaderTriple* loader) {
  object->Load(path ? path : "", loader);
  Oz3::MutexLock lock(object->mutex);
  // Success is judged by the device the object holds after Load, read under its mutex.
  return object->device != nullptr;
}

bool IsObjectReady(CRender::Object* object) { return object->IsReady(); }

void GetObjectInfo(CRender::Object* object, float& fps, int& frameCount, int& nodeCount) {
  fps = object->fps;
  frameCount = object->frameCount;
  nodeCount = static_cast<int>(object->nodes.size());
}

bool GetObjectNodeInfo(CRender::Object* object, int node, ModelNodeInfo& out) {
  return object->GetNodeInfo(node, out);
}

const char* GetObjectNodeName(CRender::Object* object, int node) {
  // With three nodes, 0 to 2 pass, while -1 and 3 give null.
  if (node < 0 || static_cast<size_t>(node) >= object->nodeData.size()) return nullptr;
  // The text is not copied: the pointer leads into the node's own string and is good only while
  // that string lives unchanged.
  return object->nodeData[node].name.c_str();
}

int GetObjectPartTriangles(CRender::Object* object, int node, int part, int base,
                           uint32_t* indices, int* material) {
  return object->GetPartTriangles(node, part, base, indices, material);
}

const char* GetObjectMaterialName(CRender::Object* object, int material) {
  // The index is a position in the materials list, so a model without materials gives null for
  // every value. The returned name is borrowed from the object, as with node names.
  if (material < 0 || static_cast<size_t>(material) >= object->materials.size()) return nullptr;
  return object->materials[material].name.c_str();
}

void GetObjectNodeTransform(CRender::Object* object, int node, float time, Matrix34& out) {
  object->GetNodeTransform(node, time, out);
}

bool GetObjectCamera(CRender::Object* object, int node, float time, float out[16],
                     float* fovDegrees) {
  return object->GetCamera(node, time, out, fovDegrees);
}

int GetObjectMeshVertices(CRender::Object* object, int node, float* out, bool inModelSpace) {
  return object->GetMeshVertices(node, out, inModelSpace);
}

void DrawObject(CRender::Object* object, const Matrix34& matrix, float time,
                const CRender::Object::BlendEntry* blends, int blendCount, const char* layerMask,
                const CRender::MaterialTextureOverride* overrides, int overrideCount,
                const float colour[4]) {
  object->Draw(matrix, time, blends, blendCount, layerMask, overrides, overrideCount, colour);
}

bool UnloadObject(CRender::Object* object) { return object->Unload(); }

}  // namespace Oz3::Lower
