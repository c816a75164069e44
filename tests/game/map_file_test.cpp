// Map files: names, element shapes, broken files and the writer -> reader round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>

#include "game/map_file.h"
#include "tools/map_writer.h"

namespace {

using Brixel::MapInfo;
using BrixelData::MapContent;
using BrixelData::MapRecord;

// Maps pass through three stages here: file bytes are parsed into compact records, records are
// built into bricks, and numbered files are loaded singly or as a whole table. The bytes come from
// the map writer, so writer and reader check each other, and damaged files are made by patching or
// cutting good ones. Parsing drops a bad record and counts it, while loading a file by number
// refuses one that is cut short. The file tests run inside a temporary working directory because
// map paths are relative.
TEST(MapFileNames, FourDigitsInTheMapFolder) {
  struct Case { int n; const char* path; };
  for (Case c : {Case{1, "Data/maps_pc/0001.map"}, Case{7, "Data/maps_pc/0007.map"},
                 Case{250, "Data/maps_pc/0250.map"}, Case{1001, "Data/maps_pc/1001.map"}}) {
    EXPECT_EQ(Brixel::mapFilePath(c.n), c.path) << c.n;
  }
}

TEST(ElementShapes, SizeAndCentreByIdRange) {
  struct Case { int id; float angle; float w, h; };
  // Ids 0 and 14 mark the ends of one range, 15 and 29 the next, and so on up to the bars that end
  // at 74. A bar lies flat at 0 and 180 degrees and stands upright at the other angles tried, even
  // 45; its box only swaps sides and never grows as a truly turned one would.
  const Case cases[] = {
      {0, 0, 1, 1},       {14, 90, 1, 1},      {15, 0, 0.2f, 0.2f}, {29, 0, 0.2f, 0.2f},
      {30, 0, 1, 1},      {44, 0, 1, 1},       {45, 0, 0.5f, 0.5f}, {59, 0, 0.5f, 0.5f},
      {62, 0, 1, 0.2f},   {62, 180, 1, 0.2f},  {62, -180, 1, 0.2f}, {62, 90, 0.2f, 1},
      {74, -90, 0.2f, 1}, {60, 45, 0.2f, 1},
  };
  for (const Case& c : cases) {
    auto s = Brixel::createElementShape(c.id, 2.5f, -1.25f, c.angle);
    ASSERT_NE(s, nullptr) << c.id;
    Brixel::BoxF b = s->floatBox();
    EXPECT_NEAR(b.w, c.w, 1e-5) << c.id << " at " << c.angle;
    EXPECT_NEAR(b.h, c.h, 1e-5) << c.id << " at " << c.angle;
    // The box stores a corner, so the centre is found by adding half the size. An upright bar at x
    // 2.5 starts at 2.4 and is 0.2 wide.
    EXPECT_NEAR(b.x + b.w / 2, 2.5f, 1e-5) << c.id;
    EXPECT_NEAR(b.y + b.h / 2, -1.25f, 1e-5) << c.id;
  }
  // The ids just outside both ends, 75 and -1, give no shape.
  EXPECT_EQ(Brixel::createElementShape(75, 0, 0, 0), nullptr);
  EXPECT_EQ(Brixel::createElementShape(-1, 0, 0, 0), nullptr);
}

// Puts a plain valid brick before the given one. A result of two bricks then means the given
// record was kept, and one brick with one skipped means that only this record was dropped.
std::vector<uint8_t> oneBrick(MapRecord r, uint8_t world = 1) {
  MapContent m;
  m.world = world;
  m.variant = 2;
  m.records = {MapRecord{3, 0, 0, 0, 0, 0.5f, false}, r};
  return BrixelData::mapBytes(m);
}

TEST(MapFileParse, BrokenFiles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto good = oneBrick(MapRecord{10, 1, 1, 0, 0, 0.5f, false});
  auto countTooBig = good;
  // Bytes 4 and 5 of the header hold the record count. Set to 0xff they claim 65535 records; two
  // are present, so 65533 are reported as skipped.
  countTooBig[4] = 0xff;
  countTooBig[5] = 0xff;
  auto cut = good;
  // Keeps the 6 header bytes, the first record of 28 and 27 bytes of the second, which is thus one
  // byte short.
  cut.resize(6 + 28 + 27);
  struct Case { const char* what; std::vector<uint8_t> bytes; bool ok; size_t bricks; int skipped; };
  // Only the header decides whether parsing succeeds: it must be complete and its world byte in
  // range. A broken record costs just itself, and a file with no records is still valid.
  const Case cases[] = {
      {"empty", {}, false, 0, 0},
      {"short header", {0, 1, 2, 0, 1}, false, 0, 0},
      {"header only", {0, 1, 2, 0, 0, 0}, true, 0, 0},
      {"world byte 4", oneBrick(MapRecord{10, 1, 1, 0, 0, 0.5f, false}, 4), false, 0, 0},
      {"good", good, true, 2, 0},
      {"count beyond the bytes", countTooBig, true, 2, 65533},
      {"last record cut", cut, true, 1, 1},
      {"id 75", oneBrick(MapRecord{75, 1, 1, 0, 0, 0.5f, false}), true, 1, 1},
      {"id 255", oneBrick(MapRecord{255, 1, 1, 0, 0, 0.5f, false}), true, 1, 1},
      {"x nan", oneBrick(MapRecord{1, nan, 1, 0, 0, 0.5f, false}), true, 1, 1},
      {"y infinite", oneBrick(MapRecord{1, 1, inf, 0, 0, 0.5f, false}), true, 1, 1},
      {"z absurd", oneBrick(MapRecord{1, 1, 1, 1e6f, 0, 0.5f, false}), true, 1, 1},
      {"angle nan", oneBrick(MapRecord{1, 1, 1, 0, nan, 0.5f, false}), true, 1, 1},
      {"negative sink", oneBrick(MapRecord{1, 1, 1, 0, 0, -0.5f, false}), true, 1, 1},
      {"sink absurd", oneBrick(MapRecord{1, 1, 1, 0, 0, 5000, false}), true, 1, 1},
      {"sink 0 kept", oneBrick(MapRecord{1, 1, 1, 0, 0, 0, false}), true, 2, 0},
  };
  for (const Case& c : cases) {
    MapInfo info;
    // Starts at a value no count can have, so a parse that succeeds without setting it is noticed.
    // After a failed parse it is not looked at.
    int skipped = -1;
    EXPECT_EQ(Brixel::parseMapBytes(c.bytes.data(), c.bytes.size(), info, &skipped), c.ok) << c.what;
    EXPECT_EQ(info.records.size(), c.bricks) << c.what;
    // Parsing fills the records alone; bricks are made later by buildMapBricks.
    EXPECT_TRUE(info.bricks.empty()) << c.what;
    if (c.ok) {
      EXPECT_EQ(skipped, c.skipped) << c.what;
    }
  }
}

TEST(MapFileParse, RoundTripEveryElementRange) {
  MapContent m;
  m.world = 3;
  m.variant = 1;
  // The values are multiples of 0.125, which a float holds exactly, so height, angle and sink
  // depth can be compared for equality below. Only the bars, from id 60 on, get an angle: 0, 90 or
  // 180.
  for (int id = 0; id < 75; ++id)
    m.records.push_back(MapRecord{uint8_t(id), -7.0f + 0.125f * id, 0.25f * (id % 7), 0.125f * (id % 3),
                                  id >= 60 ? 90.0f * (id % 3) : 0.0f, 0.125f * (id % 5), id % 2 == 1});
  auto bytes = BrixelData::mapBytes(m);
  ASSERT_EQ(bytes.size(), 6u + 28u * 75u);
  MapInfo info;
  ASSERT_TRUE(Brixel::parseMapBytes(bytes.data(), bytes.size(), info));
  EXPECT_EQ(info.world, 3);
  EXPECT_EQ(info.variant, 1);
  ASSERT_EQ(info.records.size(), 75u);
  std::vector<Brixel::Brick*> built;
  Brixel::buildMapBricks(info, built);
  ASSERT_EQ(built.size(), 75u);
  for (int id = 0; id < 75; ++id) {
    const MapRecord& r = m.records[id];
    const Brixel::Brick& b = *built[id];
    // Bricks come out in the order of their records, and the element id becomes the first part of
    // the brick's mask.
    EXPECT_EQ(b.mask.firstPart(), id);
    EXPECT_EQ(b.z, r.z) << id;
    EXPECT_EQ(b.angle, r.angle) << id;
    EXPECT_EQ(b.sinkDepth, r.sink) << id;
    EXPECT_EQ(b.bridging, r.bridging) << id;
    // The records above set neither a hit count nor a target flag, so these are the values a built
    // brick starts with.
    EXPECT_EQ(b.hits, 1);
    EXPECT_FALSE(b.nonTarget);
    Brixel::BoxF box = b.shape->floatBox();
    // The centre is worked out again from the box's corner and size, which may round, hence the
    // tolerance.
    EXPECT_NEAR(box.x + box.w / 2, r.x, 1e-5) << id;
    EXPECT_NEAR(box.y + box.h / 2, r.y, 1e-5) << id;
  }
  // The built bricks are plain pointers that belong to the caller.
  for (Brixel::Brick* b : built) delete b;
}

// A map holds its file's records in one block and builds the bricks when it starts: the
// records' first, then copies of any templates, none linked to a template.
TEST(MapFileParse, StartingAMapBuildsRecordsThenTemplates) {
  MapInfo map;
  // The field order differs from MapRecord: here the element id comes after the sink depth, not
  // first. The second entry is element 62 at height 0.5, turned by 90 degrees.
  map.records = {Brixel::MapBrick{1, 2, 0, 0, 0.5f, 3, false}, Brixel::MapBrick{-1, 0, 0.5f, 90, 0, 62, true}};
  auto t = Brixel::buildMapBrick(Brixel::MapBrick{4, 4, 0, 0, 0, 40, false});
  // Links the template to itself so that a copy that took over the links would show up in the
  // check for an empty list.
  t->attached.push_back(t.get());
  map.bricks.push_back(std::move(t));
  // Counts records and templates together: two and one.
  ASSERT_EQ(map.brickCount(), 3u);
  std::vector<Brixel::Brick*> built;
  Brixel::buildMapBricks(map, built);
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built[0]->mask.firstPart(), 3);
  EXPECT_EQ(built[1]->mask.firstPart(), 62);
  EXPECT_TRUE(built[1]->bridging);
  EXPECT_EQ(built[1]->z, 0.5f);
  Brixel::BoxF bar = built[1]->shape->floatBox();
  EXPECT_NEAR(bar.w, 0.2f, 1e-5);  // turned by 90: upright
  EXPECT_NEAR(bar.h, 1.0f, 1e-5);
  EXPECT_EQ(built[2]->mask.firstPart(), 40);
  // The copy needs a brick and a shape of its own, because the built bricks are deleted below
  // while the map keeps its template.
  EXPECT_NE(built[2], map.bricks[0].get());
  EXPECT_NE(built[2]->shape.get(), map.bricks[0]->shape.get());
  EXPECT_TRUE(built[2]->attached.empty());
  for (Brixel::Brick* b : built) delete b;
}

