/*
 * Turns a map file's bytes into checked records, and records into bricks. preloadMaps calls
 * loadMapFile for each map number; that reads the file into a buffer, has parseMapBytes decode it
 * into a local MapInfo, and hands the result over only if the file was whole. Building is a
 * separate step: buildMapBricks only reads a MapInfo and allocates new bricks, so one table entry
 * can start its map again and again.
 */
#include "game/map_file.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/file.h"
#include "game/fx_vector.h"

namespace Brixel {

namespace {

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Records sit at 6 + 28 i: floats are unaligned, so copy them out byte by byte.
float readF32(const uint8_t* p) {
  // Each byte is widened before its shift, so a top byte of 128 or more cannot run into an int's
  // sign bit.
  uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                  uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// NaN and infinity fail the first test; exactly 1000 or -1000 still passes.
bool sane(float v) { return std::isfinite(v) && std::fabs(v) <= kMapCoordinateLimit; }

}  // namespace

std::string mapFilePath(int n) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d", n);
  return std::string("Data/maps_pc/") + name + ".map";
}

std::unique_ptr<Shape> createElementShape(int id, float x, float y, float angle) {
  if (id < 0 || id >= kElementCount) return nullptr;
  std::unique_ptr<Shape> s;
  float w = 1.0f, h = 1.0f;
  // Each shape is first made with its box's corner at the origin; the translate at the end centres
  // it.
  if (id < 15) {
    s = std::make_unique<SegmentShape>(BoxF{0, 0, 1.0f, 1.0f});
  } else if (id < 60) {
    // Ids 15-29 get radius 0.1, 30-44 get 0.5 and 45-59 get 0.25.
    float r = id < 30 ? 0.1f : id < 45 ? 0.5f : 0.25f;
    w = h = 2 * r;
    s = std::make_unique<CircleShape>(r, r, r);
  } else {
    // Only 0 and about 180 either way lay the bar flat. Any other angle, 45 as well as 90, gives
    // the upright bar, as the shape itself is not rotated.
    bool across = angle == 0.0f || nearlyEqual(std::fabs(angle), 180.0f);
    w = across ? 1.0f : 0.2f;
    h = across ? 0.2f : 1.0f;
    s = std::make_unique<SegmentShape>(BoxF{0, 0, w, h});
  }
  s->translate(x - w / 2, y - h / 2);
  return s;
}

bool parseMapBytes(const uint8_t* data, size_t size, MapInfo& out, int* skipped) {
  out.records.clear();
  out.bricks.clear();
  if (skipped) *skipped = 0;
  if (data == nullptr || size < kMapHeaderSize) return false;
  int world = data[1];
  if (world > 3) return false;
  out.world = world;
  out.variant = data[2];
  size_t count = readU16(data + 4);
  // Only whole records count: 70 bytes leave 64 after the header, room for 2. A header count of 5
  // then adds 3 to the bad ones, and the loop stays inside the buffer.
  size_t room = (size - kMapHeaderSize) / kMapRecordSize;
  int bad = 0;
  if (count > room) {
    bad += int(count - room);
    count = room;
  }
  out.records.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* r = data + kMapHeaderSize + i * kMapRecordSize;
    int id = r[0];
    float x = readF32(r + 4), y = readF32(r + 8), z = readF32(r + 12);
    float angle = readF32(r + 16), sink = readF32(r + 20);
    // A skipped record leaves no gap, so an index into records may differ from the record's place
    // in the file.
    if (id >= kElementCount || !sane(x) || !sane(y) || !sane(z) || !sane(angle) || !sane(sink) ||
        sink < 0) {
      ++bad;
      continue;
    }
    out.records.push_back(MapBrick{x, y, z, angle, sink, static_cast<uint8_t>(id), r[24] == 1});
  }
  if (skipped) *skipped = bad;
  return true;
}

std::unique_ptr<Brick> buildMapBrick(const MapBrick& record) {
  auto b = std::make_unique<Brick>();
  // The shape would be null for an id of 75 or more; parseMapBytes has already dropped such
  // records.
  b->shape = createElementShape(record.element, record.x, record.y, record.angle);
  b->hits = 1;
  b->sinkDepth = record.sinkDepth;
  b->z = record.z;
  b->mask = PartMask(record.element);
  b->angle = record.angle;
  b->bridging = record.bridging;
  return b;
}

