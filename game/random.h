// The game's own random source: 15-bit values (0 to 32767) from a linear congruential
// generator, seedable, so that a run can be repeated exactly. Unseeded it starts at 1.
#pragma once

#include <cstdint>

namespace Brixel {

class Random {
 public:
  static constexpr int kMax = 32767;

  explicit Random(uint32_t seed = 1) : state_(seed) {}
  void seed(uint32_t s) { state_ = s; }
  int next() {
    state_ = state_ * 214013u + 2531011u;
    return static_cast<int>((state_ >> 16) & 0x7fff);
  }
  uint32_t state() const { return state_; }

 private:
  uint32_t state_;
};

// The process's source, shared by the game object and the shell's random game.
Random& gameRandom();

}  // namespace Brixel