TEST(MapFileParse, BridgingFlagOnlyByteOne) {
  for (uint8_t flag : {0, 1, 2, 255}) {
    auto bytes = oneBrick(MapRecord{1, 1, 1, 0, 0, 0.5f, false});
    // Skips the header and the first record, then 24 bytes into the second, to reach its bridging
    // byte at offset 58. The values 2 and 255 must read as false.
    bytes[6 + 28 + 24] = flag;
    MapInfo info;
    ASSERT_TRUE(Brixel::parseMapBytes(bytes.data(), bytes.size(), info));
    ASSERT_EQ(info.records.size(), 2u);
    EXPECT_EQ(info.records[1].bridging, flag == 1) << int(flag);
  }
}

class MapFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests that run at the same time in separate folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("maps_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "Data/maps_pc");
    // Has to be read before the switch below, since the working directory belongs to the whole
    // process and TearDown must restore it.
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so that the process does not stand in a directory that
    // is gone.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_, old_;
};

TEST_F(MapFolder, LoadsByNumberAndRejectsOutOfRange) {
  MapContent m = BrixelData::generateMap(7);
  ASSERT_TRUE(BrixelData::writeMapFile("Data/maps_pc/0007.map", m));
  ASSERT_TRUE(BrixelData::writeMapFile("Data/maps_pc/1001.map", BrixelData::generateMap(1001)));
  int world = -1, variant = -1;
  std::vector<Brixel::MapBrick> bricks;
  EXPECT_TRUE(Brixel::loadMapFile(7, world, variant, bricks));
  EXPECT_EQ(world, 0);
  EXPECT_EQ(variant, 3);
  EXPECT_EQ(bricks.size(), m.records.size());
  EXPECT_TRUE(Brixel::loadMapFile(1001, world, variant, bricks));
  EXPECT_EQ(world, 3);
  // Map numbers run from 1 to 1001. The first three lie outside that range; 8 is inside it but has
  // no file here.
  for (int n : {0, -1, 1002, 8}) EXPECT_FALSE(Brixel::loadMapFile(n, world, variant, bricks)) << n;
  // The list still held map 1001's bricks before these calls, so a failed load must empty it.
  EXPECT_TRUE(bricks.empty());
  std::ofstream("Data/maps_pc/0009.map", std::ios::binary);  // empty
  EXPECT_FALSE(Brixel::loadMapFile(9, world, variant, bricks));
}

