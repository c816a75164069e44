#include "tools/map_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace BrixelData {

namespace {

void putF32(std::vector<uint8_t>& out, float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(b >> (8 * i)));
}

float getF32(const uint8_t* p) {
  uint32_t b = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

struct Box {
  float x0, y0, x1, y1;
  bool contains(const Box& o) const {
    return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
  }
  bool overlaps(const Box& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
  }
};

bool isBar(int id) { return id >= 60 && id < 75; }
bool isCircle(int id) { return id >= 15 && id < 60; }
float radiusOf(int id) { return id < 30 ? 0.1f : id < 45 ? 0.5f : 0.25f; }

Box boxOf(const MapRecord& r) {
  float w = 1, h = 1;
  if (isCircle(r.id)) {
    w = h = 2 * radiusOf(r.id);
  } else if (isBar(r.id)) {
    bool across = r.angle == 0.0f || std::fabs(std::fabs(r.angle) - 180.0f) < 0.001f;
    w = across ? 1.0f : 0.2f;
    h = across ? 0.2f : 1.0f;
  }
  return {r.x - w / 2, r.y - h / 2, r.x + w / 2, r.y + h / 2};
}

bool overlapping(const MapRecord& a, const MapRecord& b) {
  if (isCircle(a.id) && isCircle(b.id)) {
    float d = std::hypot(a.x - b.x, a.y - b.y);
    return d < radiusOf(a.id) + radiusOf(b.id) - 1e-4f;
  }
  return boxOf(a).overlaps(boxOf(b));
}

bool onEighths(float v) { return std::isfinite(v) && v * 8 == std::floor(v * 8); }
bool near(float a, float b) { return std::fabs(a - b) < 1e-4f; }

// Whether upper rests on lower by the stacking rule of the game.
bool restsOn(const MapRecord& up, const MapRecord& low) {
  if (!near(up.z, low.z + low.sink)) return false;
  return boxOf(low).contains(boxOf(up)) || (up.bridging && low.bridging && boxOf(up).contains(boxOf(low)));
}

}  // namespace

std::vector<uint8_t> mapBytes(const MapContent& map) {
  std::vector<uint8_t> out = {0, map.world, map.variant, 0, uint8_t(map.records.size()),
                              uint8_t(map.records.size() >> 8)};
  for (const MapRecord& r : map.records) {
    out.insert(out.end(), {r.id, 0, 0, 0});
    for (float f : {r.x, r.y, r.z, r.angle, r.sink}) putF32(out, f);
    out.insert(out.end(), {uint8_t(r.bridging ? 1 : 0), 0, 0, 0});
  }
  return out;
}

bool writeMapFile(const std::string& path, const MapContent& map) {
  std::vector<uint8_t> b = mapBytes(map);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

MapContent generateMap(int n) {
  MapContent m;
  m.world = uint8_t(std::min((n - 1) / 250, 3));
  m.variant = uint8_t(n % 4);
  // Difficulty: more rows and more stacks the later the map comes in its world. Four rows
  // at least: below 31 target bricks the game drops its next-map capsule at once, and a
  // board would end before it is played.
  int k = (n - 1) - 250 * m.world;
  int rows = 4 + std::min(k, 249) * 7 / 249;
  uint32_t seed = uint32_t(n) * 2654435761u;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffff;
  };
  int cell = 0;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < 13; ++col, ++cell) {
      if (next() % 8 == 0 && cell > 0) continue;
      MapRecord r;
      r.id = uint8_t((n * 7 + cell) % 75);
      r.x = -6.75f + 1.125f * float(col);
      r.y = -6.5f + 1.125f * float(row);
      if (r.id < 15) r.angle = float(90 * (next() % 4));
      else if (isBar(r.id)) r.angle = std::array<float, 4>{0, 180, 90, -90}[next() % 4];
      else r.angle = float(45 * (next() % 8));
      r.sink = (cell % 11 == 5) ? 0.0f : 0.5f;
      m.records.push_back(r);
      bool later = int(next() % 250) < k + 25;
      if (r.id < 15 && r.sink > 0 && later) {
        // A stack: a quarter-size circle in the middle of the square.
        MapRecord s{uint8_t(45 + next() % 15), r.x, r.y, r.z + r.sink, 0, 0.25f, false};
        m.records.push_back(s);
      } else if (r.id >= 15 && r.id < 30 && r.sink > 0 && later) {
        // A bridge: a square resting on a small circle, both marked bridging.
        m.records.back().bridging = true;
        MapRecord s{uint8_t(next() % 15), r.x, r.y, r.z + r.sink, 0, 0.5f, true};
        m.records.push_back(s);
      }
    }
  }
  return m;
}

bool writeAllMaps(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (int n = 1; n <= 1001; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "/%04d.map", n);
    if (!writeMapFile(dir + name, generateMap(n))) return false;
  }
  return true;
}

