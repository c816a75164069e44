// Plays a board headless:
//   brixel-play [seed] [ticks] [hash every N ticks] [bricks] [speed]
//               [--catch] [--fire] [--fire-every N] [--drop TICK:TYPE[:X[:Y]]]...
//               [--map FILE]
// Prints a state hash every N ticks and the final score, lives and bricks left; with
// --catch the paddle goes for capsules, with --fire it uses the weapons it catches, each
// --drop lets a capsule of that bonus type fall from (X, Y) at that tick, and --map plays
// a map file in place of the board built from the seed.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/bonus.h"
#include "game/headless.h"
#include "game/map_file.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: brixel-play [seed] [ticks] [hash every] [bricks] [speed] [--catch] [--fire] "
               "[--fire-every N] [--drop TICK:TYPE[:X[:Y]]]... [--map FILE]\n");
  return 2;
}

bool parseDrop(const char* text, Brixel::ScriptedDrop& d) {
  char* end = nullptr;
  long tick = std::strtol(text, &end, 10);
  if (end == text || *end != ':' || tick < 0) return false;
  const char* typeText = end + 1;
  long type = std::strtol(typeText, &end, 10);
  if (end == typeText) {
    // A bonus name in place of the number.
    std::string name(typeText, std::strcspn(typeText, ":"));
    type = Brixel::bonusFromName(name.c_str());
    end = const_cast<char*>(typeText) + name.size();
  }
  if (type < 1 || type > Brixel::kBonusCount) return false;
  d.tick = static_cast<int>(tick);
  d.type = static_cast<int>(type);
  if (*end == ':') {
    d.x = std::strtof(end + 1, &end);
    if (*end == ':') d.y = std::strtof(end + 1, &end);
  }
  return *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  Brixel::PlayOptions options;
  Brixel::MapInfo map;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--catch") == 0) {
      options.catchCapsules = true;
    } else if (std::strcmp(a, "--fire") == 0) {
      options.fireWeapons = true;
    } else if (std::strcmp(a, "--fire-every") == 0 && i + 1 < argc) {
      options.fireEvery = std::atoi(argv[++i]);
      if (options.fireEvery < 2) return usage();
    } else if (std::strcmp(a, "--drop") == 0 && i + 1 < argc) {
      Brixel::ScriptedDrop d;
      if (!parseDrop(argv[++i], d)) return usage();
      options.drops.push_back(d);
    } else if (std::strcmp(a, "--map") == 0 && i + 1 < argc) {
      std::ifstream in(argv[++i], std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (!in || !Brixel::parseMapBytes(bytes.data(), bytes.size(), map)) {
        std::fprintf(stderr, "brixel-play: %s is no map\n", argv[i]);
        return 1;
      }
      options.map = &map;
    } else if (a[0] == '-' && a[1] == '-') {
      return usage();
    } else {
      switch (positional++) {
        case 0: options.seed = static_cast<uint32_t>(std::strtoul(a, nullptr, 10)); break;
        case 1: options.ticks = std::atoi(a); break;
        case 2: options.hashEvery = std::atoi(a); break;
        case 3: options.board.bricks = std::atoi(a); break;
        case 4: options.speed = static_cast<float>(std::atof(a)); break;
        default: return usage();
      }
    }
  }
  options.board.seed = options.seed;
  if (options.ticks < 0 || options.hashEvery < 0 || options.board.bricks < 0) return usage();
  for (const auto& line : Brixel::play(options).lines) std::printf("%s\n", line.c_str());
  return 0;
}
