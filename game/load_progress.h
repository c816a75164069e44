// What the start-up loading bar sees of the game's preloads. The shell's bar implements
// it (the shell sits above the game); the counting stand-in serves until then and in tests.
#pragma once

#include <vector>

namespace Brixel {

class LoadProgress {
 public:
  virtual ~LoadProgress() = default;
  virtual void advance(int amount) = 0;
};

// Keeps every step it is given.
class CountingProgress final : public LoadProgress {
 public:
  void advance(int amount) override {
    steps.push_back(amount);
    total += amount;
  }
  std::vector<int> steps;
  int total = 0;
};

}  // namespace Brixel
