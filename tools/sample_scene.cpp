/*
 * Builds a 30-frame scene through SceneAuthor. Materials come first because the boxes need their
 * positions, and the group node comes before the bricks that name it as parent.
 */
#include "tools/sample_scene.h"

#include <cmath>

#include "tools/scene_author.h"

namespace tools {

SceneFiles SampleScene() {
  SceneAuthor author;
  author.SetComments("sample scene");
  int board = author.AddMaterial("board", {0.2f, 0.3f, 0.6f});
  int brick = author.AddMaterial("brick", {0.9f, 0.4f, 0.1f}, "Data/textures/brick.png");
  int glass = author.AddMaterial("glass", {0.6f, 0.9f, 1.0f}, "", "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA", 0.5f);

  // The board's half height is 0.05 and it is lowered by 0.05, so its top lies at z = 0. The
  // bricks, centred at 0.25 with half height 0.25, stand exactly on it.
  author.AddMesh("board", 0, 0, {TranslationMatrix(0, 0, -0.05f)}, BoxMesh(7.5f, 10, 0.05f, board));
  // A brick turning once around z in 30 frames: 31 keys, the last repeating the first.
  std::vector<Matrix34> spin;
  // Each key turns 12 degrees further. Frame 30 uses an exact 0 because the sine of the rounded
  // full turn would not be quite zero.
  for (int f = 0; f <= 30; ++f)
    spin.push_back(PlacementMatrix(-2, 4, 0.25f, f == 30 ? 0.0f : f * 6.2831853f / 30, 1));
  int group = author.AddNode("bricks", 0, 1, std::vector<Matrix34>(31, TranslationMatrix(0, 0, 0)));
  author.AddMesh("brick_spin", group, 1, spin, BoxMesh(0.5f, 0.25f, 0.25f, brick), std::vector<float>(31, 1.0f));
  author.AddMesh("brick_glass", group, 2, std::vector<Matrix34>(31, PlacementMatrix(2, 4, 0.25f)),
                 BoxMesh(0.5f, 0.25f, 0.25f, glass), std::vector<float>(31, 1.0f));
  author.AddLight("sun", 0, 0, std::vector<Matrix34>(31, TranslationMatrix(5, -5, 20)), {1, 1, 0.9f});

  std::vector<Matrix34> intro;
  std::vector<float> introFov;
  for (int f = 0; f <= 30; ++f) {
    float t = static_cast<float>(f) / 30;
    // The eye moves from (0, -40, 40) to (0, -20, 20) while the angle narrows from 60 to 50,
    // ending on the view that Camera002 holds.
    float eye = 40 - 20 * t;
    intro.push_back(CameraMatrix({0, -eye, eye}, {0, 0, 0}, {0, 0, 1}));
    introFov.push_back(60 - 10 * t);
  }
  author.AddCamera("Camera001", 0, intro, introFov);
  author.AddCamera("Camera002", 0, std::vector<Matrix34>(31, CameraMatrix({0, -20, 20}, {0, 0, 0}, {0, 0, 1})),
                   std::vector<float>(31, 50.0f));
  return author.Finish();
}

}  // namespace tools
