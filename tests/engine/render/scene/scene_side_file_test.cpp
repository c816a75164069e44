/*
 * Checks how an XML side file's name patterns are matched and how its entries change a SceneModel.
 * Past the pattern table, the tests build a small fixed scene, load XML into a SceneSideFile from
 * a temporary file or straight from text, call Apply, and compare single fields or the entire
 * model. Loading comes before Apply, and the failure cases still call Apply, because a rejected
 * input must leave an object that returns 0 and changes nothing.
 */
#include "engine/render/scene/scene_side_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/render/scene/scene_support.h"
#include "tools/byte_writer.h"
#include "tools/scene_writer.h"

namespace {

TEST(SideFile, NamePatternsMatchPrefixesWithoutCaseOrWholeNamesExactly) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A trailing star may stand for no characters, so "Box*" takes "BOX" but not the shorter "Bo".
  // Without a star, case counts, and an empty pattern takes only an empty name.
  const Case cases[] = {
      {"Box*", "box01", true}, {"Box*", "BOX", true},  {"Box*", "Bo", false}, {"Box", "Box", true},
      {"Box", "box", false},   {"Box", "Box01", false}, {"*", "anything", true}, {"*", "", true},
      {"", "", true},          {"", "a", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SideFileNameMatches(c.pattern, c.name), c.match) << c.pattern << " / " << c.name;
}

// Node 0 stays unnamed and on layer 0, which exposes an entry that wrongly matches an empty name.
// The three texture values differ, so a swap or move shows up as a changed number.
SceneModel Scene() {
  SceneModel scene;
  scene.nodes.resize(4);
  scene.nodes[1].name = "Box01";
  scene.nodes[2].name = "box02";
  scene.nodes[3].name = "Sphere";
  scene.materials.resize(2);
  scene.materials[0].name = "wood";
  scene.materials[1].name = "glass";
  for (SceneMaterial& m : scene.materials) {
    m.texture_map[16] = 1;
    m.texture_map[32] = 2;
    m.texture_map[80] = 3;
  }
  return scene;
}

// Load's result is dropped on purpose: malformed XML goes through here too, and Apply must then
// act on nothing.
int Apply(const std::string& xml, SceneModel& scene) {
  oztest::TempDir dir;
  tools::WriteTextFile(dir.file("s.3dn.xml"), xml);
  SceneSideFile side;
  side.Load(dir.file("s.3dn.xml"));
  return side.Apply(scene);
}

TEST(SideFile, SetsLayersAndSwapsSlotsOfMatchingRecords) {
  SceneModel scene = Scene();
  std::string xml = tools::WriteSideFile({
      {tools::SideFileEntry::kNode, "BOX*", 5},
      {tools::SideFileEntry::kNode, "Sphere", 6},
      {tools::SideFileEntry::kMaterial, "wood", 0, 1, 2},
      {tools::SideFileEntry::kMaterial, "glass", 0, 1, 16},  // out of range: unchanged
  });
  EXPECT_EQ(Apply(xml, scene), 0);
  EXPECT_EQ(scene.nodes[1].layer_number, 5);
  EXPECT_EQ(scene.nodes[2].layer_number, 5);
  EXPECT_EQ(scene.nodes[3].layer_number, 6);
  EXPECT_EQ(scene.nodes[0].layer_number, 0);
  // Slot n is found at texture_map[16 * n]: swapping slots 1 and 2 of "wood" exchanges the 1 at
  // index 16 with the 2 at index 32.
  EXPECT_EQ(scene.materials[0].texture_map[16], 2);
  EXPECT_EQ(scene.materials[0].texture_map[32], 1);
  EXPECT_EQ(scene.materials[1].texture_map[16], 1);
}

TEST(SideFile, OptionsMoveSelfIlluminationAndSpreadLayers) {
  SceneModel scene = Scene();
  testing::internal::CaptureStdout();
  // The root's name is free and unknown elements are skipped.
  Apply("<anything><options><no-selfillum/><spread-layers/></options><unknown/></anything>", scene);
  std::string out = testing::internal::GetCapturedStdout();
  // Spreading gives each node its own index as layer and prints a line for it; the first line
  // starts with a colon because node 0 has no name.
  EXPECT_EQ(out, ": set to layer 0\nBox01: set to layer 1\nbox02: set to layer 2\nSphere: set to layer 3\n");
  EXPECT_EQ(scene.nodes[3].layer_number, 3);
  // The value 3 moves from index 80 to index 16, replacing the 1 there, and its old place is
  // cleared to 0.
  EXPECT_EQ(scene.materials[0].texture_map[16], 3);
  EXPECT_EQ(scene.materials[0].texture_map[80], 0);
}

TEST(SideFile, AttributesThatAreMissingAndFilesThatAreNotXmlChangeNothing) {
  SceneModel scene = Scene();
  // Each entry lacks one attribute. If a missing name were read as empty, the last one would match
  // unnamed node 0 and set its layer to 3.
  Apply("<s><node name=\"Box01\"/><material name=\"wood\" a=\"1\"/><node layer=\"3\"/></s>", scene);
  // The node element is complete, but the unclosed root rejects the document as a whole.
  Apply("<s><node name=\"Box01\" layer=\"9\">", scene);  // not well formed
  SceneSideFile missing;
  EXPECT_FALSE(missing.Load("/nonexistent/scene.3dn.xml"));
  EXPECT_EQ(missing.Apply(scene), 0);
  EXPECT_TRUE(scene == Scene());
}

// The XML library sizes its buffer from the end position, 2^63 - 1 for a folder: loading
// "d.3dn.xml" as a folder used to throw out of the allocation.
TEST(SideFile, AFolderOrADeviceInPlaceOfTheFileIsNoSideFile) {
  oztest::TempDir dir;
  std::filesystem::create_directory(dir.file("d.3dn.xml"));
  for (const std::string& path : {dir.file("d.3dn.xml"), std::string("/dev/null")}) {
    SceneSideFile side;
    EXPECT_FALSE(side.Load(path)) << path;
    SceneModel scene = Scene();
    EXPECT_EQ(side.Apply(scene), 0);
    EXPECT_TRUE(scene == Scene());
  }
  oztest::WriteBytes(dir.file("s.3dn.xml"), {'<', 's', '/', '>'});
  SceneSideFile side;
  // An empty root element is enough to load, so having no entries is not what makes a load fail.
  EXPECT_TRUE(side.Load(dir.file("s.3dn.xml")));
}

// A file ending inside a name or a text on a UTF-8 lead byte: the XML library steps the
// sequence's length past the end, and read past its buffer when it had the file's bytes
// and one NUL. Each ending, with and without a byte order mark, from a file and a text.
TEST(SideFile, AFileEndingOnAUtf8LeadByteIsReadWithinItsBytes) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string endings[] = {
      "<\xD4",                     "<s><\xD4",   "<s><node\xD4", "<s><node name\xD4",
      "<s><node name=\"\xD4",      "<s>text\xD4", "<s a=\"1\"\xF4", "<\xF0",
      "<?xml version=\"1.0\"?><\xE4", "<s><!--\xD4", "<s><![CDATA[\xF4",
  };
  oztest::TempDir dir;
  for (const std::string& ending : endings) {
    for (const std::string& text : {ending, bom + ending}) {
      SCOPED_TRACE(testing::PrintToString(text));
      tools::WriteTextFile(dir.file("s.3dn.xml"), text);
      SceneSideFile side;
      EXPECT_FALSE(side.Load(dir.file("s.3dn.xml")));
      EXPECT_FALSE(side.LoadText(text));
      SceneModel scene = Scene();
      EXPECT_EQ(side.Apply(scene), 0);
      EXPECT_TRUE(scene == Scene());
    }
  }
}