std::vector<std::string> validateMapBytes(const std::vector<uint8_t>& b, int n) {
  std::vector<std::string> faults;
  auto fault = [&faults](std::string s) { faults.push_back(std::move(s)); };
  if (b.size() < 6) return {"shorter than its 6-byte header"};
  size_t count = size_t(b[4] | (b[5] << 8));
  if (b.size() != 6 + 28 * count) fault("size does not match the record count");
  if (b[1] > 3) fault("world byte outside 0-3");
  if (n > 0 && b[1] != std::min((n - 1) / 250, 3)) fault("world byte does not match the map number");
  if (b[2] > 3) fault("board variant outside 0-3");
  if (count < 1 || count > kMapMaxBricks) fault("brick count outside 1-2048");
  count = std::min(count, (b.size() - 6) / 28);
  std::vector<MapRecord> recs;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = b.data() + 6 + 28 * i;
    MapRecord r{p[0], getF32(p + 4), getF32(p + 8), getF32(p + 12), getF32(p + 16), getF32(p + 20),
                p[24] == 1};
    std::string at = "record " + std::to_string(i) + ": ";
    if (r.id >= 75) { fault(at + "element id above 74"); continue; }
    bool ok = true;
    for (float v : {r.x, r.y, r.z, r.sink})
      if (!onEighths(v) || std::fabs(v) > 1000) ok = false;
    if (!ok) { fault(at + "coordinate not a multiple of 0.125"); continue; }
    if (r.sink < 0) fault(at + "negative sink depth");
    if (r.z < 0) fault(at + "below the board plane");
    if (!std::isfinite(r.angle)) { fault(at + "angle not finite"); continue; }
    if (isBar(r.id) && !(r.angle == 0 || std::fabs(r.angle) == 180 || std::fabs(r.angle) == 90))
      fault(at + "bar angle not 0, 180 or 90");
    if (r.id < 15 && std::fmod(r.angle, 90.0f) != 0) fault(at + "square angle not a multiple of 90");
    Box bx = boxOf(r);
    if (bx.x0 < kMapMinX || bx.x1 > kMapMaxX || bx.y0 < kMapMinY || bx.y1 > kMapMaxY)
      fault(at + "outside the board");
    recs.push_back(r);
  }
  std::set<int> seenFaults;
  for (size_t i = 0; i < recs.size(); ++i) {
    for (size_t j = i + 1; j < recs.size(); ++j)
      if (near(recs[i].z, recs[j].z) && overlapping(recs[i], recs[j]))
        fault("records " + std::to_string(i) + " and " + std::to_string(j) + " overlap");
    if (recs[i].z > 0) {
      // Walk down the supports to the plane.
      const MapRecord* cur = &recs[i];
      for (int depth = 0; cur && cur->z > 0 && depth < 64; ++depth) {
        const MapRecord* below = nullptr;
        for (const MapRecord& s : recs)
          if (&s != cur && restsOn(*cur, s)) { below = &s; break; }
        cur = below;
      }
      if (!cur || cur->z > 0) fault("record " + std::to_string(i) + " rests on nothing");
    }
  }
  return faults;
}

int validateMapDir(const std::string& dir, std::string& report) {
  int bad = 0;
  for (int n = 1; n <= 1001; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "/%04d.map", n);
    std::ifstream in(dir + name, std::ios::binary);
    std::vector<uint8_t> b;
    if (in) b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::vector<std::string> f = in ? validateMapBytes(b, n) : std::vector<std::string>{"missing"};
    if (!f.empty()) {
      ++bad;
      for (const std::string& s : f) report += std::string(name + 1) + ": " + s + "\n";
    }
  }
  return bad;
}

}  // namespace BrixelData

namespace BrixelData {

std::string worldAnimText(int world) {
  std::string s = "// trigger animations: anim <element> <fraction> <interval s> [frames]\n\n";
  for (int i = 0; i < 5; ++i) {
    int id = (world * 11 + i * 15) % 75;
    char line[96];
    std::snprintf(line, sizeof line, "anim %d %.3f %.1f%s\n", id, 0.25 + 0.125 * i, 2.0 + world + i,
                  i % 2 ? "" : " 40");
    s += line;
  }
  return s;
}

std::string worldColourText(int world) {
  std::string s = "// explosion part per element: <element> <part>\n";
  for (int id = 0; id < 75; ++id) s += std::to_string(id) + " " + std::to_string((id + world * 3) % 79) + "\n";
  return s;
}

bool writeWorldTexts(const std::string& dataDir) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  bool ok = true;
  for (int w = 1; w <= 4; ++w) {
    std::string base = dataDir + "/world_" + std::to_string(w);
    std::ofstream a(base + ".txt", std::ios::binary), c(base + "_colors.txt", std::ios::binary);
    a << worldAnimText(w);
    c << worldColourText(w);
    ok = ok && bool(a) && bool(c);
  }
  return ok;
}

}  // namespace BrixelData
