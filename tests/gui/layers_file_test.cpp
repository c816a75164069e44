// Layer lists and paths: the line grammar as a table over texts the screen writer gives
// (and broken forms of them), Find, loading a written folder, and "paths.txt" with open
// and closed segments, corner points and counts that the file does not back.
#include "gui/layers_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/screen_writer.h"

namespace {

// Feeds LayersFile with text from memory and with folders written by a ScreenWriter, then compares
// the records field by field. The grammar tests are tables run through Parse and ExpectLayers, so
// a new rule needs just a new row. The load and Find tests cover lookups and what an object keeps
// when files are missing. The path tests go through LoadPaths for a written file and ParsePaths
// for broken text. No state is shared between tests, and the inputs most likely to cause a read
// past the end are passed in buffers of exactly their size.
tools::ScreenLayer Layer(const std::string& name, int x, int y, int w, int h, bool visible = true) {
  tools::ScreenLayer layer;
  layer.name = name;
  layer.x = x, layer.y = y, layer.width = w, layer.height = h;
  layer.visible = visible;
  return layer;
}

// The parser gets a pointer and a length, and each call starts from a new object. A std::string
// keeps a NUL after its last byte, so a read one byte too far would go unnoticed here; the test
// that cuts a written list uses exact buffers for that.
LayersFile Parse(const std::string& text) {
  LayersFile file;
  file.ParseLayers(text.data(), text.size());
  return file;
}

// Rows give the name, group path, image and blend in that order, while a layer line has the image
// before the name. Swapping the two in a row still compiles.
struct Expected {
  std::string name, groupPath, imageFile, blend;
  int x, y, w, h, visible;
};

void ExpectLayers(const LayersFile& file, const std::vector<Expected>& expected, const char* what) {
  // A fatal failure returns from this helper only: the loop below cannot index past a short list,
  // and the caller's table goes on with its next case.
  ASSERT_EQ(file.layers.size(), expected.size()) << what;
  for (size_t i = 0; i < expected.size(); ++i) {
    const LayerRecord& r = file.layers[i];
    const Expected& e = expected[i];
    EXPECT_EQ(r.name, e.name) << what << " #" << i;
    EXPECT_EQ(r.groupPath, e.groupPath) << what << " #" << i;
    EXPECT_EQ(r.imageFile, e.imageFile) << what << " #" << i;
    EXPECT_EQ(r.blendMode, e.blend) << what << " #" << i;
    EXPECT_EQ(r.x, e.x) << what << " #" << i;
    EXPECT_EQ(r.y, e.y) << what << " #" << i;
    EXPECT_EQ(r.width, e.w) << what << " #" << i;
    EXPECT_EQ(r.height, e.h) << what << " #" << i;
    EXPECT_EQ(r.visible, e.visible) << what << " #" << i;
  }
}

// A layer line holds the image and the name in back-quotes, then x, y, width, height, three
// numbers not compared here, the blend mode and the visibility. The first row thus gives a 3 by 4
// layer at (1, 2).
TEST(LayersGrammar, LinesGiveTheirRecords) {
  // The first line is read as the design size, so a text without it would lose its first layer
  // line.
  const std::string kHeader = "800 600 1\n";
  // Fields end at each single blank. In "5  7 8" the second field is empty and y reads as 0, so 7
  // stays the width and 8 the height; skipping runs of blanks would shift every later field by
  // one.
  const struct {
    const char* what;
    std::string text;
    // An empty name still opens a level that needs its own end line. Opening an empty name and
    // then "a" gives "a", a further empty name gives "a/", and two end lines lead back to the
    // empty path.
    std::vector<Expected> expected;
  } cases[] = {
      {"a layer outside any group", kHeader + "layer `a.png` `<bg>` 1 2 3 4 0 0 0 BlendMode.NORMAL 1\n",
       {{"<bg>", "", "a.png", "BlendMode.NORMAL", 1, 2, 3, 4, 1}}},
      {"nested groups join by /",
       kHeader + "groupBegin `a`\ngroupBegin `b`\nlayer `i.png` `n` 0 0 1 1 0 0 0 BlendMode.MULTIPLY 0\n"
                 "groupEnd\nlayer `j.png` `m` 0 0 1 1 0 0 0 BlendMode.NORMAL 1\ngroupEnd\n"
                 "layer `k.png` `o` 0 0 1 1 0 0 0 BlendMode.NORMAL 1\n",
       {{"n", "a/b", "i.png", "BlendMode.MULTIPLY", 0, 0, 1, 1, 0},
        {"m", "a", "j.png", "BlendMode.NORMAL", 0, 0, 1, 1, 1},
        {"o", "", "k.png", "BlendMode.NORMAL", 0, 0, 1, 1, 1}}},
      {"an end line with no open group changes nothing",
       kHeader + "groupEnd\ngroupBegin `g`\nlayer `i.png` `n` 0 0 1 1 0 0 0 B 1\n",
       {{"n", "g", "i.png", "B", 0, 0, 1, 1, 1}}},
      {"CR LF line ends leave no CR in the last field",
       "10 10 1\r\nlayer `i.png` `n` 5 6 7 8 0 0 0 B 1\r\n",
       {{"n", "", "i.png", "B", 5, 6, 7, 8, 1}}},
      {"the last line without a line feed", kHeader + "layer `i.png` `n` 5 6 7 8 0 0 0 B 1",
       {{"n", "", "i.png", "B", 5, 6, 7, 8, 1}}},
      {"two blanks make an empty field", kHeader + "layer `i.png` `n` 5  7 8 0 0 0 B 1\n",
       {{"n", "", "i.png", "B", 5, 0, 7, 8, 1}}},
      {"negative positions", kHeader + "layer `i.png` `n` -5 -6 7 8 0 0 0 B 1\n",
       {{"n", "", "i.png", "B", -5, -6, 7, 8, 1}}},
      {"places and sizes are held to what a screen can show; the visibility to int",
       kHeader + "layer `i.png` `n` 99999999999 -2147483648 65537 -65536 0 0 0 B 99999999999\n",
       {{"n", "", "i.png", "B", kScreenNumberLimit, -kScreenNumberLimit, kScreenNumberLimit,
         -kScreenNumberLimit, INT32_MAX}}},
      {"names with blanks and bytes above 127",
       kHeader + "groupBegin `<button name=\xC3\xA9t\xC3\xA9>`\nlayer `f\xC3\xBC.png` `<normal> x y` 0 0 1 1 0 0 0 B 1\n",
       {{"<normal> x y", "<button name=\xC3\xA9t\xC3\xA9>", "f\xC3\xBC.png", "B", 0, 0, 1, 1, 1}}},
      {"the columns decide: B and E at offset 5, g and l at 0",
       kHeader + "gxxxxB `a`\nlayer `i.png` `n` 0 0 1 1 0 0 0 B 1\nGroupBegin `z`\n  layer `x` `y` 1\n"
                 "gxxxxE\nlayer `j.png` `m` 0 0 1 1 0 0 0 B 1\n",
       {{"n", "a", "i.png", "B", 0, 0, 1, 1, 1}, {"m", "", "j.png", "B", 0, 0, 1, 1, 1}}},
      {"a layer line without back-quotes is dropped",
       kHeader + "layer i.png n 0 0 1 1 0 0 0 B 1\nlayer `i.png n 0\nlayer `i.png` `n\n"
                 "layer `i.png`\nlayer `i.png` `\n",
       {}},
      {"too few fields read as empty", kHeader + "layer `i.png` `n` 5 6\n",
       {{"n", "", "i.png", "", 5, 6, 0, 0, 0}}},
      {"a line ending right after the name", kHeader + "layer `i.png` `n`",
       {{"n", "", "i.png", "", 0, 0, 0, 0, 0}}},
      {"a group begin without quotes still opens a group",
       kHeader + "groupBegin\nlayer `i.png` `n` 0 0 1 1 0 0 0 B 1\ngroupEnd\nlayer `j.png` `m` 0 0 1 1 0 0 0 B 1\n",
       {{"n", "", "i.png", "B", 0, 0, 1, 1, 1}, {"m", "", "j.png", "B", 0, 0, 1, 1, 1}}},
      {"empty names at the start of a path add no separator; later ones do",
       kHeader + "groupBegin ``\ngroupBegin `a`\nlayer `i.png` `n` 0 0 1 1 0 0 0 B 1\ngroupBegin ``\n"
                 "layer `j.png` `m` 0 0 1 1 0 0 0 B 1\ngroupEnd\ngroupEnd\n"
                 "layer `k.png` `o` 0 0 1 1 0 0 0 B 1\ngroupEnd\ngroupEnd\ngroupBegin `b`\n"
                 "layer `l.png` `p` 0 0 1 1 0 0 0 B 1\n",
       {{"n", "a", "i.png", "B", 0, 0, 1, 1, 1},
        {"m", "a/", "j.png", "B", 0, 0, 1, 1, 1},
        {"o", "", "k.png", "B", 0, 0, 1, 1, 1},
        {"p", "b", "l.png", "B", 0, 0, 1, 1, 1}}},
      {"other lines are ignored", kHeader + "\n# note\nx\nlayer `i.png` `n` 0 0 1 1 0 0 0 B 1\n",
       {{"n", "", "i.png", "B", 0, 0, 1, 1, 1}}},
      {"only a header", "1 2 3", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) ExpectLayers(Parse(c.text), c.expected, c.what);
}

// Digits are read up to the first other character, so "7x" gives 7, and a missing field gives 0.
// Sizes are held to the limit on both sides and do not wrap, while a small negative such as -3 is
// kept as it is.
TEST(LayersGrammar, TheHeaderGivesTheDesignSize) {
  const struct {
    std::string text;
    int width, height, third;
  } cases[] = {
      {"1024 768 1\n", 1024, 768, 1}, {"800 600 7x\n", 800, 600, 7}, {"800 600\n", 800, 600, 0},
      {"800\n", 800, 0, 0},           {"", 0, 0, 0},                 {"99999999999 -3 9", kScreenNumberLimit, -3, 9},
      {"65536 -99999 1", kScreenNumberLimit, -kScreenNumberLimit, 1},
  };
  for (const auto& c : cases) {
    const LayersFile file = Parse(c.text);
    EXPECT_EQ(file.designWidth, c.width) << c.text;
    EXPECT_EQ(file.designHeight, c.height) << c.text;
    EXPECT_EQ(file.headerValue, c.third) << c.text;
  }
}

TEST(LayersGrammar, EveryCutOfAWrittenListStaysInsideItsBytes) {
  tools::ScreenWriter writer(640, 480);
  writer.BeginGroup("<button name=ok>").Layer(Layer("<normal>", 1, 2, 3, 4)).EndGroup();
  const std::string text = writer.LayersText();
  // Each prefix in a buffer of exactly its size: the sanitizers catch any read past it.
  for (size_t n = 0; n <= text.size(); ++n) {
    // At n = 0 the vector is empty and data() may be null, so the parser has to go by the size
    // before it reads a byte. The last round passes the whole text.
    std::vector<char> bytes(text.begin(), text.begin() + static_cast<long>(n));
    LayersFile file;
    file.ParseLayers(bytes.data(), bytes.size());
    // Only an upper bound holds for every cut: one that ends right after the closing quote of the
    // name already gives a record with zeros, while a shorter one gives none.
    EXPECT_LE(file.layers.size(), 1u);
  }
}

TEST(LayersFileLoad, AWrittenFolderReadsIntoItsRecordsAndFind) {
  oztest::TempDir dir;
  tools::ScreenWriter writer(1024, 768);
  writer.Layer(Layer("<background>", 0, 0, 16, 8))
      .BeginGroup("<button name=play>")
      .Layer(Layer("<normal>", 10, 20, 30, 40))
      .Layer(Layer("<clicked>", 10, 20, 30, 40, false))  // image states are written visible
      .EndGroup()
      .Layer(Layer("<button name=play>/<normal>", 1, 1, 2, 2))
      .Layer(Layer("<marker>", 5, 5, 1, 1, false));
  ASSERT_TRUE(writer.Write(dir.file("menu")));

  LayersFile file;
  file.Load(dir.file("menu"));
  EXPECT_EQ(file.folder, dir.file("menu"));
  EXPECT_EQ(file.designWidth, 1024);
  EXPECT_EQ(file.designHeight, 768);
  EXPECT_EQ(file.headerValue, 1);
  ASSERT_EQ(file.layers.size(), 5u);
  EXPECT_EQ(file.layers[1].groupPath, "<button name=play>");
  EXPECT_EQ(file.layers[2].visible, 1);
  EXPECT_EQ(file.layers[4].visible, 0);
  // Image files are numbered by the layer's place in the whole list, counted from 0 and across
  // groups, so the second layer has 001.
  EXPECT_EQ(file.layers[1].imageFile, "layer_001.png");
  EXPECT_TRUE(std::filesystem::exists(dir.file("menu/layer_001.png")));
  EXPECT_TRUE(file.paths.empty());

  // group + "/" + name finds the grouped layer first; the whole text as a name also finds.
  const LayerRecord grouped = file.Find("<button name=play>/<normal>");
  EXPECT_EQ(grouped.x, 10);
  EXPECT_EQ(grouped.groupPath, "<button name=play>");
  // Removing the grouped layer leaves only the ungrouped one whose own name is the whole text, and
  // x = 1 tells it from the other. The earlier result is a copy, so erasing does not affect it.
  file.layers.erase(file.layers.begin() + 1);
  EXPECT_EQ(file.Find("<button name=play>/<normal>").x, 1);
  EXPECT_EQ(file.Find("<background>").width, 16);

  const LayerRecord none = file.Find("nothing");
  EXPECT_TRUE(none.name.empty());
  EXPECT_TRUE(none.imageFile.empty());
  // A width and height of -1 mark a layer that was not found. The position stays 0, which is a
  // valid place, so callers must test the size.
  EXPECT_EQ(none.width, -1);
  EXPECT_EQ(none.height, -1);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.visible, 0);
}

// Find matches group path + "/" + name exactly, with or without a group.
TEST(LayersFileFind, GroupPathAndNameMatchWhole) {
  const LayersFile file = Parse(
      "1 1 1\nlayer `t.png` `top` 0 0 1 1 0 0 0 B 1\ngroupBegin `a/b`\n"
      "layer `n.png` `n` 0 0 1 1 0 0 0 B 1\n");
  // A bare name finds a layer inside a group too. A leading "/" asks for the empty group, so
  // "/top" matches and "/n" does not, as n lies in "a/b". The tail of a group path, as in "b/n",
  // is not enough.
  const struct {
    const char* name;
    const char* image;  // nullptr: none
  } cases[] = {
      {"top", "t.png"}, {"/top", "t.png"}, {"n", "n.png"},     {"a/b/n", "n.png"},
      {"a/bn", nullptr}, {"a/b/", nullptr}, {"a/b/nn", nullptr}, {"a/c/n", nullptr},
      {"/n", nullptr},   {"b/n", nullptr},  {"", nullptr},       {"a/b", nullptr},
  };
  for (const auto& c : cases) {
    const LayerRecord found = file.Find(c.name);
    if (c.image) {
      EXPECT_EQ(found.imageFile, c.image) << c.name;
    } else {
      EXPECT_EQ(found.width, -1) << c.name;
    }
  }
}

TEST(LayersFileLoad, MissingFilesKeepWhatTheObjectHad) {
  oztest::TempDir dir;
  tools::ScreenWriter writer(10, 10);
  writer.Layer(Layer("a", 0, 0, 1, 1));
  tools::ScreenPath path;
  path.name = "p";
  // One open segment with a single point: position, two handles that both lie on it, and the
  // length 5.
  path.segments.push_back({false, {{1, 2, 1, 2, 1, 2, 5}}});
  writer.Path(path);
  ASSERT_TRUE(writer.Write(dir.file("one")));

  LayersFile file;
  file.Load(dir.file("one"));
  ASSERT_EQ(file.layers.size(), 1u);
  ASSERT_EQ(file.paths.size(), 1u);
  // The folder changes although nothing was read, so the object now pairs the new folder with the
  // old records. An empty list is a sign of failure only on an object that was empty before.
  file.Load(dir.file("missing"));
  EXPECT_EQ(file.folder, dir.file("missing"));
  EXPECT_EQ(file.layers.size(), 1u);
  EXPECT_EQ(file.paths.size(), 1u);

  LayersFile fresh;
  fresh.Load(dir.file("missing"));
  EXPECT_TRUE(fresh.layers.empty());
  EXPECT_EQ(fresh.designWidth, 0);
  std::vector<PathRecord> paths;
  // Load gives no result to test, but LoadPaths returns false when the file cannot be opened.
  EXPECT_FALSE(LayersFile::LoadPaths(paths, dir.file("missing/paths.txt")));
}

// ---- paths.txt ------------------------------------------------------------------------------

TEST(PathsFile, SegmentsCornersAndLengths) {
  oztest::TempDir dir;
  tools::ScreenWriter writer(10, 10);
  tools::ScreenPath open;
  open.name = "Path 1";  // the rest of the name's line is kept
  tools::ScreenPathSegment three;
  // Each point is x, y, the two handles as x and y pairs, and the length of the piece that starts
  // at the point.
  three.points = {{0, 0, 0, 0, 0, 0, 5}, {10, 0, 9, 1, 11, -1, 7}, {20, 0, 20, 0, 20, 1, 9}};
  open.segments = {three};
  // The open path already holds its own copy, so this changes only the segment that goes into the
  // closed one.
  three.closed = true;
  tools::ScreenPath closed;
  closed.name = "loop";
  closed.segments = {three, tools::ScreenPathSegment{}};
  writer.Path(open).Path(closed);
  ASSERT_TRUE(writer.Write(dir.file("s")));

  std::vector<PathRecord> paths;
  ASSERT_TRUE(LayersFile::LoadPaths(paths, dir.file("s/paths.txt")));
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].name, "Path 1");
  EXPECT_EQ(paths[0].segmentCount, 1);
  ASSERT_EQ(paths[0].segments.size(), 1u);
  const PathSegment& s = paths[0].segments[0];
  EXPECT_EQ(s.closed, 0);
  EXPECT_EQ(s.pointCount, 3);
  EXPECT_FLOAT_EQ(s.length, 12.0f);  // an open segment leaves out its last piece
  EXPECT_FLOAT_EQ(paths[0].totalLength, 12.0f);
  // A corner needs both handles on the point itself. The third point has one there and the other
  // at (20, 1), so it is none. Testing after the scaling would compare 60 with 20 and miss corners
  // away from the origin.
  const uint8_t corners[] = {1, 0, 0};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.points[i].corner, corners[i]) << i;
  // Handles are scaled by 3 after the corner test.
  EXPECT_FLOAT_EQ(s.points[1].p[2], 27.0f);
  EXPECT_FLOAT_EQ(s.points[1].p[5], -3.0f);
  // The position and the length are not scaled, only the four handle numbers are: 9 became 27 and
  // -1 became -3.
  EXPECT_FLOAT_EQ(s.points[1].p[0], 10.0f);
  EXPECT_FLOAT_EQ(s.points[1].p[6], 7.0f);

  EXPECT_EQ(paths[1].name, "loop");
  ASSERT_EQ(paths[1].segments.size(), 2u);
  // A closed segment also counts the piece from the last point back to the first: 5 + 7 + 9 = 21,
  // against 5 + 7 = 12 when open. The segment without points adds 0 to the total.
  EXPECT_FLOAT_EQ(paths[1].segments[0].length, 21.0f);
  EXPECT_FLOAT_EQ(paths[1].segments[1].length, 0.0f);
  EXPECT_FLOAT_EQ(paths[1].totalLength, 21.0f);

  LayersFile file;
  file.Load(dir.file("s"));
  EXPECT_EQ(file.paths.size(), 2u);
}

