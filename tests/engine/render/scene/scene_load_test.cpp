// Loading scenes into the model core, headless: the progress line, the node table and its
// keys, lights, meshes and their buffers, layer sets.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <thread>

#include "engine/math/matrix.h"
#include "engine/render/scene/model.h"
#include "engine/render/scene/model_query.h"
#include "engine/render/scene/scene_container.h"
#include "engine/render/scene/scene_records.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/byte_writer.h"
#include "tools/sample_scene.h"
#include "tools/scene_author.h"

namespace {

using tools::SceneAuthor;
using tools::SceneFiles;
using tools::TranslationMatrix;

// Builds small scenes in memory, writes them to a temporary directory, loads them back through
// CRender::Object and compares the resulting tables with values worked out by hand or recomputed
// with the engine's own math. PlainNodes makes the bare node tree that FiveNodes, LoadPair and
// LoadLight vary for child lists, key tracks and lights. Node matrices in these scenes are world
// matrices in the file's layout, while the model's keys are relative to the parent. Checks on
// printed text capture standard output around a load, and each capture must end before the next
// begins. Built and LoadedBytes reduce a whole model to bytes, so that repeated loads can be
// compared.
Matrix44 FileTranslation(float x, float y, float z) { return Matrix34ToFile(TranslationMatrix(x, y, z)); }

// A scene of plain nodes written record by record: parents as given, one translation each.
SceneFiles PlainNodes(const std::vector<int32_t>& parents) {
  SceneFiles files;
  // Slot 0 is the root and keeps its defaults, so the parents are indices into this same table and
  // 0 means directly under the root. PlainNodes({0, 1}) makes the chain 0, 1, 2.
  files.model.nodes.resize(parents.size() + 1);
  for (size_t k = 1; k <= parents.size(); ++k) {
    SceneNode& n = files.model.nodes[k];
    n.name = "n" + std::to_string(k);
    n.parent = parents[k - 1];
    // Node k stands at world x = k whatever its parent is: in a chain, node 2 is at 2 in the world
    // and at 1 relative to node 1.
    n.matrix = {FileTranslation(float(k), 0, 0)};
  }
  return files;
}

TEST(SceneLoad, PrintsOneProgressLine) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteScene(dir.file("s.3dn"), tools::SampleScene()));
  CRender::Object model;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(model.Load(dir.file("s.3dn"), nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  // Two light lines (the dummy light and the sun) interrupt the letters. Of the two files,
  // the dummy and the brick's texture, one was loaded before the last: 500 + 500 / 2.
  EXPECT_EQ(out, "Load(" + dir.file("s.3dn") + "): DXETMRIlight 0.006500 0.000000 0.833333\n" +
                     "light 0.006500 0.000000 0.833333\nLCtVmAx lc=750\n");
  // The counter stays where the load left it, at the figure printed after lc=, and is not raised
  // to the total when the load succeeds.
  EXPECT_EQ(model.progress, 750);
  EXPECT_EQ(model.progressTotal, 1000);
  EXPECT_EQ(model.fps, 30.0f);
  EXPECT_EQ(model.frameCount, 30);
}

TEST(SceneLoad, TakesOnlyDot3dnPathsThatExistAndHoldAScene) {
  oztest::TempDir dir;
  SceneFiles files = PlainNodes({0});
  // The same scene is written under each name, so only the extension decides: its letter case does
  // not matter, but a shorter or different one is refused.
  for (const char* name : {"a.3DN", "b.3dn"}) {
    CRender::Object model;
    EXPECT_TRUE(oztest::LoadScene(files, model, dir, name)) << name;
    EXPECT_TRUE(model.IsLoaded());
  }
  for (const char* name : {"c.3d", "d.obj"}) {
    CRender::Object model;
    EXPECT_FALSE(oztest::LoadScene(files, model, dir, name)) << name;
    EXPECT_FALSE(model.IsLoaded());
  }
  {  // a path of four characters is too short even when the file exists
    // The path has to be exactly ".3dn" to be four characters long, so the file is written and
    // opened relative to the working directory instead of through dir.file.
    oztest::ScopedWorkingDir cwd(dir.path());
    ASSERT_TRUE(tools::WriteScene(".3dn", files));
    CRender::Object model;
    EXPECT_FALSE(model.Load(".3dn", nullptr));
    // The path is stored even when the load is refused.
    EXPECT_EQ(model.path, ".3dn");
  }
  oztest::WriteBytes(dir.file("empty.3dn"), {});
  oztest::WriteBytes(dir.file("junk.3dn"), oztest::PatternBytes(100));
  std::filesystem::create_directory(dir.file("folder.3dn"));
  // One model takes all four failing loads, so the checks at the end also show that none of them
  // left a node behind.
  CRender::Object model;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(model.Load(dir.file("missing.3dn"), nullptr));
  EXPECT_FALSE(model.Load(dir.file("empty.3dn"), nullptr));
  EXPECT_FALSE(model.Load(dir.file("junk.3dn"), nullptr));
  EXPECT_FALSE(model.Load(dir.file("folder.3dn"), nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // The letters show how far each load came: a missing file and a folder stop after D, while an
  // empty file and a junk file can be read and stop after X.
  EXPECT_EQ(out, "Load(" + dir.file("missing.3dn") + "): D\nLoad(" + dir.file("empty.3dn") + "): DX\nLoad(" +
                     dir.file("junk.3dn") + "): DX\nLoad(" + dir.file("folder.3dn") + "): D\n");
  EXPECT_FALSE(model.IsLoaded());
  // Without nodes a null name gives -1; in a loaded model it gives the number of nodes instead, as
  // the depth-first test checks.
  EXPECT_EQ(model.FindNode(nullptr), -1);
}

// Scene nodes 1..5 with parents 3, 0, 2, 0, 2.
SceneFiles FiveNodes(const std::vector<int32_t>& list2, const std::vector<int32_t>& list3) {
  // The tree is 2 and 4 under the root, 3 and 5 under node 2, and 1 under node 3. Only nodes 2 and
  // 3 get child lists; the root's stays empty, which by itself does not count as a disagreement.
  SceneFiles files = PlainNodes({3, 0, 2, 0, 2});
  files.model.nodes[2].subnode = list2;
  files.model.nodes[3].subnode = list3;
  return files;
}

// Loads as oztest::LoadScene does, keeping what the load printed.
bool LoadPrinting(const SceneFiles& files, CRender::Object& model, const oztest::TempDir& dir,
                  std::string& printed) {
  const std::string path = dir.file("scene.3dn");
  if (!tools::WriteScene(path, files)) return false;
  testing::internal::CaptureStdout();
  // The result is held until the capture is ended, so that a failed load does not leave standard
  // output captured; gtest allows one capture of it at a time.
  const bool ok = model.Load(path, nullptr);
  printed = testing::internal::GetCapturedStdout();
  return ok;
}

// Three parallel columns in the model's node order. Parents are model indices, not scene indices,
// and a subtree size counts the node itself, so a leaf has 1 and the root has the whole table.
struct NodeTable {
  std::vector<std::string> names;
  std::vector<int> parents;
  std::vector<int> subtree;
};

void ExpectNodeTable(const CRender::Object& model, const NodeTable& t) {
  // A wrong size returns from this helper before the loop can index past a table; the calling test
  // still goes on.
  ASSERT_EQ(model.nodes.size(), t.names.size());
  for (size_t k = 0; k < t.names.size(); ++k) {
    EXPECT_EQ(model.nodeData[k].name, t.names[k]) << k;
    EXPECT_EQ(model.nodes[k].parent, t.parents[k]) << k;
    EXPECT_EQ(model.nodeData[k].subtreeSize, t.subtree[k]) << k;
  }
}

TEST(SceneLoad, OrdersNodesDepthFirstByTheirSubnodeLists) {
  // Node 2 lists its children the other way round from the scene order.
  oztest::TempDir dir;
  CRender::Object model;
  std::string printed;
  ASSERT_TRUE(LoadPrinting(FiveNodes({5, 3}, {1}), model, dir, printed));
  EXPECT_EQ(printed.find("disagree"), std::string::npos);
  // The walk takes n2, then its list 5, 3, then n1 below n3, and last n4. Scene node 1 thus lands
  // at index 4 with parent 3, the new index of n3. Each subtree is contiguous: n2 at 1 with size 4
  // covers 1 to 4, and its next sibling n4 is at 5.
  ExpectNodeTable(model, {{"", "n2", "n5", "n3", "n1", "n4"}, {0, 0, 1, 1, 3, 0}, {6, 4, 1, 2, 1, 1}});
  EXPECT_EQ(oztest::Items(model.nodeData[0].children), (std::vector<int16_t>{1, 5}));
  EXPECT_EQ(oztest::Items(model.nodeData[1].children), (std::vector<int16_t>{2, 3}));
  EXPECT_EQ(oztest::Items(model.nodeData[3].children), (std::vector<int16_t>{4}));
  EXPECT_EQ(model.FindNode("n1"), 4);
  // One past the last index, as the table holds the root and five nodes.
  EXPECT_EQ(model.FindNode(nullptr), 6);
  EXPECT_EQ(model.FindNode("n9"), -1);
}

TEST(SceneLoad, ListsThatDisagreeWithTheParentsAreMendedFromThem) {
  // Without usable lists, children follow in scene order: n3 before n5 under n2, with n1 directly
  // after its parent n3.
  const NodeTable byParents = {{"", "n2", "n3", "n1", "n5", "n4"}, {0, 0, 1, 2, 1, 0}, {6, 4, 2, 1, 1, 1}};
  // Lists agree only if node 2 names 3 and 5, node 3 names 1, and each appears once. Every case
  // breaks this in one way, and all must end in the same table.
  struct Case {
    const char* what;
    std::vector<int32_t> list2, list3;
  } cases[] = {
      {"a node in two lists", {5, 3, 1}, {1}},
      {"a node listed twice", {5, 3, 3}, {1}},
      {"a node under another than its parent", {5, 3, 1}, {}},
      {"a node left out", {5, 3}, {}},
      {"an entry outside the scene", {5, 3, 9}, {1}},
      {"a negative entry", {5, -3}, {1}},
  };
  oztest::TempDir dir;
  for (const Case& c : cases) {
    CRender::Object model;
    std::string out;
    ASSERT_TRUE(LoadPrinting(FiveNodes(c.list2, c.list3), model, dir, out)) << c.what;
    EXPECT_NE(out.find("the node lists disagree with the parents; the parents are used"),
              std::string::npos) << c.what;
    ExpectNodeTable(model, byParents);
    // The order 5, 3 is dropped along with the bad entry: n3 at 2 now comes before n5 at 4. The
    // lists are given up as a whole, not repaired entry by entry.
    EXPECT_EQ(oztest::Items(model.nodeData[1].children), (std::vector<int16_t>{2, 4})) << c.what;
  }
  // Written without any list, the parents are used as they are.
  CRender::Object model;
  std::string printed;
  // No list at all is accepted silently, unlike the case above where node 2 has a list and only
  // node 3's is empty.
  ASSERT_TRUE(LoadPrinting(FiveNodes({}, {}), model, dir, printed));
  EXPECT_EQ(printed.find("disagree"), std::string::npos);
  ExpectNodeTable(model, byParents);
}

TEST(SceneLoad, RejectsParentCyclesAndParentsOutsideTheScene) {
  // In order: a node that is its own parent, two nodes under each other, a cycle of 2 and 3 beside
  // a sound node 1, an index past the table, and a negative one.
  const std::vector<std::vector<int32_t>> cases = {{1}, {2, 1}, {0, 3, 2}, {7}, {-1}};
  oztest::TempDir dir;
  for (const auto& parents : cases) {
    CRender::Object model;
    EXPECT_FALSE(oztest::LoadScene(PlainNodes(parents), model, dir)) << parents[0];
  }
}

TEST(SceneLoad, RejectsMoreThan4096NodesOr65535Frames) {
  oztest::TempDir dir;
  CRender::Object model;
  // The root counts towards the limit: 4095 parents make 4096 nodes, which still load, and one
  // more parent makes 4097, which do not.
  EXPECT_TRUE(oztest::LoadScene(PlainNodes(std::vector<int32_t>(4095, 0)), model, dir));
  EXPECT_EQ(model.nodes.size(), 4096u);
  EXPECT_FALSE(oztest::LoadScene(PlainNodes(std::vector<int32_t>(4096, 0)), model, dir));

  SceneFiles frames = PlainNodes({0});
  frames.model.frames = 65536;
  EXPECT_FALSE(oztest::LoadScene(frames, model, dir));
  // NaN compares false with every bound, so a plain test for too large a count would let it
  // through; it has to be refused as well.
  frames.model.frames = std::nanf("");
  EXPECT_FALSE(oztest::LoadScene(frames, model, dir));
  SceneFiles track = PlainNodes({0});
  // The limit applies to a single track as well as to the scene's frame count. The last matrix
  // differs from the others, so this track cannot shrink to one key. The key ends are 16-bit
  // values, whose largest is 65535, the length left after pop_back.
  track.model.nodes[1].matrix.assign(65536, FileTranslation(1, 2, 3));
  track.model.nodes[1].matrix.back() = FileTranslation(0, 0, 0);
  EXPECT_FALSE(oztest::LoadScene(track, model, dir));
  track.model.nodes[1].matrix.pop_back();
  EXPECT_TRUE(oztest::LoadScene(track, model, dir));
}

// Local keys of a child node under a parent, from both world tracks.
struct KeyCase {
  std::vector<Matrix44> parent;
  std::vector<Matrix44> child;
};

CRender::Object& LoadPair(CRender::Object& model, const KeyCase& c, const oztest::TempDir& dir) {
  // A chain is already in depth-first order, so scene node 2 is also index 2 in the model and
  // callers can read the child's keys from nodeData[2].
  SceneFiles files = PlainNodes({0, 1});
  files.model.nodes[1].matrix = c.parent;
  files.model.nodes[2].matrix = c.child;
  EXPECT_TRUE(oztest::LoadScene(files, model, dir));
  return model;
}

TEST(SceneLoad, LocalKeysComeFromTheChildsAndTheParentsWorldTracks) {
  oztest::TempDir dir;
  std::vector<Matrix44> thirty, fiveX, threeY;
  for (int f = 0; f < 30; ++f) thirty.push_back(FileTranslation(float(f), 0, 0));
  for (int f = 0; f < 5; ++f) fiveX.push_back(FileTranslation(float(f), 10, 0));
  for (int f = 0; f < 3; ++f) threeY.push_back(FileTranslation(0, float(f), 0));

  {  // a one-matrix parent: one key per child matrix
    CRender::Object model;
    // The parent's single matrix serves every child frame. In frame 7 the child is at (7, 0, 0)
    // and the parent at (0, 0, 5), which leaves (7, 0, -5).
    LoadPair(model, {{FileTranslation(0, 0, 5)}, thirty}, dir);
    EXPECT_EQ(model.nodeData[2].keys.size(), 30u);
    EXPECT_EQ(model.nodeData[2].keys[7].at(0, 3), 7.0f);
    EXPECT_EQ(model.nodeData[2].keys[7].at(2, 3), -5.0f);
    EXPECT_EQ(model.nodes[2].animated, 1);
  }
  {  // a static child under an animated parent: one key, relative to the parent's first
    CRender::Object model;
    // The parent's first matrix is at x = 0, so the one local key keeps x = 3. In frame 10 the
    // parent is at 10 and the child comes out at 13, though animated stays 0 because it tells only
    // of the node's own keys.
    LoadPair(model, {thirty, {FileTranslation(3, 3, 3)}}, dir);
    ASSERT_EQ(model.nodeData[2].keys.size(), 1u);
    EXPECT_EQ(model.nodeData[2].keys[0].at(0, 3), 3.0f);
    EXPECT_EQ(model.nodes[2].animated, 0);
    Matrix34 w;
    model.GetNodeTransform(2, 10, w);
    EXPECT_EQ(w.at(0, 3), 13.0f);  // it rides on the parent
  }
  {  // a parent track shorter than the child's holds its last matrix
    CRender::Object model;
    // The parent's y runs 0, 1, 2 and then stays at 2, so the child's world y of 10 becomes 10, 9,
    // 8, 8, 8 in local keys.
    LoadPair(model, {threeY, fiveX}, dir);
    ASSERT_EQ(model.nodeData[2].keys.size(), 5u);
    for (int f = 0; f < 5; ++f) {
      EXPECT_EQ(model.nodeData[2].keys[f].at(0, 3), float(f)) << f;
      EXPECT_EQ(model.nodeData[2].keys[f].at(1, 3), 10.0f - float(std::min(f, 2))) << f;
    }
  }
  {  // a node without matrices sits on its parent, and its children see through it
    SceneFiles files = PlainNodes({0, 1, 2});
    files.model.nodes[1].matrix = threeY;
    // With no matrix of its own, node 2 gets a single identity key, and node 3 is made relative to
    // the place of node 1. Node 1 is at y = 0 in frame 0, so node 3 returns to its own world y of
    // 7.
    files.model.nodes[2].matrix.clear();
    files.model.nodes[3].matrix = {FileTranslation(0, 7, 0)};
    CRender::Object model;
    ASSERT_TRUE(oztest::LoadScene(files, model, dir));
    ASSERT_EQ(model.nodeData[2].keys.size(), 1u);
    EXPECT_TRUE(model.nodeData[2].keys[0] == Matrix34::Identity());
    Matrix34 w;
    model.GetNodeTransform(3, 0, w);
    EXPECT_EQ(w.at(1, 3), 7.0f);
  }
}

// Parent frames are inverted several at a time: a singular one, wherever it falls in a
// group, alone takes the identity and prints once, and its neighbours keep their keys.
TEST(SceneLoad, ASingularParentFrameAnywhereInTheTrackTakesTheIdentityAlone) {
  oztest::TempDir dir;
  // The first and last of the nine frames and two in between, so that the singular one falls at
  // different places in a group.
  for (int singular : {0, 3, 5, 8}) {
    KeyCase c;
    for (int f = 0; f < 9; ++f) {
      c.parent.push_back(f == singular ? Matrix34ToFile(Matrix34{}) : FileTranslation(float(f), 0, 0));
      c.child.push_back(FileTranslation(10.0f + 2.0f * float(f), 1, 0));
    }
    SceneFiles files = PlainNodes({0, 1});
    files.model.nodes[1].matrix = c.parent;
    files.model.nodes[2].matrix = c.child;
    const std::string path = dir.file("singular.3dn");
    ASSERT_TRUE(tools::WriteScene(path, files));
    CRender::Object model;
    testing::internal::CaptureStdout();
    const bool loaded = model.Load(path, nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded) << singular;
    size_t failures = 0;
    for (size_t at = out.find("INVERSE FAILED!"); at != std::string::npos; at = out.find("INVERSE FAILED!", at + 1))
      ++failures;
    EXPECT_EQ(failures, 1u) << singular;
    ASSERT_EQ(model.nodeData[2].keys.size(), 9u) << singular;
    for (int f = 0; f < 9; ++f) {
      // A sound frame gives the child's 10 + 2f less the parent's f; the singular one keeps the
      // child's world x. In frame 3 that is 16 instead of 13. In frame 0 both formulas give 10, so
      // there only the message count tells the difference.
      const float x = f == singular ? 10.0f + 2.0f * float(f) : 10.0f + float(f);
      EXPECT_EQ(model.nodeData[2].keys[f].at(0, 3), x) << singular << " " << f;
      EXPECT_EQ(model.nodeData[2].keys[f].at(1, 3), 1.0f) << singular << " " << f;
    }
  }
}

TEST(SceneLoad, IdenticalNeighbourKeysAreStoredOnce) {
  SceneFiles files = PlainNodes({0});
  Matrix44 a = FileTranslation(1, 0, 0), b = FileTranslation(2, 0, 0);
  files.model.nodes[1].matrix = {a, a, b};
  oztest::TempDir dir;
  CRender::Object model;
  ASSERT_TRUE(oztest::LoadScene(files, model, dir));
  ASSERT_EQ(model.nodeData[1].keys.size(), 2u);
  EXPECT_EQ(model.nodeData[1].keys[0].at(0, 3), 1.0f);
  EXPECT_EQ(model.nodeData[1].keys[1].at(0, 3), 2.0f);
  // Each entry is the frame just past the last one its key covers: key 0 holds for frames 0 and 1,
  // key 1 for frame 2. Any code reading keys by frame has to go through these ends once neighbours
  // are merged.
  EXPECT_EQ(oztest::Items(model.nodeData[1].keyEnds), (std::vector<uint16_t>{2, 3}));
  EXPECT_EQ(model.nodeData[0].keys.size(), 1u);
  EXPECT_TRUE(model.nodeData[0].keys[0] == Matrix34::Identity());
}

TEST(SceneLoad, ADuplicateNodeNameIsReportedAndTheLaterNodeTakesIt) {
  SceneFiles files = PlainNodes({0, 0});
  files.model.nodes[2].name = "n1";
  oztest::TempDir dir;
  const std::string path = dir.file("dup.3dn");
  ASSERT_TRUE(tools::WriteScene(path, files));
  CRender::Object model;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(model.Load(path, nullptr));
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR: DUPLICATE NODE n1 in file " + path + "\n"), std::string::npos);
  EXPECT_EQ(model.FindNode("n1"), 2);
  // Two nodes share the one entry, and the nameless root has none.
  EXPECT_EQ(model.nameIndex.size(), 1u);
}

// One light record on node 1, as the case makes it.
ModelLight LoadLight(const std::function<void(SceneLight&, SceneNode&)>& make, std::string* printed = nullptr) {
  SceneFiles files = PlainNodes({0});
  // Light 0 is the dummy, so the record under test is 1. Light and node must name each other; make
  // runs after that link is set and can change both, since some settings are read from the node's
  // name.
  files.model.lights.resize(2);
  files.model.lights[1].node = 1;
  files.model.nodes[1].light = 1;
  make(files.model.lights[1], files.model.nodes[1]);
  oztest::TempDir dir;
  EXPECT_TRUE(tools::WriteScene(dir.file("l.3dn"), files));
  CRender::Object model;
  testing::internal::CaptureStdout();
  bool ok = model.Load(dir.file("l.3dn"), nullptr);
  std::string out = testing::internal::GetCapturedStdout();
  if (printed) *printed = out;
  EXPECT_TRUE(ok);
  // A failed load gives a default light, so the caller's checks fail instead of the process
  // stopping on a missing entry.
  return ok ? model.lights.at(1) : ModelLight{};
}

TEST(SceneLoad, LightColoursAreColourTimesMultiplier) {
  struct Case {
    std::vector<Float3> color;
    std::vector<float> multiply;
    std::vector<Float3> expected;
  };
  // A track with a single value is held for the whole of the other one; when both have several,
  // the shorter sets the length. Three colours with multipliers 2 and 3 therefore give two
  // results, and the third colour is dropped. Without any colour or multiplier the light is white.
  const Case cases[] = {
      {{{1, 0.5f, 0}}, {2, 4}, {{2, 1, 0}, {4, 2, 0}}},
      {{{1, 1, 1}, {0, 1, 0}}, {0.5f}, {{0.5f, 0.5f, 0.5f}, {0, 0.5f, 0}}},
      {{{1, 1, 1}, {0, 1, 0}, {1, 0, 0}}, {2, 3}, {{2, 2, 2}, {0, 3, 0}}},
      {{}, {}, {{1, 1, 1}}},
      {{{1, 1, 1}}, {}, {{1, 1, 1}}},
  };
  for (const Case& c : cases) {
    ModelLight light = LoadLight([&](SceneLight& l, SceneNode&) {
      l.color = c.color;
      l.multiply = c.multiply;
    });
    EXPECT_EQ(oztest::Items(light.colour), c.expected);
  }
}

TEST(SceneLoad, DistanceAttenuationNeedsASaneFarRange) {
  std::string printed;
  ModelLight ranged = LoadLight(
      [](SceneLight& l, SceneNode&) {
        l.decay_inv = 1;
        l.far_atten_start = {10};
        l.far_atten_end = {200};
      },
      &printed);
  EXPECT_NE(printed.find("light 10.000000 200.000000 20.000000 0.000000 0.100000 0.000000\n"), std::string::npos);
  EXPECT_EQ(ranged.attenuation[2], 0.0f);
  // The ratio r = 200 / 10 = 20 makes the linear term (r - 1) / (end - start) = 19 / 190 = 0.1 and
  // the constant term 1 - 0.1 * 10 = 0. The attenuation is thus 1 at the start and r at the end,
  // and the end is also kept as the range in entry 3.
  EXPECT_FLOAT_EQ(ranged.attenuation[1], 0.1f);
  EXPECT_NEAR(ranged.attenuation[0], 0.0f, 1e-6f);
  EXPECT_EQ(ranged.attenuation[3], 200.0f);

  ModelLight capped = LoadLight([](SceneLight& l, SceneNode&) {
    l.decay_inv = 1;
    l.far_atten_start = {1};
    l.far_atten_end = {100};  // beyond 32 x start: r = 32
  });
  EXPECT_FLOAT_EQ(capped.attenuation[1], 31.0f / 99.0f);

  // A range from 0 is one the formula takes: r = 32, so linear = 31 / 100 and constant = 1.
  ModelLight fromZero = LoadLight([](SceneLight& l, SceneNode&) {
    l.decay_inv = 1;
    l.far_atten_start = {0};
    l.far_atten_end = {100};
  });
  EXPECT_FLOAT_EQ(fromZero.attenuation[1], 0.31f);
  EXPECT_FLOAT_EQ(fromZero.attenuation[0], 1.0f);
  EXPECT_EQ(fromZero.attenuation[3], 100.0f);

  // No range, no end, a range of zero length that would divide by zero, a start that is not a
  // number, and an infinite end. Each has decay_inv set, so it is the range alone that brings the
  // default terms back.
  const std::vector<std::pair<std::vector<float>, std::vector<float>>> insane = {
      {{}, {}},
      {{10}, {}},
      {{20}, {20}},
      {{std::nanf("")}, {5}},
      {{5}, {std::numeric_limits<float>::infinity()}}};
  for (const auto& [start, end] : insane) {
    ModelLight light = LoadLight([&](SceneLight& l, SceneNode&) {
      l.decay_inv = 1;
      l.far_atten_start = start;
      l.far_atten_end = end;
    }, &printed);
    EXPECT_EQ(light.attenuation[0], 0.8333333f);
    EXPECT_EQ(light.attenuation[2], 0.0065f);
    EXPECT_EQ(light.attenuation[3], 1.0e10f);
    // The default line prints the quadratic term first and the constant term last, the reverse of
    // their order in attenuation.
    EXPECT_NE(printed.find("light 0.006500 0.000000 0.833333\n"), std::string::npos);
  }
}

TEST(SceneLoad, ShadowingSpotsGetAProjectionAndNamesSetFactorsAndFog) {
  ModelLight spot = LoadLight([](SceneLight& l, SceneNode& n) {
    l.shadows = 1;
    l.is_spot = 1;
    l.angle_big = {90};
    l.aspect = 2;
    n.name = "spot !dif=0.5 !glo=0.2";
  });
  EXPECT_EQ(spot.projector, 1);
  // The 90 degrees are the full angle: the half angle of 45 has cotangent 1, which is entry 5, and
  // dividing it by the aspect of 2 gives 0.5 for entry 0.
  EXPECT_FLOAT_EQ(spot.projection[0], 0.5f);
  EXPECT_FLOAT_EQ(spot.projection[5], 1.0f);
  EXPECT_EQ(spot.projection[10], -1.002004f);
  EXPECT_EQ(spot.projection[11], -2.004008f);
  EXPECT_EQ(spot.projection[14], -1.0f);
  EXPECT_EQ(spot.projection[15], 0.0f);
  EXPECT_EQ(spot.diffuseFactor, 0.5f);
  EXPECT_EQ(spot.globalAmbientFactor, 0.2f);
  // A factor the name does not mention stays at 1.
  EXPECT_EQ(spot.ambientFactor, 1.0f);
  EXPECT_FALSE(spot.IsFog());

  ModelLight noAngle = LoadLight([](SceneLight& l, SceneNode&) {
    l.shadows = 1;
    l.is_spot = 1;
  });
  // Both flags are set, but without an angle there is nothing to build a projection from, so the
  // light is no projector.
  EXPECT_EQ(noAngle.projector, 0);

  ModelLight fog = LoadLight([](SceneLight&, SceneNode& n) { n.name = "!amb=0.7 !fog min=10 max=200 type=exp2"; });
  EXPECT_TRUE(fog.IsFog());
  EXPECT_EQ(fog.fog[0], 2.0f);
  EXPECT_EQ(fog.fog[1], 10.0f);
  EXPECT_EQ(fog.fog[2], 200.0f);
  // Being a fog light wins over the name's !amb=0.7: ambient and diffuse factors are both 0.
  EXPECT_EQ(fog.ambientFactor, 0.0f);
  EXPECT_EQ(fog.diffuseFactor, 0.0f);
  ModelLight plainFog = LoadLight([](SceneLight&, SceneNode& n) { n.name = "!fog"; });
  // Entry 0 is the fog type, 0 when none is named and 2 for exp2; entries 1 and 2 are min and max,
  // and max is 100 unless given.
  EXPECT_EQ(plainFog.fog[0], 0.0f);
  EXPECT_EQ(plainFog.fog[2], 100.0f);
}

// What a load leaves in memory, as bytes to compare.
std::string Built(CRender::Object& model, const std::string& path) {
  testing::internal::CaptureStdout();
  const bool ok = model.BuildScene(path);
  testing::internal::GetCapturedStdout();
  return oztest::ModelBytes(model, ok);
}

std::string LoadedBytes(const std::string& path) {
  // The model is new on each call, so any difference between two results for the same file can
  // come only from what the thread or process kept.
  CRender::Object model;
  return Built(model, path);
}

// What the load computes is the engine's arithmetic bit for bit: each local key is the
// first three rows of the parent's inverse times the child's world matrix (Oz3::Matrix4),
// and an unskinned mesh's positions and normals are its cleaned inverse bind matrix (the
// normals without translation) applied by TransformPoint34. Tracks and vertices are
// uneven, so that every product has rounding to agree on.
// A rotation about x, then about z, a uniform scale and a translation: no element is 0.
Matrix34 Tilted(float x, float y, float z, float angleX, float angleZ, float scale) {
  const float cx = std::cos(angleX) * scale, sx = std::sin(angleX) * scale;
  const float cz = std::cos(angleZ), sz = std::sin(angleZ);
  return {{cz, -sz * cx, sz * sx, x, sz, cz * cx, -cz * sx, y, 0, sx, cx, z}};
}

TEST(SceneLoad, LocalKeysAndMeshVerticesAreTheEnginesProductsBitForBit) {
  oztest::TempDir dir;
  SceneAuthor author;
  const int m = author.AddMaterial("m", {1, 1, 1});
  std::vector<Matrix34> parentTrack, childTrack;
  for (int f = 0; f < 9; ++f) {
    // The angles change from frame to frame in both tracks, so no neighbouring local keys merge
    // and key f can be compared with frame f directly.
    parentTrack.push_back(Tilted(0.3f * float(f) - 1.7f, 2.1f, 0.9f, 0.41f, 0.37f * float(f) + 0.1f, 1.3f));
    childTrack.push_back(Tilted(1.1f, 0.7f * float(f), -0.3f, 0.29f * float(f) + 0.2f, 0.23f * float(f) + 0.05f, 0.7f));
  }
  const int parent = author.AddNode("parent", 0, 0, parentTrack);
  tools::AuthorMesh box = tools::BoxMesh(0.37f, 1.21f, 0.53f, m);
  // A different shift for each vertex breaks the symmetry of the box, so a vertex written to the
  // wrong place would show.
  for (size_t v = 0; v < box.positions.size(); ++v) box.positions[v][0] += 0.013f * float(v);
  author.AddMesh("child", parent, 0, childTrack, box);
  const SceneFiles files = author.Finish();
  const std::string path = dir.file("s.3dn");
  ASSERT_TRUE(tools::WriteScene(path, files));

  // The records as the loader sees them.
  std::vector<uint8_t> bytes;
  // The expected values start from the file read back and cleaned, not from the authored records,
  // so both sides compute from the same floats.
  ASSERT_TRUE(ReadWholeFile(path, bytes));
  SceneModel scene;
  ASSERT_TRUE(scene.Read(bytes));
  CleanMeshMatrices(scene);
  const SceneMesh* mesh = nullptr;
  const SceneNode* parentNode = nullptr;
  for (const SceneNode& n : scene.nodes) {
    // A node with a mesh has its world track in the mesh record, a plain node in its own matrix
    // list; hence the two pointers.
    if (n.name == "child") mesh = &scene.meshes.at(n.mesh);
    if (n.name == "parent") parentNode = &n;
  }
  ASSERT_TRUE(mesh && parentNode);
  ASSERT_EQ(mesh->matrix.size(), 9u);

  CRender::Object model;
  testing::internal::CaptureStdout();
  const bool loaded = model.BuildScene(path);
  testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded);
  int child = -1;
  for (size_t k = 0; k < model.nodeData.size(); ++k)
    if (model.nodeData[k].name == "child") child = static_cast<int>(k);
  ASSERT_GT(child, 0);
  const ModelNodeData& data = model.nodeData[child];
  ASSERT_EQ(data.keys.size(), 9u);  // no two frames alike
  // The file stores the matrix transposed with respect to the engine, so rows and columns change
  // places here.
  auto engineForm = [](const Matrix44& file) {
    Oz3::Matrix4 e;
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) e.m[4 * r + c] = file.m[4 * c + r];
    return e;
  };
  for (size_t f = 0; f < 9; ++f) {
    Oz3::Matrix4 inverse, local;
    ASSERT_TRUE(Oz3::InvertMatrix4(inverse, engineForm(parentNode->matrix[f])));
    // The order matters: the parent's inverse stands on the left. The comparison below covers the
    // size of a key, the first three rows, and being bytewise it also tells 0 from -0.
    inverse.Multiply(local, engineForm(mesh->matrix[f]));
    EXPECT_EQ(std::memcmp(data.keys[f].m, local.m, sizeof data.keys[f].m), 0) << "frame " << f;
  }

  ASSERT_EQ(model.meshes.size(), 2u);  // the dummy at 0
  const ModelMesh& built = model.meshes[1];
  const Matrix34 inv0 = FileToMatrix34(mesh->inv0_matrix);
  Matrix34 rotation = inv0;
  // Entries 3, 7 and 11 are the translation column of the row-major 3x4 matrix. Normals are
  // directions, so they must not be moved by it.
  rotation.m[3] = rotation.m[7] = rotation.m[11] = 0;
  int checked = 0;
  for (size_t e = 0; e < built.streams.size(); ++e) {
    const VertexElement& element = built.streams[e];
    const bool position = element.semantic == VertexElement::kPosition;
    if (!position && element.semantic != VertexElement::kNormal) continue;
    // An element names its stream, and the stream names one of the model's shared buffers, so both
    // steps are needed to reach the bytes.
    const ModelVertexBuffer& buffer = model.vertexBuffers.at(built.buffer[built.elementStream[e]]);
    const SceneVertexBuffer& read =
        scene.vertexBuffers.at(scene.triangleBuffers.at(mesh->trianglebuffer).vertexbuffer);
    const std::vector<Float3>& authored = position ? read.xyz : read.normal;
    ASSERT_EQ(authored.size(), box.positions.size());
    for (size_t v = 0; v < authored.size(); ++v) {
      float expected[3];
      TransformPoint34(position ? inv0 : rotation, authored[v].data(), expected);
      // Meshes can start inside a shared buffer: the vertex index is offset by firstVertex before
      // the stride is applied, and element.offset then selects the field. Three floats, 12 bytes,
      // are compared.
      const size_t at = (size_t(built.firstVertex) + v) * element.stride + element.offset;
      ASSERT_LE(at + 12, buffer.bytes.size());
      EXPECT_EQ(std::memcmp(buffer.bytes.data() + at, expected, 12), 0) << (position ? "position " : "normal ") << v;
    }
    ++checked;
  }
  // One position and one normal element must have been seen; without this count a mesh lacking
  // them would pass with nothing compared.
  EXPECT_EQ(checked, 2);
}

// Loads on one thread keep their read buffer and container tables for the next: a
// smaller or damaged file after a larger one must load as it would on a fresh thread.
TEST(SceneLoad, LoadsInARowLoadAsOnAFreshThread) {
  oztest::TempDir dir;
  ASSERT_TRUE(tools::WriteScene(dir.file("large.3dn"), tools::SampleScene()));
  ASSERT_TRUE(tools::WriteScene(dir.file("small.3dn"), PlainNodes({0, 1})));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(dir.file("large.3dn"), bytes));
  bytes.resize(bytes.size() / 2);  // cut inside a node
  ASSERT_TRUE(tools::WriteFile(dir.file("cut.3dn"), bytes));
  // The small scene follows both the large one and the damaged one, and the large one comes again
  // after the small, so leftovers of either size would show.
  const std::vector<std::string> sequence = {"large.3dn", "small.3dn", "cut.3dn", "small.3dn", "large.3dn"};
  std::map<std::string, std::string> fresh;
  // Each thread is joined before the next starts: they write to one map and capture the process's
  // standard output, and neither may overlap.
  for (const std::string& name : sequence)
    std::thread([&] { fresh[name] = LoadedBytes(dir.file(name)); }).join();
  EXPECT_EQ(fresh["cut.3dn"], "failed");
  EXPECT_NE(fresh["small.3dn"], "failed");
  for (const std::string& name : sequence) EXPECT_EQ(LoadedBytes(dir.file(name)), fresh[name]) << name;
  // One model loaded again and again, a failed load and an unload among them, holds only
  // what its last load built.
  CRender::Object again, empty;
  for (const std::string& name : sequence) {
    // The first build goes over whatever the previous round left, the second over a cleared model.
    // In between, the cleared model must equal one that was never loaded.
    EXPECT_EQ(Built(again, dir.file(name)), fresh[name]) << name;
    again.ClearModel();
    EXPECT_EQ(oztest::ModelBytes(again, true), oztest::ModelBytes(empty, true)) << name;
    EXPECT_EQ(Built(again, dir.file(name)), fresh[name]) << name;
  }
}

