// The scene format spelled out: the keys of every record kind and of the root, and one
// file written byte by byte (the container layout, the keys the reader forms itself and the
// matrix layout). The other scene fixtures take their keys from the shared key table, so
// a key changed in the table shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/math/model_math.h"
#include "engine/render/scene/scene_record_keys.h"
#include "engine/render/scene/scene_records.h"
#include "tests/engine/render/scene/scene_keys_support.h"

namespace {

// Every key the table visits for a record, with the forms of part and text-list keys.
struct KeyCollector {
  std::set<std::string> keys;
  void Text(const std::string& k, std::string&) { keys.insert(k); }
  template <class T>
  void Raw(const std::string& k, T&) { keys.insert(k); }
  template <class T>
  void Array(const std::string& k, std::vector<T>&) { keys.insert(k); }
  template <class P>
  void Parts(const std::string& countKey, const std::string& prefix, P&) {
    keys.insert(countKey);
    keys.insert(prefix + "%d");
  }
  void TextList(const std::string& name, std::vector<std::string>&) { keys.insert(name); }
};

template <class R>
std::set<std::string> KeysOf() {
  R record{};
  KeyCollector collector;
  VisitRecord(collector, record);
  return collector.keys;
}

std::set<std::string> Numbered(std::set<std::string> keys, const std::vector<std::string>& stems,
                               int count, const char* open = "", const char* close = "") {
  for (const std::string& stem : stems)
    for (int i = 0; i < count; ++i) keys.insert(stem + open + std::to_string(i) + close);
  return keys;
}

TEST(SceneFormat, EveryRecordKindHasTheKeysOfTheFormat) {
  const struct {
    const char* kind;
    std::set<std::string> table, format;
  } cases[] = {
      {"vertexbuffer", KeysOf<SceneVertexBuffer>(),
       Numbered({"xyz", "normal", "color", "illumination", "alpha"}, {"uvw", "weight", "bone"}, 16)},
      {"trianglebuffer", KeysOf<SceneTriangleBuffer>(),
       {"color", "vertexbuffer", "triangle_ile", "triangle%d", "material"}},
      {"mesh", KeysOf<SceneMesh>(),
       {"name", "node", "is_skined", "is_moving", "visibility", "matrix", "inv0_matrix",
        "trianglebuffer"}},
      {"bone", KeysOf<SceneBone>(),
       {"name", "node", "matrix", "inv0_matrix", "dimension", "center", "anchor", "rotation", "width",
        "height", "taper"}},
      {"node", KeysOf<SceneNode>(),
       {"name", "type", "xref_file_name", "user_text", "parent", "subnode", "layer_number", "is_xref",
        "is_hide", "is_frozen", "is_renderable", "is_group", "mesh", "bone", "camera", "light", "helper",
        "wire_color", "image_multiplier", "matrix", "inv0_matrix"}},
      {"material", KeysOf<SceneMaterial>(), {"name", "texture_map", "shader_file", "maxmat"}},
      {"texture_map", KeysOf<SceneTextureMap>(),
       {"amt", "uoff", "voff", "uscl", "vscl", "blur", "bluroff", "chanel", "umirror", "utille",
        "vmirror", "vtille", "name", "file", "autogencube"}},
      {"file", KeysOf<SceneFileEntry>(),
       Numbered({"file_name", "data", "only_link"}, {"data6"}, 6, "[", "]")},
      {"camera", KeysOf<SceneCamera>(), {"node", "matrix", "fov_deg", "near_clip", "far_clip"}},
      {"light", KeysOf<SceneLight>(),
       {"node", "is_omni", "is_direct", "is_spot", "type", "texture", "shadows", "on",
        "decay_start_stop", "decay_inv", "decay_inv_sqrt", "aspect", "AtmosColAmt", "AtmosOpacity",
        "Contrast", "DiffuseSoft", "spot_circle", "spot_rectangle", "affect_difuse", "affect_specular",
        "affect_ambient", "LightAffectsShadow", "AtmosShadows", "ShadowType", "Overshoot", "ConeDisplay",
        "angle_small", "angle_big", "near_atten_start", "near_atten_end", "far_atten_start",
        "far_atten_end", "decay_start", "excluded", "color", "color_shadow", "multiply", "matrix"}},
      {"helper", KeysOf<SceneHelper>(),
       {"type", "p_node", "p_int", "p_float", "p_float3", "p_float4", "p_float3x3", "pn_node", "pn_int",
        "pn_float", "pn_string", "p_string", "pn_float3", "pn_float4", "pn_float3x3"}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table, c.format) << c.kind;

  SceneModel model;
  std::set<std::string> kinds;
  VisitRecordKinds([&](const std::string& key, auto&) { kinds.insert(key); }, model);
  EXPECT_EQ(kinds, (std::set<std::string>{"vertexbuffer", "trianglebuffer", "mesh", "bone", "node",
                                          "material", "texture_map", "file", "camera", "light",
                                          "helper"}));
}

// Little-endian words and keys as the container holds them, without the writers.
class Bytes {
 public:
  Bytes& Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
  }
  Bytes& Float(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return Word(v);
  }
  Bytes& Raw(std::initializer_list<uint8_t> raw) {
    bytes_.insert(bytes_.end(), raw);
    return *this;
  }
  // A field's key: its length with the NUL, the characters, the NUL.
  Bytes& Key(const char* key) {
    Word(static_cast<uint32_t>(std::strlen(key) + 1));
    bytes_.insert(bytes_.end(), key, key + std::strlen(key) + 1);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

TEST(SceneFormat, AFileWrittenByteByByteReadsAsTheFormatSays) {
  std::vector<uint8_t> header(64, 0xAB);  // not interpreted
  Bytes file;
  for (uint8_t h : header) file.Raw({h});
  file.Word(4);  // nodes
  // The root: the node, triangle buffer and helper kinds, each at its own container node.
  file.Word(4);
  file.Key("Frames").Word(4).Float(30);
  file.Key("node").Word(4).Word(1);
  file.Key("trianglebuffer").Word(4).Word(2);
  file.Key("helper").Word(4).Word(3);
  // Node record: a name and a one-frame matrix with the translation in elements 12 to 14.
  file.Word(3);
  file.Key("name").Word(4).Raw({'a', 'r', 'm', 0});
  file.Key("parent").Word(4).Word(0);
  file.Key("matrix").Word(64);
  const float matrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};  // a quarter turn about z
  for (float f : matrix) file.Float(f);
  // Triangle buffer: two parts, numbered from 0.
  file.Word(3);
  file.Key("triangle_ile").Word(4).Word(2);
  file.Key("triangle0").Word(12).Word(0).Word(1).Word(2);
  file.Key("triangle1").Word(24).Word(2).Word(1).Word(3).Word(4).Word(5).Word(6);
  // Helper: a text list as its count and one key per item, a blank before the number.
  file.Word(3);
  file.Key("pn_string.size()").Word(4).Word(2);
  file.Key("pn_string 0").Word(2).Raw({'x', 0});
  file.Key("pn_string 1").Word(3).Raw({'y', 'z', 0});

  SceneModel model;
  ASSERT_TRUE(model.Read(file.bytes()));
  EXPECT_EQ(model.frames, 30.0f);
  ASSERT_EQ(model.nodes.size(), 1u);
  EXPECT_EQ(model.nodes[0].name, "arm");
  ASSERT_EQ(model.nodes[0].matrix.size(), 1u);
  const Matrix34 m = FileToMatrix34(model.nodes[0].matrix[0]);
  const float expected[3][4] = {{0, -1, 0, 5}, {1, 0, 0, 6}, {0, 0, 1, 7}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m.at(r, c), expected[r][c]) << r << "," << c;
  // And back: the writers' conversion gives the file's order.
  const Matrix44 back = Matrix34ToFile(m);
  EXPECT_TRUE(std::equal(back.m, back.m + 16, matrix));

  ASSERT_EQ(model.triangleBuffers.size(), 1u);
  const auto& parts = model.triangleBuffers[0].parts;
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0], (std::vector<SceneTriangle>{{0, 1, 2}}));
  EXPECT_EQ(parts[1], (std::vector<SceneTriangle>{{2, 1, 3}, {4, 5, 6}}));
  ASSERT_EQ(model.helpers.size(), 1u);
  const int list = static_cast<int>(
      std::find(std::begin(SceneHelper::kTextLists), std::end(SceneHelper::kTextLists),
                std::string("pn_string")) -
      std::begin(SceneHelper::kTextLists));
  ASSERT_LT(list, 8);
  EXPECT_EQ(model.helpers[0].textLists[list], (std::vector<std::string>{"x", "yz"}));

  // The table's keys for the fixtures are these keys.
  EXPECT_EQ(oztest::KeyOf(&SceneNode::parent), "parent");
  EXPECT_EQ(oztest::PartCountKey(), "triangle_ile");
  EXPECT_EQ(oztest::PartKey(1), "triangle1");
  EXPECT_EQ(oztest::HelperListKey(list), "pn_string");
  EXPECT_EQ(oztest::KindKey(&SceneModel::textureMaps), "texture_map");
}

}  // namespace
