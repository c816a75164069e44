// Plays a board headless: brixel-play [seed] [ticks] [hash every N ticks] [bricks] [speed]
// Prints a state hash every N ticks and the final score, lives and bricks left.
#include <cstdio>
#include <cstdlib>

#include "game/headless.h"

int main(int argc, char** argv) {
  Brixel::PlayOptions options;
  if (argc > 1) options.seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  if (argc > 2) options.ticks = std::atoi(argv[2]);
  if (argc > 3) options.hashEvery = std::atoi(argv[3]);
  if (argc > 4) options.board.bricks = std::atoi(argv[4]);
  if (argc > 5) options.speed = static_cast<float>(std::atof(argv[5]));
  options.board.seed = options.seed;
  if (options.ticks < 0 || options.hashEvery < 0 || options.board.bricks < 0) {
    std::fprintf(stderr, "usage: brixel-play [seed] [ticks] [hash every] [bricks] [speed]\n");
    return 2;
  }
  for (const auto& line : Brixel::play(options).lines) std::printf("%s\n", line.c_str());
  return 0;
}