// A map that does not load says what is wrong with its bytes, so that the start can stop on
// it by name: a board cut short would otherwise be played, and won, with what is left.
TEST_F(MapFolder, AMapThatDoesNotLoadSaysWhy) {
  MapContent m = BrixelData::generateMap(7);
  ASSERT_TRUE(BrixelData::writeMapFile("Data/maps_pc/0007.map", m));
  std::ifstream in("Data/maps_pc/0007.map", std::ios::binary);
  const std::vector<uint8_t> whole{std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>()};
  // More than one record is needed for the cuts below to fall where their names say.
  ASSERT_GT(whole.size(), Brixel::kMapHeaderSize + Brixel::kMapRecordSize);
  std::vector<uint8_t> otherWorld = whole;
  // Byte 1 of the header is the world.
  otherWorld[1] = 7;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // none: no file at all
    bool present;
    const char* fault;  // "" when the map loads
  };
  // Unlike parseMapBytes, which accepts a cut last record and skips it, loadMapFile must fail and
  // name the fault.
  const Case cases[] = {
      {"whole", whole, true, ""},
      {"missing", {}, false, Brixel::kMapNotOpened},
      {"empty", {}, true, "it is empty"},
      {"inside its header", {whole.begin(), whole.begin() + 4}, true,
       "it is cut short inside its header"},
      {"by its last byte", {whole.begin(), whole.end() - 1}, true,
       "it is cut short: its header counts more records than its bytes hold"},
      {"after its header", {whole.begin(), whole.begin() + Brixel::kMapHeaderSize}, true,
       "it is cut short: its header counts more records than its bytes hold"},
      {"a world byte beyond the worlds", otherWorld, true, "its header is broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the file of the previous case, so that "missing" really finds none.
    std::filesystem::remove("Data/maps_pc/0007.map");
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // it is loaded.
    if (c.present)
      std::ofstream("Data/maps_pc/0007.map", std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()),
                 static_cast<std::streamsize>(c.bytes.size()));
    int world = -1, variant = -1;
    std::vector<Brixel::MapBrick> bricks;
    // A load that succeeds must empty this string too; leaving it untouched would fail the
    // comparison.
    std::string fault = "unset";
    EXPECT_EQ(Brixel::loadMapFile(7, world, variant, bricks, &fault), !*c.fault && c.present);
    EXPECT_EQ(fault, c.fault);
    if (*c.fault || !c.present) EXPECT_TRUE(bricks.empty());
  }
}

