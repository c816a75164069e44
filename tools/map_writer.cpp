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

namespace {

// The cells of a board: 13 columns and up to 9 rows, 1.125 apart (a gap of 0.125 between
// squares, too narrow for a ball), from the top wall down to 4.5 above the paddle's line.
// Boards are mirrored about the middle column.
constexpr int kColumns = 13, kMiddle = kColumns / 2, kMaxRows = 9;
constexpr float kPitch = 1.125f, kLeftX = -6.75f, kTopY = -6.5f;

struct MapRandom {
  uint32_t seed;
  uint32_t next() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xffff;
  }
  int below(int n) { return int(next() % uint32_t(n)); }
};

// What a row of the board holds.
enum class RowKind { kSquares, kBigCircles, kSmallCircles, kBars, kBridges };

// Whether cell (row, col) of the left half and the middle column is filled, for the
// board's pattern; the right half mirrors it.
bool patternCell(int pattern, int row, int rows, int col) {
  const int fromMiddle = kMiddle - col;
  switch (pattern) {
    case 0: return true;                                       // full
    case 1: return row % 3 != 2;                               // bands
    case 2: return (row + col) % 2 == 0 || row == 0;           // checker under a top row
    case 3: return fromMiddle <= 2 + row || row >= rows - 2;   // a roof
    case 4: return std::abs(row - rows / 2) + fromMiddle / 2 <= rows / 2 + 1;  // a diamond
    case 5: return col % 3 != 1;                               // columns
    case 6: return row == 0 || row == rows - 1 || col <= 1 || fromMiddle <= 1 || row % 2 == 0;  // frames
    default: return (row * 5 + col * 3) % 7 != 3;              // holes
  }
}

}  // namespace

int mapTargetGoal(int n) {
  const int world = std::min((n - 1) / 250, 3);
  const int k = std::min((n - 1) - 250 * world, 249);
  // Worlds start denser than the one before and grow within themselves; every goal stays
  // well above the 31 bricks below which the next-map capsule starts to fall.
  return 90 + 20 * world + k * (50 + 10 * world) / 249;
}

namespace {

// Map n laid out over the given number of rows; full fills every cell whatever the map's
// pattern.
MapContent layOutMap(int n, int rows, bool full) {
  MapContent m;
  m.world = uint8_t(std::min((n - 1) / 250, 3));
  m.variant = uint8_t(n % 4);
  const int world = m.world;
  const int goal = mapTargetGoal(n);
  MapRandom random{uint32_t(n) * 2654435761u};
  const int pattern = full ? 0 : random.below(8);
  // Layers of a stack: two in the first worlds, three later, four where a sparse pattern
  // leaves too few cells for the goal, five on the full board that stands in for one.
  const int usualLayers = world < 2 ? 2 : 3;
  const int mostLayers = full ? 5 : 4;

  // Rows of one kind each; squares carry the stacks, so most rows are squares.
  std::vector<RowKind> kinds(rows);
  for (int row = 0; row < rows; ++row) {
    const int roll = random.below(10);
    kinds[row] = roll == 5   ? RowKind::kBigCircles
                 : roll == 6 ? RowKind::kSmallCircles
                 : roll == 7 ? RowKind::kBars
                 : roll == 8 && world > 0 ? RowKind::kBridges
                 : RowKind::kSquares;
  }

  // The stack each filled cell carries, bottom first; records are written at the end.
  struct Cell {
    int row, col;
    std::vector<MapRecord> layers;
  };
  std::vector<Cell> cells;
  auto place = [&](int row, int col, uint8_t id, float angle, float sink, bool bridging) {
    MapRecord r;
    r.id = id;
    r.x = kLeftX + kPitch * float(col);
    r.y = kTopY + kPitch * float(row);
    r.angle = angle;
    r.sink = sink;
    r.bridging = bridging;
    return r;
  };
  int count = 0;
  for (int row = 0; row < rows; ++row) {
    const int base = (n * 7 + row * 4) % 15;
    for (int col = 0; col <= kMiddle; ++col) {
      if (!patternCell(pattern, row, rows, col)) continue;
      // Mirror cells share the element; their angles mirror too.
      const int shade = (base + (kMiddle - col) / 2) % 15;
      uint8_t id = 0;
      float angle = 0, sink = 0.5f;
      bool bridging = false;
      switch (kinds[row]) {
        case RowKind::kSquares: id = uint8_t(shade); angle = float(90 * random.below(4)); break;
        case RowKind::kBigCircles: id = uint8_t(30 + shade); angle = float(45 * random.below(8)); break;
        case RowKind::kSmallCircles: id = uint8_t(45 + shade); angle = float(45 * random.below(8)); sink = 0.25f; break;
        case RowKind::kBars: id = uint8_t(60 + shade); angle = std::array<float, 4>{0, 180, 90, -90}[random.below(4)]; break;
        case RowKind::kBridges: id = uint8_t(15 + shade); bridging = true; break;
      }
      for (int side = 0; side < (col == kMiddle ? 1 : 2); ++side) {
        const int c = side == 0 ? col : kColumns - 1 - col;
        const float a = side == 0 || std::fmod(angle, 180.0f) == 0 ? angle : -angle;
        Cell cell{row, c, {place(row, c, id, a, sink, bridging)}};
        // A bridge: a square resting on the small circle, both marked bridging.
        if (bridging) {
          MapRecord top = cell.layers[0];
          top.id = uint8_t((shade + 5) % 15);
          top.z = sink;
          top.angle = 0;
          cell.layers.push_back(top);
        }
        count += int(cell.layers.size());
        cells.push_back(std::move(cell));
      }
    }
  }

  // Stacks on squares and large circles until the goal is reached: mirrored pairs in a
  // shuffled order, a second layer everywhere before any third.
  auto carries = [](const MapRecord& r) { return (r.id < 15 || (r.id >= 30 && r.id < 45)) && r.sink > 0; };
  std::vector<size_t> order;
  for (size_t i = 0; i < cells.size(); ++i)
    if (cells[i].col <= kMiddle && carries(cells[i].layers[0])) order.push_back(i);
  for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[size_t(random.below(int(i)))]);
  auto partner = [&cells](size_t i) -> Cell* {
    if (cells[i].col == kMiddle) return nullptr;
    for (Cell& c : cells)
      if (c.row == cells[i].row && c.col == kColumns - 1 - cells[i].col) return &c;
    return nullptr;
  };
  for (int layer = 1; layer < mostLayers && count < goal; ++layer) {
    const int layers = std::max(usualLayers, layer + 1);
    for (size_t i : order) {
      if (count >= goal) break;
      Cell& cell = cells[i];
      const MapRecord& low = cell.layers.back();
      if (int(cell.layers.size()) != layer || !carries(low)) continue;
      // The top of a stack may be any element that fits on a square; below the top, squares.
      const int roll = random.below(6);
      MapRecord up = low;
      up.z = low.z + low.sink;
      up.angle = 0;
      up.sink = 0.5f;
      if (layer + 1 < layers || roll < 3) {
        up.id = uint8_t((low.id + 3 + random.below(11)) % 15);
        up.angle = float(90 * random.below(4));
      } else if (roll == 3) {
        up.id = uint8_t(30 + (low.id + n) % 15);
      } else if (roll == 4) {
        up.id = uint8_t(45 + (low.id + n) % 15);
        up.sink = 0.25f;
      } else {
        up.id = uint8_t(60 + (low.id + n) % 15);
      }
      cell.layers.push_back(up);
      ++count;
      if (Cell* mirror = partner(i); mirror && int(mirror->layers.size()) == layer) {
        MapRecord copy = up;
        copy.x = mirror->layers[0].x;
        mirror->layers.push_back(copy);
        ++count;
      }
    }
  }

