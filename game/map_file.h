// The packed map files: a 6-byte header and 28-byte records, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/load_progress.h"

namespace Brixel {

constexpr int kMapCount = 1001;
constexpr int kElementCount = 75;
constexpr size_t kMapHeaderSize = 6;
constexpr size_t kMapRecordSize = 28;
// Anything farther out than this is a broken record, not a board.
constexpr float kMapCoordinateLimit = 1000.0f;

// "Data/maps_pc/0007.map" for map 7.
std::string mapFilePath(int n);

// The shape of an element centred on (x, y); null for ids outside 0-74.
std::unique_ptr<Shape> createElementShape(int id, float x, float y, float angle);

// Reads a map's records from its bytes. The count is clamped to what the bytes hold,
// records with a bad id or an absurd number are skipped (counted in `skipped`); false when
// the header is short or the world byte is outside 0-3.
bool parseMapBytes(const uint8_t* data, size_t size, MapInfo& out, int* skipped = nullptr);

// The brick of a record as a map starts with it: its element's shape, one hit.
std::unique_ptr<Brick> buildMapBrick(const MapBrick& record);
// The bricks a map starts with, in order: its records' then copies of its templates
// (without the templates' stacking links). The caller owns them.
void buildMapBricks(const MapInfo& map, std::vector<Brick*>& out);

// What `fault` holds for a map whose file did not open: the file system tells why.
inline constexpr const char* kMapNotOpened = "";

// Reads map n (1-1001) from its file; false when n is out of range, the file is missing,
// empty, broken or cut short (its header counts more records than its bytes hold), with
// what is wrong with its bytes in `fault` (kMapNotOpened when it did not open). Logs
// "map %d: %s" and one line when records were skipped.
bool loadMapFile(int n, int& world, int& variant, std::vector<MapBrick>& records,
                 std::string* fault = nullptr);

// The first map of a preload that did not load: its number (0 when every map loaded), its
// file, and what loadMapFile said of it.
struct MapFault {
  int map = 0;
  std::string file;
  std::string what;
};

// Reads every map into a table of 1001 entries (a map that fails stays empty); `step` is
// called after maps 250, 500, 750 and 1000 (the loading bar moves by 15 each time).
using MapLoadProgress = LoadProgress;
using MapTable = std::vector<std::unique_ptr<MapInfo>>;
MapFault preloadMaps(MapTable& table, MapLoadProgress* progress);

// The map of a 1-based index, or null when the index is outside the table (also before
// the preload, when the table is empty).
const MapInfo* mapAt(const MapTable& table, int index);

}  // namespace Brixel
