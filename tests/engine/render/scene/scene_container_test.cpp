#include "engine/render/scene/scene_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <span>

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

// Keys are scanned a word at a time: every key length from 0 to 20 with its NUL at every
// place (or none), each in the last field of a block of exactly its size, so that a read
// past the key's bytes and its data length is caught.
TEST(SceneContainer, EveryKeyLengthAndNulPlaceAtTheEndOfTheBytes) {
  for (uint32_t length = 0; length <= 20; ++length) {
    for (uint32_t nul = 0; nul <= length; ++nul) {  // nul == length: no NUL at all
      std::string key(length, 'k');
      for (uint32_t i = 0; i < length; ++i) key[i] = static_cast<char>('a' + i);
      if (nul < length) key[nul] = '\0';
      for (uint32_t data : {0u, 3u}) {
        tools::ByteWriter out;
        out.Bytes(Header(1).data(), 68);
        out.U32(1);
        RawField(out, key, length, std::vector<uint8_t>(data, 9));
        const std::vector<uint8_t> written = out.Take();
        auto exact = std::make_unique<uint8_t[]>(written.size());
        std::memcpy(exact.get(), written.data(), written.size());
        const std::span<const uint8_t> bytes(exact.get(), written.size());
        const std::string expected = key.substr(0, nul);
        SceneFile copied, inPlace;
        ASSERT_TRUE(copied.LoadFromMemory(bytes));
        ASSERT_TRUE(inPlace.LoadInPlace(bytes));
        for (const SceneFile* file : {&copied, &inPlace}) {
          SCOPED_TRACE(testing::Message() << "length " << length << ", NUL at " << nul << ", data " << data);
          ASSERT_EQ(file->Fields(0).size(), 1u);
          EXPECT_EQ(file->Fields(0)[0].key, expected);
          const SceneFile::Field* field = file->FindField(0, expected);
          ASSERT_NE(field, nullptr);
          EXPECT_EQ(field->data.size(), data);
        }
      }
    }
  }
}

// The copy is made behind the parse in chunks: a container several chunks long, with a
// large field across chunk ends and trailing bytes, reads the same copied as in place, and
// the copy outlives its source. Nodes above the linear-search size go through the sorted
// index: both find the first of equal keys and tell keys apart by case.
TEST(SceneContainer, LargeContainersAndLargeNodesReadAlikeCopiedAndInPlace) {
  std::vector<SceneContainerNode> nodes;
  for (uint32_t fields : {0u, 1u, SceneFile::kLinearSearchFields, SceneFile::kLinearSearchFields + 1, 300u}) {
    SceneContainerNode node;
    // The large field first: the small ones after it are parsed before they are copied.
    node.Add("big", std::vector<uint8_t>(3 * 64 * 1024 + 5, 0x5C));
    for (uint32_t f = 0; f < fields; ++f)
      node.Add("key" + std::to_string(f % 97), std::vector<uint8_t>(1 + f % 13, static_cast<uint8_t>(f)));
    node.AddInt("Key0", 77);
    nodes.push_back(node);
  }
  auto source = std::make_unique<std::vector<uint8_t>>(tools::WriteSceneContainer(nodes));
  source->insert(source->end(), 1000, 0xEE);
  SceneFile inPlace, copied;
  ASSERT_TRUE(inPlace.LoadInPlace(*source));
  ASSERT_TRUE(copied.LoadFromMemory(*source));
  // What in place read, kept before the source goes.
  std::vector<std::vector<std::pair<std::string, std::vector<uint8_t>>>> expected(nodes.size());
  for (size_t n = 0; n < nodes.size(); ++n)
    for (const SceneFile::Field& f : inPlace.Fields(static_cast<int>(n)))
      expected[n].emplace_back(std::string(f.key), std::vector<uint8_t>(f.data.begin(), f.data.end()));
  std::vector<std::vector<uint8_t>> firsts;
  for (size_t n = 0; n < nodes.size(); ++n)
    for (const std::string key : {"key0", "key5", "Key0", "big"}) {
      const SceneFile::Field* f = inPlace.FindField(static_cast<int>(n), key);
      firsts.push_back(f ? std::vector<uint8_t>(f->data.begin(), f->data.end()) : std::vector<uint8_t>{});
    }
  inPlace.Clear();
  source.reset();

  ASSERT_EQ(copied.NodeCount(), static_cast<int>(nodes.size()));
  size_t at = 0;
  for (size_t n = 0; n < nodes.size(); ++n) {
    SCOPED_TRACE(testing::Message() << "node " << n);
    const auto fields = copied.Fields(static_cast<int>(n));
    ASSERT_EQ(fields.size(), nodes[n].fields.size());
    for (size_t f = 0; f < fields.size(); ++f) {
      EXPECT_EQ(fields[f].key, nodes[n].fields[f].first);
      EXPECT_TRUE(std::equal(fields[f].data.begin(), fields[f].data.end(), nodes[n].fields[f].second.begin(),
                             nodes[n].fields[f].second.end()));
      EXPECT_EQ(fields[f].key, expected[n][f].first);
    }
    for (const std::string key : {"key0", "key5", "Key0", "big"}) {
      // The first field in file order with the key, by a plain search of the writer's list.
      const std::vector<uint8_t>* first = nullptr;
      for (const auto& [k, data] : nodes[n].fields)
        if (k == key) {
          first = &data;
          break;
        }
      const SceneFile::Field* f = copied.FindField(static_cast<int>(n), key);
      ASSERT_EQ(f != nullptr, first != nullptr) << key;
      const std::vector<uint8_t> got = f ? std::vector<uint8_t>(f->data.begin(), f->data.end()) : std::vector<uint8_t>{};
      if (first) {
        EXPECT_EQ(got, *first) << key;
      }
      EXPECT_EQ(got, firsts[at]) << key << " in place";
      ++at;
    }
  }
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
