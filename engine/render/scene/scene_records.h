// The scene model: the plain records a ".3dn" container holds, read key by key. The root
// (container node 0) lists, per record kind, the container nodes of its records; references
// between records are positions in the referenced kind's array.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/model_math.h"

class SceneFile;

using Float3 = std::array<float, 3>;
using Float4 = std::array<float, 4>;
using Float3x3 = std::array<float, 9>;
using SceneTriangle = std::array<uint32_t, 3>;  // three vertex indices
using MaxMat = std::array<float, 28>;           // a material's parameter block

// The two root keys with a fixed meaning, and limits the reader holds every file to.
struct SceneLimits {
  // A triangle buffer of more parts, or a kind of more records, is refused: positions are
  // kept in 16 bits by the model.
  static constexpr int32_t kMaxParts = 65536;
  static constexpr size_t kMaxRecords = 32767;
  // The records of a file copy at most kCopyFactor x its size + kCopySlack bytes of arrays,
  // texts, part lists and the records themselves; beyond that the file is refused. Records
  // may share a container node, but a file that repeats one node thousands of times is no
  // scene.
  static constexpr uint32_t kCopyFactor = 16;
  static constexpr uint64_t kCopySlack = uint64_t(1) << 20;
  // A thread keeps a load's read buffer and container tables for its next load when the
  // file is at most this size; a larger file's are given back once it is read.
  static constexpr size_t kKeptFileBytes = size_t(16) << 20;
  // A load builds at most kBuildFactor x the file's size of node keys, vertex and index
  // data, with the room it builds them in: records may name one record many times over, and
  // each that names it gets a copy of what it names. The file, its records and what the
  // load makes per record take kHoldSlack first, then the same (SceneBuildBudget).
  static constexpr uint32_t kBuildFactor = 64;
  static constexpr uint64_t kHoldSlack = kCopySlack;
};

struct SceneVertexBuffer {
  std::vector<Float3> xyz;
  std::vector<Float3> normal;
  std::vector<Float3> generated[2];  // never filled: no tangent data is made
  std::vector<Float3> color;
  std::array<std::vector<Float3>, 16> uvw;
  std::vector<float> illumination;
  std::vector<float> alpha;
  std::array<std::vector<float>, 16> weight;
  std::array<std::vector<int32_t>, 16> bone;
  bool operator==(const SceneVertexBuffer&) const = default;
};

struct SceneTriangleBuffer {
  Float3 color{};
  int32_t vertexbuffer = 0;
  std::vector<std::vector<SceneTriangle>> parts;  // "triangle%d", in part order
  std::vector<int32_t> material;                  // one per part
  bool operator==(const SceneTriangleBuffer&) const = default;
};

struct SceneMesh {
  std::string name;
  int32_t node = 0;
  int32_t is_skined = 0;
  int32_t is_moving = 0;
  std::vector<float> visibility;
  std::vector<Matrix44> matrix;
  Matrix44 inv0_matrix{};
  int32_t trianglebuffer = 0;
  bool operator==(const SceneMesh&) const = default;
};

struct SceneBone {
  std::string name;
  int32_t node = 0;
  std::vector<Matrix44> matrix;
  Matrix44 inv0_matrix{};
  std::vector<Float3> dimension, center, anchor, rotation;
  float width = 0, height = 0, taper = 0;
  bool operator==(const SceneBone&) const = default;
};

struct SceneNode {
  std::string name;
  std::string type;
  std::string xref_file_name;
  std::string user_text;
  int32_t parent = 0;  // 0: the scene root
  std::vector<int32_t> subnode;
  int32_t layer_number = 0;
  int32_t is_xref = 0, is_hide = 0, is_frozen = 0, is_renderable = 0, is_group = 0;
  int32_t mesh = 0, bone = 0, camera = 0, light = 0, helper = 0;  // 0: none
  uint32_t wire_color = 0;
  std::vector<float> image_multiplier;
  std::vector<Matrix44> matrix;  // world transform per frame
  Matrix44 inv0_matrix{};
  bool operator==(const SceneNode&) const = default;
};

struct SceneMaterial {
  static constexpr int kSlots = 384;
  std::string name;
  std::array<int32_t, kSlots> texture_map{};  // texture-map position per slot, 0 = none
  int32_t shader_file = 0;
  std::vector<MaxMat> maxmat;
  bool operator==(const SceneMaterial&) const = default;
};

struct SceneTextureMap {
  float amt = 0;
  std::vector<float> uoff, voff, uscl, vscl, blur, bluroff;
  int32_t chanel = 0;
  int32_t umirror = 0, utille = 0, vmirror = 0, vtille = 0;
  std::string name;
  int32_t file = 0;
  int32_t autogencube = 0;
  bool operator==(const SceneTextureMap&) const = default;
};

