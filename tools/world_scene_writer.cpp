#include "tools/world_scene_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tools/bonus_icon_writer.h"
#include "tools/scene_author.h"

namespace tools {
namespace {

constexpr float kPi = 3.14159265f;

struct Palette {
  Float3 floor[4];      // board variants (layers 0-3)
  Float3 border[4];     // borders (layers 4-7)
  Float3 ground[4];     // surroundings (layers 8-11)
  Float3 light;
  float elementHue;     // where the element colours start on the colour wheel
};

// Each world has its own mood: a night blue, a forest, a desert, a volcano. Every floor
// stays dark enough for the white ball to stand out from it at 3:1 or more as lit.
Palette PaletteOf(int world) {
  switch (world) {
    case 2:
      return {{{0.10f, 0.30f, 0.12f}, {0.14f, 0.34f, 0.10f}, {0.08f, 0.26f, 0.16f}, {0.16f, 0.28f, 0.08f}},
              {{0.45f, 0.30f, 0.15f}, {0.50f, 0.36f, 0.18f}, {0.40f, 0.26f, 0.12f}, {0.55f, 0.40f, 0.20f}},
              {{0.05f, 0.18f, 0.06f}, {0.06f, 0.20f, 0.04f}, {0.04f, 0.16f, 0.08f}, {0.08f, 0.14f, 0.04f}},
              {1.0f, 1.0f, 0.85f},
              0.10f};
    case 3:
      return {{{0.34f, 0.24f, 0.15f}, {0.37f, 0.27f, 0.17f}, {0.32f, 0.22f, 0.13f}, {0.36f, 0.24f, 0.15f}},
              {{0.35f, 0.22f, 0.10f}, {0.40f, 0.26f, 0.12f}, {0.30f, 0.20f, 0.08f}, {0.42f, 0.28f, 0.14f}},
              {{0.40f, 0.32f, 0.18f}, {0.44f, 0.36f, 0.20f}, {0.36f, 0.28f, 0.16f}, {0.46f, 0.34f, 0.18f}},
              {1.0f, 0.95f, 0.80f},
              0.55f};
    case 4:
      return {{{0.25f, 0.06f, 0.04f}, {0.30f, 0.08f, 0.05f}, {0.22f, 0.05f, 0.06f}, {0.28f, 0.10f, 0.04f}},
              {{0.15f, 0.15f, 0.15f}, {0.20f, 0.18f, 0.16f}, {0.12f, 0.12f, 0.12f}, {0.22f, 0.20f, 0.18f}},
              {{0.12f, 0.03f, 0.02f}, {0.16f, 0.04f, 0.02f}, {0.10f, 0.02f, 0.03f}, {0.14f, 0.05f, 0.02f}},
              {1.0f, 0.75f, 0.6f},
              0.35f};
    default:
      return {{{0.08f, 0.12f, 0.35f}, {0.10f, 0.10f, 0.40f}, {0.06f, 0.14f, 0.30f}, {0.12f, 0.08f, 0.36f}},
              {{0.55f, 0.55f, 0.65f}, {0.50f, 0.60f, 0.70f}, {0.60f, 0.55f, 0.60f}, {0.45f, 0.50f, 0.65f}},
              {{0.03f, 0.05f, 0.15f}, {0.04f, 0.04f, 0.18f}, {0.02f, 0.06f, 0.12f}, {0.05f, 0.03f, 0.16f}},
              {0.9f, 0.95f, 1.0f},
              0.0f};
  }
}

Float3 Hsv(float h, float s, float v) {
  h = h - std::floor(h);
  float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
  auto f = [s, v](float c) { return v * (1 - s + s * std::clamp(c, 0.0f, 1.0f)); };
  return {f(r), f(g), f(b)};
}

AuthorMesh Shifted(AuthorMesh mesh, float dx, float dy, float dz) {
  for (Float3& p : mesh.positions) p = {p[0] + dx, p[1] + dy, p[2] + dz};
  return mesh;
}

// A box from z = 0 up to height, centred on the z axis.
AuthorMesh Block(float hx, float hy, float height, int material) {
  return Shifted(BoxMesh(hx, hy, height / 2, material), 0, 0, height / 2);
}

// A prism of the given number of sides from z = 0 up to height around the z axis.
AuthorMesh Cylinder(float r, float height, int sides, int material) {
  AuthorMesh mesh;
  AuthorMesh::Part part;
  part.material = material;
  auto add = [&mesh](Float3 p, Float3 n) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back({0, 0, 0});
    return static_cast<uint32_t>(mesh.positions.size() - 1);
  };
  uint32_t top = add({0, 0, height}, {0, 0, 1}), bottom = add({0, 0, 0}, {0, 0, -1});
  for (int i = 0; i < sides; ++i) {
    float a0 = 2 * kPi * i / sides, a1 = 2 * kPi * (i + 1) / sides;
    Float3 p0{r * std::cos(a0), r * std::sin(a0), 0}, p1{r * std::cos(a1), r * std::sin(a1), 0};
    float am = (a0 + a1) / 2;
    Float3 n{std::cos(am), std::sin(am), 0};
    uint32_t b0 = add(p0, n), b1 = add(p1, n), t1 = add({p1[0], p1[1], height}, n), t0 = add({p0[0], p0[1], height}, n);
    part.triangles.push_back({b0, b1, t1});
    part.triangles.push_back({b0, t1, t0});
    uint32_t c0 = add({p0[0], p0[1], height}, {0, 0, 1}), c1 = add({p1[0], p1[1], height}, {0, 0, 1});
    part.triangles.push_back({top, c0, c1});
    uint32_t d0 = add(p0, {0, 0, -1}), d1 = add(p1, {0, 0, -1});
    part.triangles.push_back({bottom, d1, d0});
  }
  mesh.parts.push_back(part);
  return mesh;
}

// A sphere around the origin.
AuthorMesh Sphere(float r, int material, int rings = 6, int segments = 10) {
  AuthorMesh mesh;
  AuthorMesh::Part part;
  part.material = material;
  for (int i = 0; i <= rings; ++i) {
    float t = kPi * i / rings;
    for (int j = 0; j <= segments; ++j) {
      float p = 2 * kPi * j / segments;
      Float3 n{std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
      mesh.positions.push_back({n[0] * r, n[1] * r, n[2] * r});
      mesh.normals.push_back(n);
      mesh.uvs.push_back({float(j) / segments, float(i) / rings, 0});
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      uint32_t a = uint32_t(i * (segments + 1) + j), b = a + uint32_t(segments + 1);
      part.triangles.push_back({a, b, b + 1});
      part.triangles.push_back({a, b + 1, a + 1});
    }
  mesh.parts.push_back(part);
  return mesh;
}

std::vector<Matrix34> Still(float x, float y, float z) { return {TranslationMatrix(x, y, z)}; }

// A capsule: a flat tile 0.76 square, the top face in its own part with the picture upright
// as the game camera sees it (scene +y up the board).
AuthorMesh CapsuleMesh(int sideMaterial, int faceMaterial) {
  AuthorMesh mesh = Block(0.38f, 0.38f, 0.24f, sideMaterial);
  AuthorMesh::Part face;
  face.material = faceMaterial;
  std::vector<SceneTriangle>& all = mesh.parts[0].triangles;
  for (size_t i = 0; i < all.size();) {
    const SceneTriangle& t = all[i];
    if (mesh.normals[t[0]][2] > 0.5f) {
      face.triangles.push_back(t);
      all.erase(all.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  for (const SceneTriangle& t : face.triangles)
    for (uint32_t v : t) mesh.uvs[v] = {mesh.positions[v][0] > 0 ? 1.0f : 0.0f, mesh.positions[v][1] > 0 ? 0.0f : 1.0f, 0};
  mesh.parts.push_back(face);
  return mesh;
}

// The boards scene's layer of each capsule part, as the game's part table numbers them.
int CapsuleLayer(const std::string& part) {
  static const char* const kParts[] = {"bonus_normal_ball", "bonus_three_balls", "bonus_spike_ball", "bonus_super_ball",
                                       "bonus_bomb", "bonus_bigger_balls", "bonus_smaller_balls", "bonus_faster_balls",
                                       "bonus_slower_balls", "bonus_wider_paddle", "bonus_narrower_paddle",
                                       "bonus_magnet_paddle", "bonus_rocket_launcher", "bonus_laser",
                                       "bonus_machine_gun", "bonus_wall", "bonus_shake", "bonus_end_level",
                                       "bonus_score"};
  for (int i = 0; i < 19; ++i)
    if (part == kParts[i]) return 18 + i;
  return 40;  // "bonus_life"
}

}  // namespace

GameCameraPose GameCamera(int world) {
  // The worlds look at the board from slightly different heights.
  float lift = 0.5f * static_cast<float>(std::clamp(world, 1, 4) - 1);
  return {{0, -15.0f, 19.0f + lift}, {0, -1.0f, 0}, {0, 0, 1}, 52.0f};
}

bool ElementAnimates(int world, int element) { return element % 15 == (world * 11) % 15; }

Float3 ElementColour(int world, int element) {
  const Palette p = PaletteOf(world);
  // Fifteen hues per shape range, brighter for the larger shapes.
  int shade = element % 15, range = element / 15;
  return Hsv(p.elementHue + shade / 15.0f, 0.75f, 0.75f + 0.05f * static_cast<float>(range % 5));
}

SceneFiles WorldBackgroundsScene(int world) {
  const Palette p = PaletteOf(world);
  SceneAuthor author;
  author.SetComments("world " + std::to_string(world) + " backgrounds");
  for (int v = 0; v < 4; ++v) {
    std::string n = std::to_string(v);
    // The board: its top at z = 0, from the top wall (scene y 7.5) down below the paddle.
    int floor = author.AddMaterial("floor_" + n, p.floor[v]);
    author.AddMesh("board_bg_" + n, 0, v, Still(0, -1.0f, -0.1f), Block(kBoardHalfWidth, 9.0f, 0.1f, floor));
    // The border: the two side rails and the top rail.
    int border = author.AddMaterial("border_" + n, p.border[v]);
    AuthorMesh rails = Shifted(Block(0.4f, 9.0f, 0.8f, border), -kBoardHalfWidth - 0.4f, -1.0f, -0.1f);
    AuthorMesh right = Shifted(Block(0.4f, 9.0f, 0.8f, border), kBoardHalfWidth + 0.4f, -1.0f, -0.1f);
    AuthorMesh top = Shifted(Block(kBoardHalfWidth + 0.8f, 0.4f, 0.8f, border), 0, kBoardHalfWidth + 0.4f, -0.1f);
    for (const AuthorMesh* m : {&right, &top}) {
      uint32_t base = static_cast<uint32_t>(rails.positions.size());
      rails.positions.insert(rails.positions.end(), m->positions.begin(), m->positions.end());
      rails.normals.insert(rails.normals.end(), m->normals.begin(), m->normals.end());
      rails.uvs.insert(rails.uvs.end(), m->uvs.begin(), m->uvs.end());
      for (SceneTriangle t : m->parts[0].triangles)
        rails.parts[0].triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    }
    author.AddMesh("board_border_" + n, 0, v + 4, Still(0, 0, 0), rails);
    // The surroundings: a wide ground under the board and its light.
    int ground = author.AddMaterial("ground_" + n, p.ground[v]);
    author.AddMesh("surroundings_" + n, 0, v + 8, Still(0, 0, -2.0f), Block(60.0f, 60.0f, 0.5f, ground));
    author.AddLight("light_" + n, 0, v + 8, Still(-4.0f + 2.0f * v, -8.0f, 30.0f), p.light);
  }
  // The intro flies in from high above the far end of the board to the game camera.
  const GameCameraPose game = GameCamera(world);
  std::vector<Matrix34> intro, still;
  std::vector<float> introFov, stillFov;
  for (int f = 0; f <= kBackgroundFrames; ++f) {
    float t = static_cast<float>(f) / kBackgroundFrames;
    float s = t * t * (3 - 2 * t);
    float turn = (1 - s) * kPi * 0.75f;
    float radius = 15.0f + (1 - s) * 20.0f, height = game.eye[2] + (1 - s) * 25.0f;
    Float3 eye{radius * std::sin(turn) * (1 - s) + game.eye[0] * s,
               -radius * std::cos(turn) * (1 - s) + game.eye[1] * s, height};
    intro.push_back(CameraMatrix(eye, game.target, game.up));
    introFov.push_back(game.fovDegrees + (1 - s) * 15.0f);
    still.push_back(CameraMatrix(game.eye, game.target, game.up));
    stillFov.push_back(game.fovDegrees);
  }
  author.AddCamera("Camera001", 0, intro, introFov);
  author.AddCamera("Camera002", 0, still, stillFov);
  SceneFiles files = author.Finish();
  // The lights hang 30 above the board: a range of 30 to 60 keeps it at full strength
  // there, where the default fall-off would leave it dim.
  for (size_t i = 1; i < files.model.lights.size(); ++i) {
    SceneLight& light = files.model.lights[i];
    light.decay_inv = 1;
    light.far_atten_start = {30.0f};
    light.far_atten_end = {60.0f};
  }
  return files;
}

SceneFiles WorldElementsScene(int world) {
  SceneAuthor author;
  author.SetComments("world " + std::to_string(world) + " elements");
  for (int id = 0; id < 75; ++id) {
    int material = author.AddMaterial("element_" + std::to_string(id), ElementColour(world, id));
    AuthorMesh mesh;
    if (id < 15) mesh = Block(0.48f, 0.48f, 0.5f, material);
    else if (id < 30) mesh = Cylinder(0.1f, 0.5f, 8, material);
    else if (id < 45) mesh = Cylinder(0.5f, 0.5f, 16, material);
    else if (id < 60) mesh = Cylinder(0.25f, 0.25f, 12, material);
    else mesh = Block(0.5f, 0.1f, 0.5f, material);
    std::vector<Matrix34> track = Still(0, 0, 0);
    std::vector<float> visibility = {1.0f};
    if (ElementAnimates(world, id)) {
      // A hop with a half turn, back at rest on the last frame.
      track.clear();
      for (int f = 0; f <= kElementFrames; ++f) {
        float t = static_cast<float>(f) / kElementFrames;
        track.push_back(PlacementMatrix(0, 0, 0.6f * std::sin(kPi * t), kPi * t));
      }
      track.back() = PlacementMatrix(0, 0, 0, 0);
      visibility.assign(kElementFrames + 1, 1.0f);
    }
    author.AddMesh("element_" + std::to_string(id), 0, id, track, mesh, visibility);
  }
  return author.Finish();
}

SceneFiles WorldBoardsScene(int world) {
  const Palette p = PaletteOf(world);
  SceneAuthor author;
  author.SetComments("world " + std::to_string(world) + " boards");
  auto still = [&author](const std::string& name, int layer, const AuthorMesh& mesh) {
    author.AddMesh(name, 0, layer, Still(0, 0, 0), mesh);
  };
  // Paddles: small 1.0, normal 2.0, big 3.0 wide, 0.5 deep; magnetic ones in steel blue.
  int paddle = author.AddMaterial("paddle", {0.85f, 0.85f, 0.9f});
  int magnet = author.AddMaterial("paddle_magnet", {0.3f, 0.5f, 0.95f});
  const char* sizes[3] = {"small", "normal", "big"};
  for (int i = 0; i < 3; ++i) {
    float half = 0.5f * static_cast<float>(i + 1);
    still(std::string("paddle_normal_") + sizes[i], i, Block(half, 0.25f, 0.4f, paddle));
    still(std::string("paddle_magn_") + sizes[i], 3 + i, Block(half, 0.25f, 0.4f, magnet));
  }
  // Weapons sit on the paddle's top.
  int metal = author.AddMaterial("weapon", {0.5f, 0.5f, 0.55f});
  still("weapon_rocket", 6, Shifted(Block(0.15f, 0.3f, 0.3f, metal), 0, 0, 0.4f));
  still("weapon_laser", 8, Shifted(Cylinder(0.15f, 0.35f, 8, metal), 0, 0, 0.4f));
  still("weapon_mgun", 10, Shifted(Block(0.1f, 0.35f, 0.2f, metal), 0, 0, 0.4f));
  // The laser beam: up the board from the paddle, flickering over its 20 frames (21 keys,
  // the last one repeating the first).
  int beam = author.AddMaterial("laser_beam", {1.0f, 0.2f, 0.2f}, "", "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA", 0.8f);
  std::vector<Matrix34> flicker;
  for (int f = 0; f <= kBoardFrames; ++f) {
    float w = 1.0f - 0.4f * std::sin(kPi * static_cast<float>(f) / kBoardFrames);
    Matrix34 m = Matrix34::Identity();
    m.m[0] = w;
    m.m[10] = w;
    flicker.push_back(m);
  }
  author.AddMesh("weapon_laser_ammo", 0, 9, flicker, Shifted(Block(0.06f, 8.0f, 0.12f, beam), 0, 8.0f, 0.3f),
                 std::vector<float>(kBoardFrames + 1, 1.0f));
  int bullet = author.AddMaterial("bullet", {1.0f, 0.9f, 0.3f});
  still("weapon_mgun_ammo", 11, Sphere(0.1f, bullet, 4, 6));
  int rocket = author.AddMaterial("rocket", {0.9f, 0.3f, 0.1f});
  still("weapon_rocket_ammo", 39, Shifted(Block(0.1f, 0.3f, 0.2f, rocket), 0, 0, 0.0f));
  // Balls, all of radius 0.35 as drawn at the ball's height; the small and big ones differ.
  struct BallKind { const char* name; int layer; float r; Float3 colour; };
  const BallKind balls[] = {{"ball_normal_normal", 12, 0.35f, {0.95f, 0.95f, 0.95f}},
                            {"ball_spike", 13, 0.35f, {0.6f, 0.6f, 0.2f}},
                            {"ball_super", 14, 0.35f, {1.0f, 0.85f, 0.2f}},
                            {"ball_bomb", 15, 0.35f, {0.15f, 0.15f, 0.15f}},
                            {"ball_normal_big", 16, 0.55f, {0.95f, 0.95f, 0.95f}},
                            {"ball_normal_small", 17, 0.2f, {0.95f, 0.95f, 0.95f}}};
  for (const BallKind& b : balls) still(b.name, b.layer, Sphere(b.r, author.AddMaterial(b.name, b.colour)));
  // Capsules: a tile per bonus in its icon's colour, the icon on its top face.
  for (const BonusKind& kind : BonusKinds()) {
    const uint32_t c = kind.tile;
    const Float3 tile{float(c >> 24) / 255.0f, float(c >> 16 & 0xFF) / 255.0f, float(c >> 8 & 0xFF) / 255.0f};
    const std::string part = kind.capsule;
    const int side = author.AddMaterial(part, tile);
    const int face = author.AddMaterial(part + "_icon", {1.0f, 1.0f, 1.0f},
                                        std::string(kBonusIconFolder) + "/" + BonusIconFile(kind.name));
    still(part, CapsuleLayer(part), CapsuleMesh(side, face));
  }
  // The protective wall across the board below the paddle, one per platform.
  int wall = author.AddMaterial("wall", p.border[0]);
  still("wall_DS", 37, Block(kBoardHalfWidth, 0.1f, 0.4f, wall));
  still("wall_PC", 38, Block(kBoardHalfWidth, 0.1f, 0.4f, wall));
  return author.Finish();
}

SceneFiles FxScene() {
  SceneAuthor author;
  author.SetComments("explosions");
  // One burst per colour value: a cube that grows and fades over 50 frames.
  for (int layer = 0; layer < kFxLayers; ++layer) {
    int m = author.AddMaterial("burst_" + std::to_string(layer), Hsv(layer / 79.0f, 0.85f, 1.0f), "",
                               "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA", 1.0f);
    std::vector<Matrix34> grow;
    std::vector<float> fade;
    for (int f = 0; f <= kFxFrames; ++f) {
      float t = static_cast<float>(f) / kFxFrames;
      grow.push_back(PlacementMatrix(0, 0, 0.25f, t * kPi, 0.3f + 1.2f * t));
      fade.push_back(1.0f - t);
    }
    author.AddMesh("burst_" + std::to_string(layer), 0, layer, grow, BoxMesh(0.5f, 0.5f, 0.5f, m), fade);
  }
  return author.Finish();
}

SceneFiles SunScene() {
  SceneAuthor author;
  author.SetComments("sun");
  int m = author.AddMaterial("sun", {1.0f, 0.9f, 0.5f});
  author.AddMesh("sun", 0, 0, Still(20.0f, 60.0f, 40.0f), Sphere(4.0f, m));
  author.AddLight("sunlight", 0, 0, Still(20.0f, 60.0f, 40.0f), {1.0f, 0.95f, 0.8f});
  return author.Finish();
}

bool WriteWorldScenes(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir + "/data_pc", ec);
  if (ec) return false;
  bool ok = true;
  for (int w = 1; w <= 4; ++w) {
    const std::string prefix = dataDir + "/data_pc/W" + std::to_string(w) + "_";
    ok = WriteScene(prefix + "backgrounds.3DN", WorldBackgroundsScene(w)) && ok;
    ok = WriteScene(prefix + "elements.3DN", WorldElementsScene(w)) && ok;
    ok = WriteScene(prefix + "boards.3DN", WorldBoardsScene(w)) && ok;
  }
  ok = WriteScene(dataDir + "/fx.3dn", FxScene()) && ok;
  ok = WriteScene(dataDir + "/sun.3dn", SunScene()) && ok;
  return ok;
}

}  // namespace tools
