/*
 * Collects a scene in files_ and hands it over complete. The Add methods append records and link
 * them by position, with NewNode making the node for nodes, meshes, cameras and lights alike;
 * highestLayer_ gathers the layers that meshes and lights use. Finish comes last, because child
 * lists, the sentinel layer and the frame count depend on everything added before it.
 */
#include "tools/scene_author.h"

#include <algorithm>
#include <cmath>

namespace tools {

Matrix34 TranslationMatrix(float x, float y, float z) {
  Matrix34 m = Matrix34::Identity();
  m.m[3] = x;
  m.m[7] = y;
  m.m[11] = z;
  return m;
}

Matrix34 PlacementMatrix(float x, float y, float z, float angleZ, float scale) {
  // The scale is folded into the sine and cosine, so x and y are turned and scaled in one step
  // while z is only scaled. A quarter turn with scale 2 takes (1, 0, 0) to (0, 2, 0) before the
  // translation.
  float c = std::cos(angleZ) * scale, s = std::sin(angleZ) * scale;
  return {{c, -s, 0, x, s, c, 0, y, 0, 0, scale, z}};
}

Matrix34 CameraMatrix(const Float3& eye, const Float3& target, const Float3& up) {
  // Eye and target must differ, and up must not run along the line between them, or there is no
  // direction to normalise. The axes become the matrix columns: an eye at (0, -20, 20) looking at
  // the origin with up (0, 0, 1) gets X = (1, 0, 0) and Y = (0, 0.707, 0.707).
  float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
  NormalizeVec3(f);
  float z[3] = {-f[0], -f[1], -f[2]};
  // Y: the up vector made perpendicular to the view; X = Y x Z.
  float d = up[0] * z[0] + up[1] * z[1] + up[2] * z[2];
  float y[3] = {up[0] - d * z[0], up[1] - d * z[1], up[2] - d * z[2]};
  NormalizeVec3(y);
  float x[3] = {y[1] * z[2] - y[2] * z[1], y[2] * z[0] - y[0] * z[2], y[0] * z[1] - y[1] * z[0]};
  return {{x[0], y[0], z[0], eye[0], x[1], y[1], z[1], eye[1], x[2], y[2], z[2], eye[2]}};
}

AuthorMesh BoxMesh(float hx, float hy, float hz, int material) {
  AuthorMesh mesh;
  // Four corners per face, so every face has its own normal.
  const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  AuthorMesh::Part part;
  part.material = material;
  for (const auto& n : faces) {
    // Two axes spanning the face, ordered so that the corners turn counter-clockwise seen
    // from outside.
    int axis = n[0] != 0 ? 0 : n[1] != 0 ? 1 : 2;
    // Taking the next two axes in cyclic order makes u cross v point along the positive axis: for
    // the x faces u is y and v is z.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    float sign = n[axis];
    // Triangles index the shared vertex list, so each face starts from its own first corner: 0, 4,
    // 8 and so on up to 20.
    uint32_t base = static_cast<uint32_t>(mesh.positions.size());
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    const float half[3] = {hx, hy, hz};
    for (const auto& c : corners) {
      Float3 p{};
      p[axis] = sign * half[axis];
      p[u] = c[0] * half[u];
      // The sign mirrors v on the negative faces; without it their corners would turn clockwise
      // seen from outside.
      p[v] = c[1] * half[v] * sign;
      mesh.positions.push_back(p);
      mesh.normals.push_back({n[0], n[1], n[2]});
      mesh.uvs.push_back({(c[0] + 1) / 2, (c[1] + 1) / 2, 0});
    }
    part.triangles.push_back({base, base + 1, base + 2});
    part.triangles.push_back({base, base + 2, base + 3});
  }
  mesh.parts.push_back(part);
  return mesh;
}

namespace {

// Converts a track key by key, so an empty track stays empty.
std::vector<Matrix44> FileTrack(const std::vector<Matrix34>& world) {
  std::vector<Matrix44> track;
  for (const Matrix34& m : world) track.push_back(Matrix34ToFile(m));
  return track;
}

}  // namespace

SceneAuthor::SceneAuthor() {
  SceneModel& m = files_.model;
  m.fps = 30;
  // Position 0 of every kind is a dummy: references of 0 mean none.
  m.vertexBuffers.emplace_back();
  m.triangleBuffers.emplace_back();
  m.meshes.emplace_back();
  m.bones.emplace_back();
  m.nodes.emplace_back();
  m.materials.emplace_back();
  m.textureMaps.emplace_back();
  m.files.emplace_back();
  m.cameras.emplace_back();
  m.lights.emplace_back();
}

// Adds the scene record and the library record under the same name. The dummy holds position 0, so
// the first material returned is 1, which is also the default in AuthorMesh::Part.
int SceneAuthor::AddMaterial(const std::string& name, Float3 colour, const std::string& texture,
                             const std::string& blend, float alpha) {
  SceneModel& m = files_.model;
  SceneMaterial material;
  material.name = name;
  MaxMat words{};
  // Writes the colour into three consecutive triples: words 8 to 10, 11 to 13 and 14 to 16.
  for (int i = 0; i < 3; ++i) words[8 + i] = words[11 + i] = words[14 + i] = colour[i];
  words[23] = 0.1f;  // glossiness: specular power 10
  words[26] = 1.0f;  // the scene's opacity; translucency comes from the library
  material.maxmat.push_back(words);
  LibraryMaterial library;
  library.name = name;
  library.AddVector("MatColor", {colour[0], colour[1], colour[2], alpha});
  library.AddVector("MatParams", {0, 0, 0, 0.1f});
  if (!texture.empty()) {
    SceneFileEntry file;
    file.file_name = texture;
    file.only_link = 1;
    m.files.push_back(file);
    SceneTextureMap map;
    map.uoff = {0.0f};
    map.voff = {0.0f};
    map.uscl = {1.0f};
    map.vscl = {1.0f};
    map.name = name + " diffuse";
    // Read after the push, so it is the position of the entry just added; with the dummy in place
    // a real file never gets 0. Files are not looked up by name: two materials with one texture
    // get an entry each.
    map.file = static_cast<int32_t>(m.files.size() - 1);
    m.textureMaps.push_back(map);
    material.texture_map[16] = static_cast<int32_t>(m.textureMaps.size() - 1);
    library.AddTexture("TexDiffuse", texture);
  }
  if (!blend.empty()) library.texts.emplace_back("blend", blend);
  m.materials.push_back(material);
  files_.library.push_back(library);
  return static_cast<int>(m.materials.size() - 1);
}

// The parent must be 0 or the position of a node, as Finish uses it as an index. The child list is
// left to Finish, and the identity inverse matrix stands unless AddMesh replaces it.
int SceneAuthor::NewNode(const std::string& name, int parent, int layer, const std::vector<Matrix34>& world) {
  SceneNode node;
  node.name = name;
  node.parent = parent;
  node.layer_number = layer;
  node.matrix = FileTrack(world);
  node.inv0_matrix = Matrix34ToFile(Matrix34::Identity());
  files_.model.nodes.push_back(node);
  return static_cast<int>(files_.model.nodes.size() - 1);
}

int SceneAuthor::AddNode(const std::string& name, int parent, int layer, std::vector<Matrix34> world) {
  return NewNode(name, parent, layer, world);
}

int SceneAuthor::AddMesh(const std::string& name, int parent, int layer, std::vector<Matrix34> world,
                         const AuthorMesh& mesh, std::vector<float> visibility) {
  SceneModel& m = files_.model;
  // Finish places the sentinel one above this, so a mesh on a new highest layer has to raise it.
  highestLayer_ = std::max(highestLayer_, layer);
  // The first key is the bind pose; an empty track binds at the origin, unturned.
  const Matrix34 bind = world.empty() ? Matrix34::Identity() : world[0];
  Matrix34 inverseBind = bind;
  InvertMatrix34(inverseBind);

  // Vertices are stored in the bind pose (world space at frame 0) with the inverse bind
  // matrix that takes them back to the mesh's own space.
  SceneVertexBuffer vb;
  // A box corner at (0.5, 0.25, 0.25) on a mesh whose first key moves it to (2, 4, 0.25) is stored
  // as (2.5, 4.25, 0.5).
  for (const Float3& p : mesh.positions) {
    Float3 w;
    TransformPoint34(bind, p.data(), w.data());
    vb.xyz.push_back(w);
  }
  Matrix34 rotation = bind;
  // Normals are directions, so the translation is dropped before they are transformed.
  rotation.m[3] = rotation.m[7] = rotation.m[11] = 0;
  for (const Float3& n : mesh.normals) {
    Float3 w;
    TransformPoint34(rotation, n.data(), w.data());
    vb.normal.push_back(w);
  }
  vb.color = mesh.colours;
  vb.uvw[0] = mesh.uvs;
  m.vertexBuffers.push_back(vb);

  SceneTriangleBuffer tb;
  tb.vertexbuffer = static_cast<int32_t>(m.vertexBuffers.size() - 1);
  for (const AuthorMesh::Part& part : mesh.parts) {
    tb.parts.push_back(part.triangles);
    tb.material.push_back(part.material);
  }
  m.triangleBuffers.push_back(tb);

  int node = NewNode(name, parent, layer, world);
  SceneMesh record;
  record.name = name;
  record.node = node;
  record.visibility = std::move(visibility);
  // The track is copied from the node so that both records hold the same keys.
  record.matrix = m.nodes[node].matrix;
  record.inv0_matrix = Matrix34ToFile(inverseBind);
  record.trianglebuffer = static_cast<int32_t>(m.triangleBuffers.size() - 1);
  m.meshes.push_back(record);
  // Mesh and node point at each other, so this link can only be set once the mesh has its
  // position. Cameras and lights are tied to their nodes in the same way.
  m.nodes[node].mesh = static_cast<int32_t>(m.meshes.size() - 1);
  m.nodes[node].inv0_matrix = record.inv0_matrix;
  return node;
}

int SceneAuthor::AddCamera(const std::string& name, int parent, std::vector<Matrix34> world,
                           std::vector<float> fovDegrees) {
  SceneModel& m = files_.model;
  // Cameras sit on layer 0, so they leave highestLayer_ alone.
  int node = NewNode(name, parent, 0, world);
  SceneCamera camera;
  camera.node = node;
  camera.matrix = m.nodes[node].matrix;
  camera.fov_deg = std::move(fovDegrees);
  // The clip distances are tracks with a single key, like the light's colour and multiplier below.
  camera.near_clip = {0.1f};
  camera.far_clip = {3000.0f};
  m.cameras.push_back(camera);
  m.nodes[node].camera = static_cast<int32_t>(m.cameras.size() - 1);
  return node;
}

int SceneAuthor::AddLight(const std::string& name, int parent, int layer, std::vector<Matrix34> world,
                          Float3 colour) {
  SceneModel& m = files_.model;
  highestLayer_ = std::max(highestLayer_, layer);
  int node = NewNode(name, parent, layer, world);
  SceneLight light;
  light.node = node;
  light.is_omni = 1;
  light.on = 1;
  light.color = {colour};
  light.multiply = {1.0f};
  light.matrix = m.nodes[node].matrix;
  m.lights.push_back(light);
  m.nodes[node].light = static_cast<int32_t>(m.lights.size() - 1);
  return node;
}

SceneFiles SceneAuthor::Finish() {
  SceneModel& m = files_.model;
  // The layer count is the highest layer number, whose nodes get no visibility set of
  // their own: a plain node one layer up gives every used layer its set.
  NewNode("layer_sentinel", 0, highestLayer_ + 1, {Matrix34::Identity()});
  // Emptied first so that the loop below rebuilds the lists without duplicates.
  for (SceneNode& node : m.nodes) node.subnode.clear();
  // The root's own record stays the dummy: nodes below the root are found by their parent.
  for (size_t k = 1; k < m.nodes.size(); ++k)
    if (m.nodes[k].parent != 0) m.nodes[m.nodes[k].parent].subnode.push_back(static_cast<int32_t>(k));
  // The frame count is one less than the longest track: 31 keys give 30 frames. Starting at 1
  // keeps the subtraction from going below zero.
  size_t longest = 1;
  for (const SceneNode& node : m.nodes) longest = std::max(longest, node.matrix.size());
  for (const SceneMesh& mesh : m.meshes) longest = std::max(longest, mesh.visibility.size());
  for (const SceneCamera& camera : m.cameras) longest = std::max(longest, camera.fov_deg.size());
  m.frames = static_cast<float>(longest - 1);
  return std::move(files_);
}

}  // namespace tools