// The name index follows the byte order of the names and gives a repeated name to its
// last node, also where names agree in their first eight bytes or one begins another.
TEST(SceneLoad, TheNameIndexIsInByteOrderPastTheFirstEightBytes) {
  // "element1" is exactly eight bytes, so several names differ only after it or end there. Bytes
  // from 0x80 up have to sort as unsigned, which puts the name ending in \x7f before the one
  // ending in \xff.
  const std::vector<std::string> names = {
      "element10", "element1", "element10", "elemen", "", "element1\xff", "element1\x7f",
      "\xe9l\xe9ment", "elementary", "element1", "Element1", "element100000", "e"};
  SceneFiles files = PlainNodes(std::vector<int32_t>(names.size(), 0));
  for (size_t i = 0; i < names.size(); ++i) files.model.nodes[i + 1].name = names[i];
  oztest::TempDir dir;
  CRender::Object model;
  std::string printed;
  ASSERT_TRUE(LoadPrinting(files, model, dir, printed));
  // std::string compares its characters as unsigned bytes, so the map's order is the expected one,
  // and a later node overwrites an earlier of the same name: "element10" is at nodes 1 and 3 and
  // keeps 3. All nodes are children of the root without lists, so name i is model node i + 1.
  std::map<std::string, int> last;
  for (size_t i = 0; i < names.size(); ++i) last[names[i]] = static_cast<int>(i) + 1;
  std::vector<int16_t> expected;
  for (const auto& [name, node] : last) expected.push_back(static_cast<int16_t>(node));
  EXPECT_EQ(model.nameIndex, expected);
  for (const auto& [name, node] : last) EXPECT_EQ(model.FindNode(name.c_str()), node) << name;
  // Each later node of a repeated name is reported once, in node order.
  const std::string in = " in file " + dir.file("scene.3dn") + "\n";
  const size_t first = printed.find("ERROR: DUPLICATE NODE");
  // The search must land on the first report, so the two lines stand together: node 3 repeats
  // "element10" before node 10 repeats "element1". The next check looks for any report after them;
  // the nameless node 5 does not clash with the root.
  EXPECT_EQ(printed.find("ERROR: DUPLICATE NODE element10" + in + "ERROR: DUPLICATE NODE element1" + in), first);
  EXPECT_EQ(printed.find("ERROR: DUPLICATE", printed.find("element1" + in, first) + 1), std::string::npos);
}

}  // namespace