TEST(PathsFile, BrokenTextsStopAtTheFirstFailedRead) {
  // Storage has to grow with the numbers actually read and not with the counts: a row that claims
  // 1000000000 points holds three numbers, and reserving by the count would use up memory before
  // the read fails.
  const struct {
    const char* what;
    // The row with a NUL passes its length, 11, for six bytes of text, the NUL and four more,
    // because a string made from the literal alone would stop at the NUL.
    std::string text;
    // A path is kept only once all its segments are read. A failure drops the path in progress and
    // keeps those before it, so "b" is lost below and "a" stays. A negative point count reads as
    // no points and is no failure.
    std::vector<std::string> names;  // the paths kept
  } cases[] = {
      {"a good file", "2\na\n1\n0 1\n1 2 3 4 5 6 7\nb c\n0\n", {"a", "b c"}},
      {"CR LF ends: one CR is removed from the name", "1\nname here\r\n0\r\n", {"name here"}},
      {"a bare word followed by CR", "1\nname\r\n0\n", {"name"}},
      {"a huge path count", "2147483647\na\n0\n", {"a"}},
      {"a huge segment count", "1\na\n2000000000\n0 1\n", {}},
      {"a huge point count", "2\na\n0\nb\n1\n0 1000000000\n1 2 3", {"a"}},
      {"a count out of range", "99999999999999\na\n0\n", {}},
      {"a negative count", "-5\na\n0\n", {}},
      {"a negative point count", "1\na\n1\n1 -3\n", {"a"}},
      {"a number missing", "1\na\n1\n0 2\n1 2 3 4 5 6 7\n1 2 3\n", {}},
      {"text where a number stands", "1\na\nx\n", {}},
      {"a NUL ends the text", std::string("1\na\n0\n\0junk", 11), {"a"}},
      {"nan is not a number", "1\na\n1\n0 1\nnan 0 0 0 0 0 0\n", {}},
      {"a float beyond the range", "1\na\n1\n0 1\n1e50 0 0 0 0 0 0\n", {}},
      {"plus signs and short forms", "+1\na\n+1\n0 1\n+.5 -.5 5. 1e2 0 0 0\n", {"a"}},
      {"a sign after a sign", "1\na\n1\n0 1\n+-1 0 0 0 0 0 0\n", {}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<PathRecord> paths;
    // An exact-size copy: the sanitizers see a read past it.
    std::vector<char> bytes(c.text.begin(), c.text.end());
    LayersFile::ParsePaths(paths, bytes.data(), bytes.size());
    std::vector<std::string> names;
    for (const PathRecord& p : paths) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.what;
  }
}

TEST(PathsFile, ALongNameLineKeeps126BytesOfItsRest) {
  const std::string rest(300, 'x');
  // The rest of the long line must be skipped as well as cut, or the next read would meet an "x"
  // where the segment count should stand. The second path shows that reading stays in step.
  const std::string text = "2\nw " + rest + "\n0\nnext\n0\n";
  std::vector<PathRecord> paths;
  LayersFile::ParsePaths(paths, text.data(), text.size());
  ASSERT_EQ(paths.size(), 2u);
  // The word "w" is read first and does not count towards the limit; the blank and 125 of the 300
  // letters make up the 126 bytes.
  EXPECT_EQ(paths[0].name, "w " + std::string(125, 'x'));
  EXPECT_EQ(paths[1].name, "next");
}

}  // namespace