// Read as the library's own loader read it: up to the first NUL, line ends as LF, and a
// multibyte name kept whole.
TEST(SideFile, LineEndsAndMultibyteNamesReadAsBefore) {
  struct Case {
    std::string xml;
    const char* node;
    int layer;
  };
  // The explicit length 46 keeps the NUL in the string: 38 bytes of well-formed XML, the NUL, then
  // 7 bytes that would break parsing if they were read.
  const Case cases[] = {
      {"<s>\r\n<node name=\"Box01\"\r\nlayer=\"4\"/>\r</s>", "Box01", 4},
      {"\xEF\xBB\xBF<s><node name=\"\xC3\xA9t\xC3\xA9\" layer=\"2\"/></s>", "\xC3\xA9t\xC3\xA9", 2},
      {std::string("<s><node name=\"Sphere\" layer=\"7\"/></s>\0<broken", 46), "Sphere", 7},
      {"<s><node name=\"a\r\nb\" layer=\"3\"/><node name=\"c\rd\" layer=\"5\"/></s>", "a\nb", 3},
      {"<s><node name=\"a\r\nb\" layer=\"3\"/><node name=\"c\rd\" layer=\"5\"/></s>", "c\nd", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.xml));
    SceneModel scene = Scene();
    scene.nodes[0].name = c.node;
    oztest::TempDir dir;
    tools::WriteTextFile(dir.file("s.3dn.xml"), c.xml);
    SceneSideFile side;
    ASSERT_TRUE(side.Load(dir.file("s.3dn.xml")));
    side.Apply(scene);
    EXPECT_EQ(scene.nodes[0].layer_number, c.layer);
    // A fresh scene keeps the layer set through the file from hiding a failure of the text path.
    SceneModel fromText = Scene();
    fromText.nodes[0].name = c.node;
    SceneSideFile text;
    ASSERT_TRUE(text.LoadText(c.xml));
    text.Apply(fromText);
    EXPECT_EQ(fromText.nodes[0].layer_number, c.layer);
  }
}

}  // namespace
