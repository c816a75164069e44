/*
 * Checks the scene lint from both sides: the sample scene must give no report, and a scene with
 * one deliberate change must give the expected message, or none where a companion file repairs it.
 * The lint is run on a scene in memory and on the same scene written to disk, where the side file
 * adds ".xml" to the scene's path and the library adds "mat". Cases start from a new copy of the
 * sample scene, so changes do not mix. Where several scenes are written to one path, the results
 * depend on the writer removing companions left by the scene before, which the last test checks.
 */
#include "tools/scene_lint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/engine/render/scene/scene_support.h"
#include "tools/sample_scene.h"
#include "tools/scene_author.h"

namespace {

// A newline ends each line, so a clean scene gives an empty string and a single message can be
// compared exactly.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(SceneLint, TheSampleSceneIsCleanAndLoadsFromDisk) {
  tools::SceneFiles sample = tools::SampleScene();
  EXPECT_EQ(Joined(tools::LintScene(sample)), "");
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteScene(dir.file("s.3dn"), sample));
  EXPECT_EQ(Joined(tools::LintSceneFile(dir.file("s.3dn"))), "");
  // Forty patterned bytes do not make a scene. The exact comparison also shows that such a file
  // gives one message and nothing more.
  oztest::WriteBytes(dir.file("bad.3dn"), oztest::PatternBytes(40));
  EXPECT_EQ(Joined(tools::LintSceneFile(dir.file("bad.3dn"))), dir.file("bad.3dn") + ": not a scene file that loads\n");
  // A folder named like a scene is reported, not thrown on.
  std::filesystem::create_directory(dir.file("d.3dn"));
  testing::internal::CaptureStderr();
  EXPECT_EQ(Joined(tools::LintSceneFile(dir.file("d.3dn"))), dir.file("d.3dn") + ": not a scene file that loads\n");
  testing::internal::GetCapturedStderr();
}

// Each trap, set in the sample scene, is named by the lint.
TEST(SceneLint, NamesEveryTrapThatLoadsButDrawsWrongly) {
  // Returns a reference into the scene, so callers edit it in place. A name missing from the
  // sample scene throws, which fails the test instead of changing some other node.
  auto node = [](SceneModel& s, const char* name) -> SceneNode& {
    for (SceneNode& n : s.nodes)
      if (n.name == name) return n;
    throw std::runtime_error(name);
  };
  struct Case {
    // A fragment of the message, enough to tell this problem from the others.
    const char* expect;
    std::function<void(tools::SceneFiles&)> trap;
  };
  // Index 1 is the first real record of a kind, since position 0 is a dummy.
  const std::vector<Case> cases = {
      {"has no visibility track", [](tools::SceneFiles& f) { f.model.meshes[1].visibility.clear(); }},
      {"has no inverse bind matrix", [](tools::SceneFiles& f) { f.model.meshes[1].inv0_matrix = Matrix44{}; }},
      {"another matrix track than the node",
       [](tools::SceneFiles& f) { f.model.meshes[1].matrix[0].m[12] += 1; }},
      {"has no maxmat", [](tools::SceneFiles& f) { f.model.materials[1].maxmat.clear(); }},
      {"opacity 0.5, not 1.0",
       [](tools::SceneFiles& f) {
         // With 0.5 here the lint must report "opacity 0.5, not 1.0". The same change with the
         // library's MatColor left in place goes unreported, as a case of the next test shows.
         f.model.materials[1].maxmat[0][26] = 0.5f;
         // The library's colour would set the opacity again.
         std::erase_if(f.library[0].params, [](const tools::LibraryParam& p) { return p.key == "MatColor"; });
       }},
      {"not in the material library", [](tools::SceneFiles& f) { f.library.erase(f.library.begin()); }},
      {"lacks an offset or scale track", [](tools::SceneFiles& f) { f.model.textureMaps[1].vscl.clear(); }},
      {"position 0 of each kind is a dummy", [](tools::SceneFiles& f) { f.model.materials[0].name = "real"; }},
      {"is not a record (1 to", [](tools::SceneFiles& f) { f.model.triangleBuffers[1].material[0] = 0; }},
      {"gets no visibility set", [&](tools::SceneFiles& f) { node(f.model, "layer_sentinel").layer_number = 2; }},
      {"looks along its -Z axis", [&](tools::SceneFiles& f) {
         SceneModel& s = f.model;
         SceneNode& camera = node(s, "Camera002");
         // Negating one element of an axis turns the camera's frame into its mirror image.
         for (Matrix44& m : camera.matrix) m.m[0] = -m.m[0];  // mirrored
         // The camera record carries its own copy of the track. Both are changed alike, so that
         // the mirroring is the only difference from a sound scene.
         s.cameras[camera.camera].matrix = camera.matrix;
       }},
      {"loops every 30 frames, but the scene has 40 frames", [](tools::SceneFiles& f) { f.model.frames = 40; }},
      {"names a vertex beyond", [](tools::SceneFiles& f) { f.model.triangleBuffers[1].parts[0][0][1] = 999; }},
      {"is in a cycle of parents", [&](tools::SceneFiles& f) {
         SceneModel& s = f.model;
         int bricks = 0;
         // A parent is stored as a record number, so the node's position is needed here and not a
         // reference to it.
         for (size_t k = 0; k < s.nodes.size(); ++k) if (s.nodes[k].name == "bricks") bricks = int(k);
         // brick_spin already hangs below bricks, so making it the parent of bricks closes the
         // loop.
         for (size_t k = 0; k < s.nodes.size(); ++k)
           if (s.nodes[k].name == "brick_spin") s.nodes[bricks].parent = int(k);
       }},
      {"is taken by node", [&](tools::SceneFiles& f) { node(f.model, "sun").name = "board"; }},
      {"layer -1 is hidden", [&](tools::SceneFiles& f) { node(f.model, "board").layer_number = -1; }},
  };
  for (const Case& c : cases) {
    tools::SceneFiles files = tools::SampleScene();
    c.trap(files);
    std::string problems = Joined(tools::LintScene(files));
    // Searches for a fragment because one trap may set off further messages. A miss does not stop
    // the remaining cases.
    EXPECT_NE(problems.find(c.expect), std::string::npos) << c.expect << "\n--- got:\n" << problems;
  }
}

