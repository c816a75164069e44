// The map files of the demo tree: the writer, the deterministic generator of maps 1-1001 and
// a validator that checks any map file against the rules a playable board keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BrixelData {

struct MapRecord {
  uint8_t id = 0;
  float x = 0, y = 0, z = 0, angle = 0, sink = 0;
  bool bridging = false;
};

struct MapContent {
  uint8_t world = 0, variant = 0;
  std::vector<MapRecord> records;
};

// The board the maps fill: x within +-7.5, y between the bottom edge and the paddle line.
constexpr float kMapMinX = -7.5f, kMapMaxX = 7.5f, kMapMinY = -7.5f, kMapMaxY = 5.5f;
constexpr size_t kMapMaxBricks = 2048;

std::vector<uint8_t> mapBytes(const MapContent& map);
bool writeMapFile(const std::string& path, const MapContent& map);

// Map n (1-1001); the same n always gives the same map. Bump when the generator changes.
constexpr int kMapGeneratorVersion = 2;
MapContent generateMap(int n);
// The fewest target bricks map n is generated with: every brick of a map is a target, and
// below 31 the game drops a next-map capsule every 10 seconds, so a board should hold
// several times that. Grows within each world and from world to world.
int mapTargetGoal(int n);
// Writes "0001.map".."1001.map" into dir (created); false on a write error.
bool writeAllMaps(const std::string& dir);

// Every rule a map breaks, empty when it is valid; n > 0 also checks the world byte.
std::vector<std::string> validateMapBytes(const std::vector<uint8_t>& bytes, int n = 0);
// The bricks of a map's bytes that count toward its completion: the records the game
// builds a brick from. 0 for bytes too short for the header.
int mapTargetBricks(const std::vector<uint8_t>& bytes);
// Validates every "NNNN.map" of 1-1001 in dir: report gets each map's target bricks and
// faults, then each world's range of target bricks; the number of bad maps.
int validateMapDir(const std::string& dir, std::string& report);

}  // namespace BrixelData

namespace BrixelData {

// "world_{1..4}.txt" (trigger animations) and "world_{1..4}_colors.txt" (explosion parts) in
// dataDir; each world animates and colours different elements.
std::string worldAnimText(int world);
std::string worldColourText(int world);
bool writeWorldTexts(const std::string& dataDir);

}  // namespace BrixelData
