// The scene records read from a container, and the clean-up of the mesh matrices the
// loader makes after them. The read for loading must accept the same files and give the
// same records, cleaned, but for the node tracks it leaves out; read a second time into
// the same model it must give them again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/scene/scene_record_keys.h"
#include "engine/render/scene/scene_records.h"

namespace {

// Every value of a model as bytes: compared so, NaNs from the file compare equal.
struct Bytes {
  std::string out;
  void Put(const void* p, size_t n) { out.append(static_cast<const char*>(p), n); }
  void Count(size_t n) { Put(&n, sizeof n); }
  void Text(std::string_view, const std::string& text) {
    Count(text.size());
    Put(text.data(), text.size());
  }
  template <class T>
  void Raw(std::string_view, const T& value) { Put(&value, sizeof value); }
  template <class T>
  void Array(std::string_view, const std::vector<T>& values) {
    Count(values.size());
    Put(values.data(), values.size() * sizeof(T));
  }
  template <class P>
  void Parts(const std::string&, const std::string&, const P& parts) {
    Count(parts.size());
    for (const auto& part : parts) Array("", part);
  }
  void TextList(const std::string&, const std::vector<std::string>& items) {
    Count(items.size());
    for (const std::string& item : items) Text("", item);
  }
};

std::string AsBytes(const SceneModel& model) {
  Bytes bytes;
  bytes.Text("", model.comments);
  bytes.Raw("", model.frames);
  bytes.Raw("", model.fps);
  VisitRecordKinds(
      [&](const char*, const auto& records) {
        bytes.Count(records.size());
        for (const auto& record : records) VisitRecord(bytes, record);
      },
      model);
  return bytes.out;
}

bool Links(int32_t ref, size_t count) { return ref > 0 && static_cast<size_t>(ref) < count; }

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  SceneModel model;
  const bool read = model.Read(bytes);
  SceneModel loaded;
  Check(loaded.Read(bytes, SceneReadScope::kWhatLoads) == read);
  Check(loaded.Read(bytes, SceneReadScope::kWhatLoads) == read);
  if (!read) return 0;
  CleanMeshMatrices(model);
  Check(loaded.nodes.size() == model.nodes.size());
  for (size_t i = 0; i < model.nodes.size(); ++i) {
    const SceneNode& n = model.nodes[i];
    const bool linked = Links(n.mesh, model.meshes.size()) || Links(n.bone, model.bones.size()) ||
                        Links(n.camera, model.cameras.size()) || Links(n.light, model.lights.size());
    if (linked) {
      Check(loaded.nodes[i].matrix.empty());
      loaded.nodes[i].matrix = n.matrix;
    }
  }
  Check(AsBytes(loaded) == AsBytes(model));
  return 0;
}