  for (const Cell& cell : cells)
    for (const MapRecord& r : cell.layers) m.records.push_back(r);
  return m;
}

}  // namespace

MapContent generateMap(int n) {
  const int world = std::min((n - 1) / 250, 3);
  const int k = std::min((n - 1) - 250 * world, 249);
  // More rows the later the map; one more while a sparse pattern misses the goal, and
  // every cell filled when even the last row leaves it short.
  for (int rows = std::min(kMaxRows, 6 + world + k * 3 / 250); rows <= kMaxRows; ++rows) {
    MapContent m = layOutMap(n, rows, false);
    if (int(m.records.size()) >= mapTargetGoal(n)) return m;
  }
  return layOutMap(n, kMaxRows, true);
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

int mapTargetBricks(const std::vector<uint8_t>& b) {
  if (b.size() < 6) return 0;
  const size_t count = std::min(size_t(b[4] | (b[5] << 8)), (b.size() - 6) / 28);
  int targets = 0;
  for (size_t i = 0; i < count; ++i) targets += b[6 + 28 * i] < 75 ? 1 : 0;
  return targets;
}

int validateMapDir(const std::string& dir, std::string& report) {
  int bad = 0;
  struct Range {
    int least = 1 << 30, most = 0, total = 0, maps = 0;
  } worlds[4];
  for (int n = 1; n <= 1001; ++n) {
    char name[24];
    std::snprintf(name, sizeof name, "/%04d.map", n);
    std::ifstream in(dir + name, std::ios::binary);
    std::vector<uint8_t> b;
    if (in) b.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::vector<std::string> f = in ? validateMapBytes(b, n) : std::vector<std::string>{"missing"};
    if (in) {
      const int targets = mapTargetBricks(b);
      report += std::string(name + 1) + ": " + std::to_string(targets) + " target bricks\n";
      Range& w = worlds[std::min((n - 1) / 250, 3)];
      w.least = std::min(w.least, targets);
      w.most = std::max(w.most, targets);
      w.total += targets;
      ++w.maps;
    }
    if (!f.empty()) {
      ++bad;
      for (const std::string& s : f) report += std::string(name + 1) + ": " + s + "\n";
    }
  }
  for (int w = 0; w < 4; ++w) {
    if (worlds[w].maps == 0) continue;
    char line[96];
    std::snprintf(line, sizeof line, "world %d: %d to %d target bricks, %d on average\n", w + 1, worlds[w].least,
                  worlds[w].most, worlds[w].total / worlds[w].maps);
    report += line;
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
