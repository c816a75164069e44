// What a load of a scene file may hold: SceneLimits::kBuildFactor x the file's size for what
// it builds and the room it builds in, and SceneLimits::kHoldSlack more for the file, its
// records and what the load makes per record. Every block is taken from the budget before
// it is made, so that a scene past it is refused before it holds more.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory_resource>

#include "engine/render/scene/scene_records.h"

class SceneBuildBudget {
 public:
  explicit SceneBuildBudget(size_t fileBytes)
      : limit_(uint64_t{SceneLimits::kBuildFactor} * fileBytes), left_(limit_) {}
  // What the model builds from what the records name (vertices, indices, keys) and copies
  // of it. False, taking nothing, when the bytes are not left; the budget is then exceeded.
  bool Take(uint64_t bytes) {
    if (!Hold(bytes)) return false;
    taken_ += bytes;
    return true;
  }
  // Built data whose room was held already (the lists in the model's arena): counted only.
  void Count(uint64_t bytes) { taken_ += bytes; }
  // Room to build in (the arena's blocks, lists the build makes as it goes), as Take but
  // not counted as built.
  bool Hold(uint64_t bytes) {
    if (bytes > left_) {
      exceeded_ = true;
      return false;
    }
    left_ -= bytes;
    return true;
  }
  // What the load holds for the file and its records, and makes per record: from the
  // slack first, then as Hold.
  bool HoldForRecords(uint64_t bytes) {
    const uint64_t fromSlack = std::min(bytes, slack_);
    if (bytes - fromSlack > left_) {
      exceeded_ = true;
      return false;
    }
    slack_ -= fromSlack;
    left_ -= bytes - fromSlack;
    return true;
  }

  bool Exceeded() const { return exceeded_; }
  // What the load built (Take and Count).
  uint64_t Taken() const { return taken_; }
  // kBuildFactor x the file's size.
  uint64_t Limit() const { return limit_; }

 private:
  uint64_t limit_;
  uint64_t left_;
  uint64_t slack_ = SceneLimits::kHoldSlack;
  uint64_t taken_ = 0;
  bool exceeded_ = false;
};

// A block the budget refuses while a list grows; the load is then refused.
struct SceneBudgetExceeded {
  uint64_t limit;  // the budget's Limit
};

// Where the model's arena takes its blocks: each is held from the load's budget first.
// Outside a load (no budget) blocks come as they are asked for.
class SceneBudgetedBlocks final : public std::pmr::memory_resource {
 public:
  void SetBudget(SceneBuildBudget* budget) { budget_ = budget; }

 private:
  void* do_allocate(size_t bytes, size_t alignment) override {
    if (budget_ && !budget_->Hold(bytes)) throw SceneBudgetExceeded{budget_->Limit()};
    return std::pmr::new_delete_resource()->allocate(bytes, alignment);
  }
  void do_deallocate(void* p, size_t bytes, size_t alignment) override {
    std::pmr::new_delete_resource()->deallocate(p, bytes, alignment);
  }
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  SceneBuildBudget* budget_ = nullptr;
};
