#include "engine/render/scene/scene_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/scene_writer.h"

namespace {

using tools::SceneContainerNode;

std::vector<uint8_t> Bytes(const char* text) {
  return std::vector<uint8_t>(text, text + std::strlen(text) + 1);
}

// A node as raw fields, so a test can write keys the normal writer would not.
void RawField(tools::ByteWriter& out, const std::string& key, uint32_t keyLength, const std::vector<uint8_t>& data) {
  out.U32(keyLength);
  out.Bytes(key.data(), key.size());
  out.U32(static_cast<uint32_t>(data.size()));
  out.Bytes(data.data(), data.size());
}

std::vector<uint8_t> Header(uint32_t nodes) {
  tools::ByteWriter out;
  for (int i = 0; i < 64; ++i) out.U8(0xAA);  // not interpreted
  out.U32(nodes);
  return out.Take();
}

TEST(SceneContainer, WriterAndReaderAgreeOnEveryLookupRule) {
  std::vector<SceneContainerNode> nodes(4);
  nodes[0].AddText("name", "first");
  nodes[0].AddText("name", "second");  // the first of equal keys wins
  nodes[0].AddInt("Count", 7);
  nodes[0].AddInt("count", 9);  // keys differ by case
  nodes[1].Add("empty", {});    // D = 0 exists
  nodes[2].AddFloat("f", 0.5f);
  // nodes[3] has no fields
  std::vector<uint8_t> bytes = tools::WriteSceneContainer(nodes);
  bytes.insert(bytes.end(), {1, 2, 3});  // trailing bytes are ignored

  SceneFile file;
  ASSERT_TRUE(file.LoadFromMemory(bytes));
  bytes.assign(bytes.size(), 0);  // the container keeps copies
  ASSERT_EQ(file.NodeCount(), 4);

  struct Case {
    int node;
    const char* key;
    bool found;
    std::vector<uint8_t> data;
  };
  const Case cases[] = {
      {0, "name", true, Bytes("first")},
      {0, "Count", true, {7, 0, 0, 0}},
      {0, "count", true, {9, 0, 0, 0}},
      {0, "COUNT", false, {}},
      {0, "nam", false, {}},
      {1, "empty", true, {}},
      {3, "name", false, {}},
      {-1, "name", false, {}},
      {4, "name", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.node) + " " + c.key);
    const SceneFile::Field* field = file.FindField(c.node, c.key);
    ASSERT_EQ(field != nullptr, c.found);
    if (field) {
      EXPECT_EQ(std::vector<uint8_t>(field->data.begin(), field->data.end()), c.data);
    }
  }
  EXPECT_EQ(file.FieldCount(0), 4);
  EXPECT_EQ(file.FieldCount(3), 0);
  float f = 0;
  EXPECT_EQ(file.CopyField(2, "f", &f, sizeof f), 4u);
  EXPECT_EQ(f, 0.5f);
}

TEST(SceneContainer, CopyFieldCopiesAtMostTheRoomGivenAndNothingForAMissingKey) {
  std::vector<SceneContainerNode> nodes(1);
  nodes[0].Add("long", {1, 2, 3, 4, 5, 6, 7, 8});
  nodes[0].Add("short", {9});
  SceneFile file;
  ASSERT_TRUE(file.LoadFromMemory(tools::WriteSceneContainer(nodes)));
  uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(file.CopyField(0, "long", out, 4), 4u);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(file.CopyField(0, "short", out, 4), 1u);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[1], 2);  // the rest stays as it was
  EXPECT_EQ(file.CopyField(0, "none", out, 4), 0u);
  EXPECT_EQ(out[0], 9);
}

TEST(SceneContainer, KeysAreTakenFromTheirBytesOnly) {
  tools::ByteWriter out;
  out.Bytes(Header(1).data(), 68);
  out.U32(4);
  RawField(out, std::string("abc\0zz", 6), 6, {1});  // text after the NUL is not key
  RawField(out, "", 0, {2});                          // K = 0: the empty key
  RawField(out, "nonul", 5, {3});                     // no NUL in its 5 bytes
  RawField(out, std::string("\0", 1), 1, {4});        // duplicate of the empty key
  SceneFile file;
  ASSERT_TRUE(file.LoadFromMemory(out.Data()));
  ASSERT_NE(file.FindField(0, "abc"), nullptr);
  EXPECT_EQ(file.FindField(0, "abc")->data[0], 1);
  ASSERT_NE(file.FindField(0, ""), nullptr);
  EXPECT_EQ(file.FindField(0, "")->data[0], 2);
  ASSERT_NE(file.FindField(0, "nonul"), nullptr);
  EXPECT_EQ(file.FindField(0, "nonul")->data[0], 3);
}

