// Authoring scenes the way the loader expects them: world tracks in the engine's matrix
// form, mesh vertices given in the mesh's own space, and the conventions the lint checks
// (dummy records at position 0, matching node and record tracks, inverse bind matrices,
// visibility tracks, complete materials and texture maps, the layer sentinel).
#pragma once

#include <string>
#include <vector>

#include "engine/math/model_math.h"
#include "tools/scene_writer.h"

namespace tools {

Matrix34 TranslationMatrix(float x, float y, float z);
// Scale, then rotation about z (radians), then translation.
Matrix34 PlacementMatrix(float x, float y, float z, float angleZ = 0, float scale = 1);
// A camera's world matrix: its -Z axis looks from eye to target, its Y axis is up.
Matrix34 CameraMatrix(const Float3& eye, const Float3& target, const Float3& up);

struct AuthorMesh {
  struct Part {
    std::vector<SceneTriangle> triangles;
    int material = 1;  // a position returned by SceneAuthor::AddMaterial
  };
  std::vector<Float3> positions;  // in the mesh's own space
  std::vector<Float3> normals;
  std::vector<Float3> colours;
  std::vector<Float3> uvs;  // set 0
  std::vector<Part> parts;
};

// A box of the given half sizes around the origin, one part, uv set 0.
AuthorMesh BoxMesh(float hx, float hy, float hz, int material);

class SceneAuthor {
 public:
  SceneAuthor();

  void SetFps(float fps) { files_.model.fps = fps; }
  void SetComments(const std::string& text) { files_.model.comments = text; }
  // A material of one colour, optionally with a diffuse texture file and a blend mode of
  // the library ("ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA" and the like). Written to the scene
  // and to its material library. Returns its position.
  int AddMaterial(const std::string& name, Float3 colour, const std::string& texture = "",
                  const std::string& blend = "", float alpha = 1.0f);
  // Nodes take world tracks (one matrix per frame, relative to the model root) and return
  // their node position. Parent 0 is the scene root.
  int AddNode(const std::string& name, int parent, int layer, std::vector<Matrix34> world);
  int AddMesh(const std::string& name, int parent, int layer, std::vector<Matrix34> world,
              const AuthorMesh& mesh, std::vector<float> visibility = {1.0f});
  int AddCamera(const std::string& name, int parent, std::vector<Matrix34> world, std::vector<float> fovDegrees);
  int AddLight(const std::string& name, int parent, int layer, std::vector<Matrix34> world, Float3 colour);
  void AddSideFileEntry(const SideFileEntry& entry) { files_.sideFile.push_back(entry); }

  // Adds the sentinel node one layer above the highest layer in use, fills the child lists
  // and sets the frame count from the longest track. The author is spent afterwards.
  SceneFiles Finish();

 private:
  int NewNode(const std::string& name, int parent, int layer, const std::vector<Matrix34>& world);

  SceneFiles files_;
  int highestLayer_ = 0;
};

}  // namespace tools