// Keeps the amount of each call, so that both the number and the size of the bar's steps can be
// compared.
struct CountingProgress : Brixel::MapLoadProgress {
  std::vector<int> steps;
  void advance(int amount) override { steps.push_back(amount); }
};

TEST_F(MapFolder, PreloadFillsTheTableAndMovesTheBar) {
  ASSERT_TRUE(BrixelData::writeAllMaps("Data/maps_pc"));
  // One gap in the middle: preloading must report it and still fill the rest of the table.
  std::filesystem::remove("Data/maps_pc/0500.map");
  Brixel::MapTable table;
  CountingProgress p;
  const Brixel::MapFault fault = Brixel::preloadMaps(table, &p);
  EXPECT_EQ(fault.map, 500);
  EXPECT_EQ(fault.file, "Data/maps_pc/0500.map");
  ASSERT_EQ(table.size(), 1001u);
  // The bar moves in four equal steps, 60 in all, even with a map missing.
  EXPECT_EQ(p.steps, (std::vector<int>{15, 15, 15, 15}));
  // Map n stands at index n - 1. The missing map 500 keeps its entry, without bricks, so the later
  // maps do not shift.
  EXPECT_EQ(table[499]->brickCount(), 0u);
  EXPECT_FALSE(table[0]->records.empty());
  EXPECT_EQ(table[1000]->world, 3);
  struct Case { int index; bool found; };
  // mapAt takes map numbers, not table indices: 1 and 1001 are the ends, and anything outside
  // gives null.
  for (Case c : {Case{0, false}, Case{1, true}, Case{1001, true}, Case{1002, false}, Case{-5, false}})
    EXPECT_EQ(Brixel::mapAt(table, c.index) != nullptr, c.found) << c.index;
  // The upper bound comes from the table itself, so an empty one has no map 1.
  Brixel::MapTable empty;
  EXPECT_EQ(Brixel::mapAt(empty, 1), nullptr);
}

}  // namespace