// Counts and lengths that promise more than the file holds fail without reading past it
// or allocating for the promise.
TEST(SceneContainer, CountsAndLengthsBeyondTheBytesFailCleanly) {
  auto build = [](uint32_t nodes, uint32_t fields, uint32_t keyLength, uint32_t dataLength) {
    tools::ByteWriter out;
    out.Bytes(Header(nodes).data(), 68);
    out.U32(fields);
    out.U32(keyLength);
    out.Text("k");
    out.U8(0);
    out.U32(dataLength);
    out.U8(5);
    return out.Take();
  };
  SceneFile file;
  EXPECT_TRUE(file.LoadFromMemory(build(1, 1, 2, 1)));
  EXPECT_FALSE(file.LoadFromMemory(build(0xFFFFFFFF, 1, 2, 1)));
  EXPECT_FALSE(file.LoadFromMemory(build(2, 1, 2, 1)));
  EXPECT_FALSE(file.LoadFromMemory(build(1, 0x7FFFFFFF, 2, 1)));
  EXPECT_FALSE(file.LoadFromMemory(build(1, 1, 0xFFFFFFFF, 1)));
  EXPECT_FALSE(file.LoadFromMemory(build(1, 1, 2, 0xFFFFFFF0)));
  EXPECT_EQ(file.NodeCount(), 0);
  EXPECT_EQ(file.FindField(0, "k"), nullptr);
  EXPECT_FALSE(file.LoadFromMemory(std::vector<uint8_t>(67, 0)));
}

TEST(SceneContainer, EveryTruncationOfAContainerFails) {
  std::vector<SceneContainerNode> nodes(3);
  nodes[0].AddText("name", "root");
  nodes[0].AddArray("node", std::vector<int32_t>{1, 2});
  nodes[1].AddFloat("x", 1);
  nodes[2].Add("blob", std::vector<uint8_t>(9, 7));
  std::vector<uint8_t> bytes = tools::WriteSceneContainer(nodes);
  SceneFile file;
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_FALSE(file.LoadFromMemory(cut)) << "cut at " << n;
  }
  EXPECT_TRUE(file.LoadFromMemory(bytes));
}

TEST(ReadWholeFile, ReadsAFileAndWarnsForAnEmptyOrMissingPath) {
  oztest::TempDir dir;
  std::vector<unsigned char> pattern = oztest::PatternBytes(5000);
  oztest::WriteBytes(dir.file("a.3dn"), pattern);
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadWholeFile(dir.file("a.3dn"), bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>(pattern.begin(), pattern.end()));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadWholeFile("", bytes));
  EXPECT_FALSE(ReadWholeFile(dir.file("missing.3dn"), bytes));
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Warning: opening null filename\nWarning: can't open " + dir.file("missing.3dn") + "\n");
}

// A folder opens with fopen and reports an end position of 2^63 - 1; reading it as a
// file used to throw std::bad_alloc out of the resize.
TEST(ReadWholeFile, RefusesFoldersAndOtherNonFilesWithAWarning) {
  oztest::TempDir dir;
  std::filesystem::create_directory(dir.file("d.3dn"));
  struct Case {
    std::string path;
    std::string warning;
  };
  const Case cases[] = {
      {dir.file("d.3dn"), "Warning: " + dir.file("d.3dn") + " is not a file\n"},
      {dir.path().string(), "Warning: " + dir.path().string() + " is not a file\n"},
      {"/dev/null", "Warning: /dev/null is not a file\n"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = {1, 2, 3};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWholeFile(c.path, bytes)) << c.path;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    EXPECT_TRUE(bytes.empty()) << c.path;
  }
}

TEST(ReadWholeFile, ReadsAnEmptyFileAsNoBytes) {
  oztest::TempDir dir;
  oztest::WriteBytes(dir.file("empty.3dn"), {});
  std::vector<uint8_t> bytes = {1};
  EXPECT_TRUE(ReadWholeFile(dir.file("empty.3dn"), bytes));
  EXPECT_TRUE(bytes.empty());
}

}  // namespace
