/*
 * Turns a SceneModel into container bytes in two stages: SceneModelNodes lays the records out as
 * nodes of keyed fields, and WriteSceneContainer serialises those with counts and lengths ahead of
 * the data. VisitRecordKinds and VisitRecord drive the first stage and call back into Writer with
 * the keys and values. The root refers to records by their position in the node list, so that
 * order must hold until the bytes are written.
 */
#include "tools/scene_writer.h"

#include <type_traits>

#include "engine/render/scene/scene_record_keys.h"
#include "tools/byte_writer.h"

namespace tools {

void SceneContainerNode::AddBytes(const std::string& key, const void* data, size_t size) {
  auto* p = static_cast<const uint8_t*>(data);
  fields.emplace_back(key, std::vector<uint8_t>(p, p + size));
}

std::vector<uint8_t> WriteSceneContainer(const std::vector<SceneContainerNode>& nodes) {
  ByteWriter out;
  for (size_t i = 0; i < 64; ++i) out.U8(0);
  out.U32(static_cast<uint32_t>(nodes.size()));
  for (const SceneContainerNode& node : nodes) {
    out.U32(static_cast<uint32_t>(node.fields.size()));
    for (const auto& [key, data] : node.fields) {
      // The length includes the NUL: "Fps" is written as 4 and then four bytes.
      out.U32(static_cast<uint32_t>(key.size() + 1));
      out.Bytes(key.c_str(), key.size() + 1);
      out.U32(static_cast<uint32_t>(data.size()));
      out.Bytes(data.data(), data.size());
    }
  }
  return out.Take();
}

namespace {

// Writes what the reader would not take for its default: empty arrays and texts are left
// out, fixed-size values always written.
class Writer {
 public:
  explicit Writer(SceneContainerNode& node) : node_(node) {}

  template <class T>
  void Array(const std::string& key, const std::vector<T>& v) {
    if (!v.empty()) node_.AddArray(key, v);
  }
  void Text(const std::string& key, const std::string& s) {
    if (!s.empty()) node_.AddText(key, s);
  }
  template <class T>
  void Raw(const std::string& key, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    node_.AddBytes(key, &value, sizeof value);
  }
  void Parts(const std::string& countKey, const std::string& prefix,
             const std::vector<std::vector<SceneTriangle>>& parts) {
    node_.AddInt(countKey, static_cast<int32_t>(parts.size()));
    // An empty part is still written: the parts after it keep their numbers.
    for (size_t i = 0; i < parts.size(); ++i) node_.AddArray(prefix + std::to_string(i), parts[i]);
  }
  void TextList(const std::string& name, const std::vector<std::string>& items) {
    if (items.empty()) return;
    node_.AddInt(name + ".size()", static_cast<int32_t>(items.size()));
    // Text skips an empty item, leaving a gap in the numbers, so the size written above is what
    // tells how many there are.
    for (size_t i = 0; i < items.size(); ++i) Text(name + " " + std::to_string(i), items[i]);
  }

 private:
  SceneContainerNode& node_;
};

}  // namespace

std::vector<SceneContainerNode> SceneModelNodes(const SceneModel& model) {
  std::vector<SceneContainerNode> nodes(1);
  nodes[0].AddText("file_name", "");
  nodes[0].AddFloat("Frames", model.frames);
  nodes[0].AddFloat("Fps", model.fps);
  if (!model.comments.empty()) nodes[0].AddText("comments", model.comments);
  VisitRecordKinds(
      [&nodes](const char* kind, const auto& records) {
        std::vector<int32_t> positions;
        for (const auto& record : records) {
          // Taken before the node is added, so it is the index that node will get; the first
          // record gets 1.
          positions.push_back(static_cast<int32_t>(nodes.size()));
          nodes.emplace_back();
          Writer writer(nodes.back());
          VisitRecord(writer, record);
        }
        // The root is indexed afresh because adding nodes may move the vector's contents. For the
        // same reason a Writer serves a single record.
        if (!positions.empty()) nodes[0].AddArray(kind, positions);
      },
      model);
  return nodes;
}

std::vector<uint8_t> WriteSceneModel(const SceneModel& model) {
  return WriteSceneContainer(SceneModelNodes(model));
}

}  // namespace tools