// The engine applies the side file and then the material library before it draws: the
// lint judges their values, on a scene in memory and on the files on disk.
TEST(SceneLint, JudgesTheSceneWithItsSideFileAndLibraryApplied) {
  using Entry = tools::SideFileEntry;
  // Sets only the name and the layer; the other fields of the entry keep their defaults.
  auto layer = [](const char* name, int n) {
    Entry e;
    e.name = name;
    e.layer = n;
    return e;
  };
  auto node = [](SceneModel& s, const char* name) -> SceneNode& {
    for (SceneNode& n : s.nodes)
      if (n.name == name) return n;
    throw std::runtime_error(name);
  };
  struct Case {
    const char* what;
    std::function<void(tools::SceneFiles&)> change;
    const char* problem;
    // False marks the cases where the scene alone would be reported, but its side file or library
    // puts the value right.
    bool reported;
  };
  const std::vector<Case> cases = {
      {"the side file takes the sentinel down to the drawn layers",
       [&](tools::SceneFiles& f) { f.sideFile = {layer("layer_sentinel", 0)}; }, "gets no visibility set", true},
      {"the side file puts back the sentinel a scene lost",
       [&](tools::SceneFiles& f) {
         // The scene's own layer is spoiled first, so only the side file's 7 can keep the lint
         // quiet.
         node(f.model, "layer_sentinel").layer_number = 0;
         f.sideFile = {layer("layer_sentinel", 7)};
       },
       "gets no visibility set", false},
      {"the side file hides the board", [&](tools::SceneFiles& f) { f.sideFile = {layer("board", -1)}; },
       "layer -1 is hidden", true},
      {"the side file shows a board the scene hid",
       [&](tools::SceneFiles& f) {
         node(f.model, "board").layer_number = -1;
         // The name is a pattern that takes in the board. Its layer goes from -1 in the scene to
         // 0, so nothing counts as hidden any more.
         f.sideFile = {layer("b*", 0)};
       },
       "is hidden", false},
      {"the library's colour makes the scene's opacity its own",
       [](tools::SceneFiles& f) { f.model.materials[1].maxmat[0][26] = 0.5f; }, "opacity", false},
  };
  // Shared by all cases, which write to the same path. The last case has no side file and follows
  // one that does, so it needs the writer to delete the old one.
  oztest::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools::SceneFiles files = tools::SampleScene();
    c.change(files);
    testing::internal::CaptureStdout();
    const std::string inMemory = Joined(tools::LintScene(files));
    ASSERT_TRUE(tools::WriteScene(dir.file("s.3dn"), files));
    const std::string onDisk = Joined(tools::LintSceneFile(dir.file("s.3dn")));
    testing::internal::GetCapturedStdout();
    // The message must be present exactly when the case says so.
    EXPECT_EQ(inMemory.find(c.problem) != std::string::npos, c.reported) << inMemory;
    // Compares the full reports, so a companion file applied on only one of the two routes shows
    // up even outside the message sought.
    EXPECT_EQ(onDisk, inMemory);
  }
}

// Rewriting a scene without a side file or library removes the ones an earlier scene of
// the name left: the engine would apply them to the new scene.
TEST(SceneLint, ARewrittenSceneLeavesNoStaleCompanionFiles) {
  oztest::TempDir dir;
  const std::string path = dir.file("s.3dn");
  tools::SceneFiles hidden = tools::SampleScene();
  tools::SideFileEntry entry;
  entry.name = "board";
  entry.layer = -1;
  hidden.sideFile = {entry};
  ASSERT_TRUE(tools::WriteScene(path, hidden));
  // Without this check the later test for the file's absence could pass with nothing ever removed.
  ASSERT_TRUE(std::filesystem::exists(path + ".xml"));
  testing::internal::CaptureStdout();
  EXPECT_NE(Joined(tools::LintSceneFile(path)).find("layer -1 is hidden"), std::string::npos);
  testing::internal::GetCapturedStdout();

  tools::SceneFiles plain = tools::SampleScene();
  // The sample scene has no side file, so with the library cleared as well neither companion
  // should remain.
  plain.library.clear();
  ASSERT_TRUE(tools::WriteScene(path, plain));
  EXPECT_FALSE(std::filesystem::exists(path + ".xml"));
  EXPECT_FALSE(std::filesystem::exists(path + "mat"));
  // Compared with the report in memory and not with an empty one, since materials without a
  // library are themselves reported.
  EXPECT_EQ(Joined(tools::LintSceneFile(path)), Joined(tools::LintScene(plain)));
  // Writing it again, with nothing to remove, succeeds; a companion that cannot be removed
  // fails the write.
  EXPECT_TRUE(tools::WriteScene(path, plain));
  // A folder with something inside cannot be deleted by a plain remove, whereas an empty one could
  // be.
  std::filesystem::create_directory(path + ".xml");
  std::filesystem::create_directory(path + ".xml/inside");
  EXPECT_FALSE(tools::WriteScene(path, plain));
}

}  // namespace