// Appends to what `out` already holds.
void buildMapBricks(const MapInfo& map, std::vector<Brick*>& out) {
  out.reserve(out.size() + map.brickCount());
  for (const MapBrick& r : map.records) out.push_back(buildMapBrick(r).release());
  for (const auto& t : map.bricks) {
    Brick* b = new Brick(*t);
    b->attached.clear();  // the template's links point at templates
    out.push_back(b);
  }
}

bool loadMapFile(int n, int& world, int& variant, std::vector<MapBrick>& records,
                 std::string* fault) {
  std::string path = mapFilePath(n);
  std::printf("map %d: %s\n", n, path.c_str());
  records.clear();
  if (fault) fault->clear();
  const auto fail = [fault](const char* what) {
    if (fault) *fault = what;
    return false;
  };
  // Checked after the clearing above, so records is empty on this failure too.
  if (n < 1 || n > kMapCount) return false;
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
  };
  const Clock::time_point t0 = Clock::now();
  // Through the file layer: one open, one size, one read (a stream would seek about).
  std::unique_ptr<Oz3::IFile> in = Oz3::GetFileSystem().Open(path, "r");
  if (!in) return fail(kMapNotOpened);  // the file layer logs it as missing
  const uint64_t size = in->GetSize();
  if (size == 0) return fail("it is empty");
  const Clock::time_point t1 = Clock::now();
  // One staging buffer serves every map.
  static thread_local std::vector<uint8_t> staging;
  // Resized to this file's exact length, since parseMapBytes takes its bounds from it; bytes of a
  // longer earlier map are cut off.
  staging.resize(static_cast<size_t>(size));
  if (in->Read(staging.data(), size) != size) return fail("it could not be read whole");
  in.reset();
  const Clock::time_point t2 = Clock::now();
  MapInfo info;
  int skipped = 0;
  bool parsed = parseMapBytes(staging.data(), staging.size(), info, &skipped);
  const Clock::time_point t3 = Clock::now();
  std::printf("1:%d, 2:%d, 3:%d, 4:%d\n", ms(t0, t1), ms(t1, t2), ms(t2, t3), ms(t3, Clock::now()));
  if (!parsed) {
    std::printf("map %d: broken header, ignored\n", n);
    return fail(size < kMapHeaderSize ? "it is cut short inside its header"
                                      : "its header is broken");
  }
  if (skipped > 0) std::printf("map %d: %d bad records skipped\n", n, skipped);
  // Fewer bytes than the header counts records: the rest of the board is gone.
  if (readU16(staging.data() + 4) > (size - kMapHeaderSize) / kMapRecordSize)
    return fail("it is cut short: its header counts more records than its bytes hold");
  // Set only once nothing can fail: a failed load leaves the caller's world and variant untouched.
  world = info.world;
  variant = info.variant;
  records = std::move(info.records);
  return true;
}

MapFault preloadMaps(MapTable& table, MapLoadProgress* progress) {
  std::printf("Preloading all maps... ");
  // Frees the old maps, so pointers got earlier from mapAt end here.
  table.clear();
  table.resize(kMapCount);
  MapFault first;
  for (int n = 1; n <= kMapCount; ++n) {
    auto e = std::make_unique<MapInfo>();
    std::string fault;
    if (!loadMapFile(n, e->world, e->variant, e->records, &fault)) {
      *e = MapInfo{};
      // Map numbers start at 1, so 0 means no fault yet; later failures do not replace the first.
      if (first.map == 0) first = {n, mapFilePath(n), fault};
    }
    // A failed map still gets an entry, so mapAt returns an empty MapInfo for it, not null.
    table[size_t(n) - 1] = std::move(e);
    if (n % 250 == 0 && progress) progress->advance(15);
  }
  std::printf("DONE\n");
  return first;
}

const MapInfo* mapAt(const MapTable& table, int index) {
  if (index < 1 || size_t(index) > table.size()) return nullptr;
  return table[size_t(index) - 1].get();
}

}  // namespace Brixel