struct SceneFileEntry {
  std::string file_name;
  std::vector<uint8_t> data;
  std::array<std::vector<uint8_t>, 6> data6;  // cube faces
  int32_t only_link = 0;
  bool operator==(const SceneFileEntry&) const = default;
};

struct SceneCamera {
  int32_t node = 0;
  std::vector<Matrix44> matrix;
  std::vector<float> fov_deg, near_clip, far_clip;
  bool operator==(const SceneCamera&) const = default;
};

struct SceneLight {
  int32_t node = 0;
  int32_t is_omni = 0, is_direct = 0, is_spot = 0;
  int32_t type = 0, texture = 0, shadows = 0, on = 0;
  int32_t decay_start_stop = 0, decay_inv = 0, decay_inv_sqrt = 0;
  float aspect = 0;
  // Raw words read and kept as they stand.
  uint32_t AtmosColAmt = 0, AtmosOpacity = 0, Contrast = 0, DiffuseSoft = 0, spot_circle = 0,
           spot_rectangle = 0, affect_difuse = 0, affect_specular = 0, affect_ambient = 0,
           LightAffectsShadow = 0, AtmosShadows = 0, ShadowType = 0, Overshoot = 0,
           ConeDisplay = 0;
  std::vector<float> angle_small, angle_big;
  std::vector<float> near_atten_start, near_atten_end, far_atten_start, far_atten_end, decay_start;
  std::vector<int32_t> excluded;
  std::vector<Float3> color, color_shadow;
  std::vector<float> multiply;
  std::vector<Matrix44> matrix;
  bool operator==(const SceneLight&) const = default;
};

struct SceneHelper {
  // The text lists a helper may carry, each stored as "<list>.size()" and "<list> %d".
  static constexpr const char* kTextLists[8] = {"pn_node",   "pn_int",    "pn_float",
                                                "pn_string", "p_string",  "pn_float3",
                                                "pn_float4", "pn_float3x3"};
  std::string type;
  std::vector<int32_t> p_node, p_int;
  std::vector<float> p_float;
  std::vector<Float3> p_float3;
  std::vector<Float4> p_float4;
  std::vector<Float3x3> p_float3x3;
  std::array<std::vector<std::string>, 8> textLists;  // in kTextLists order
  bool operator==(const SceneHelper&) const = default;
};

// How much of a file a read takes. The loader takes the track of a node that has a mesh,
// bone, camera or light from that record, so for loading the node's own "matrix" track is
// left empty (it still counts towards the copy budget, so the same files are refused).
// A read for loading also runs the mesh matrix clean-up (CleanMeshMatrices) as it copies
// the mesh tracks. Tools that look at every track as it stands (the lint) read everything.
enum class SceneReadScope { kEverything, kWhatLoads };

struct SceneModel {
  std::string comments;
  float frames = 0;
  float fps = 0;
  std::vector<SceneVertexBuffer> vertexBuffers;
  std::vector<SceneTriangleBuffer> triangleBuffers;
  std::vector<SceneMesh> meshes;
  std::vector<SceneBone> bones;
  std::vector<SceneNode> nodes;
  std::vector<SceneMaterial> materials;
  std::vector<SceneTextureMap> textureMaps;
  std::vector<SceneFileEntry> files;
  std::vector<SceneCamera> cameras;
  std::vector<SceneLight> lights;
  std::vector<SceneHelper> helpers;

  // Parses the container and reads every record. False when the container is damaged, a
  // count is out of bounds or the records would copy more than SceneLimits allows; the
  // model is then empty. A read for loading leaves out what the loader never uses
  // (SceneReadScope); it accepts and refuses the same files as a full read. A model read
  // again keeps its arrays' storage for the new records. `heldBytes`, when given,
  // receives what the read holds: the records with what they copied from the file, and,
  // reading bytes, the container's tables.
  bool Read(const std::vector<uint8_t>& fileBytes, SceneReadScope scope = SceneReadScope::kEverything,
            uint64_t* heldBytes = nullptr);
  bool Read(const SceneFile& container, SceneReadScope scope = SceneReadScope::kEverything,
            uint64_t* heldBytes = nullptr);
  bool operator==(const SceneModel&) const = default;
};

// Makes the first frame of every unskinned mesh's matrix track orthonormal with uniform
// scale, keeping each frame's product with the inverse bind matrix. A mesh whose first
// frame cannot be inverted is left as it is.
void CleanMeshMatrices(SceneModel& model);
