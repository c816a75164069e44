// Crash safety of a playing store: a child process starts on the image on disk (the real
// load), then creates and deletes profiles, enters high scores and changes snapshots,
// saving after each change, and is killed at a random moment. After each kill the image
// on disk must be the one of the last save the child reported or of the one after it,
// whole, and the next child must load exactly those bytes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "shell/save_data.h"
#include "tests/shell/save_fixture.h"
#include "tests/shell/save_kills.h"

namespace {

// Snapshot slot 5 carries the number of the change an image holds; changes touch
// profile slots 1 to 4 only, so nothing else writes it.
constexpr int kGenerationSlot = 5;

uint32_t Generation(SaveData& store) { return store.getSnapshot(kGenerationSlot)->score; }

// Change n, the same in the child and in the test's model.
void Change(SaveData& store, uint32_t n) {
  const int slot = static_cast<int>(n % 4) + 1;
  switch (n % 3) {
    case 0:
      if (store.isProfileUsed(slot)) {
        store.deleteProfile(slot);
      } else {
        // Every fifth name is longer than the image keeps.
        store.createProfile(slot, (n % 5 ? L"P" : L"PlayerNumber") + std::to_wstring(n));
      }
      break;
    case 1: {
      HighScoreRecord record;
      record.name = L"H" + std::to_wstring(n);
      record.score = static_cast<int32_t>(n * 7919u % 100000u);
      record.level = HighScoreRecord::packLevel(static_cast<int>(n % 4) + 1,
                                                static_cast<int>(n % 250) + 1);
      store.insertHighScore(record);
      break;
    }
    default: {
      if (store.isProfileUsed(slot)) {
        ProfileRecord profile;
        store.getProfile(slot, profile);
        profile.levelScore += static_cast<int32_t>(n);
        profile.setMapResult(static_cast<int>(n % 4) + 1, static_cast<int>(n % 250) + 1, 3);
        store.setProfile(slot, profile);
      }
      LevelModeSnapshot* snapshot = store.getSnapshot(slot);
      snapshot->count = n % LevelModeSnapshot::kMaxIds;
      snapshot->ids[n % LevelModeSnapshot::kMaxIds] = n;
      snapshot->score = n;
      snapshot->valid = 1;
      break;
    }
  }
  store.getSnapshot(kGenerationSlot)->score = n;
}

// The image after change n + 1, from the image after change n, as the child's save and
// read-back make it.
std::vector<uint8_t> NextImage(const std::vector<uint8_t>& image) {
  SaveData model;
  model.reset();
  EXPECT_TRUE(model.decodeImage(image));
  Change(model, Generation(model) + 1);
  return model.encodeImage();
}

void Report(int pipe, uint32_t generation) {
  [[maybe_unused]] ssize_t ignored = write(pipe, &generation, sizeof generation);
}

// The child: the store of a fresh start loads the image, which must be the one on disk
// before the start; then changes and saves for good, reporting each image written.
[[noreturn]] void PlayAndSave(const std::vector<uint8_t>& onDisk, int pipe) {
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  signal(SIGPIPE, SIG_IGN);
  SaveData store;
  store.init();
  if (!store.load()) _exit(5);
  if (store.encodeImage() != onDisk) _exit(4);
  Report(pipe, Generation(store));
  for (uint32_t n = Generation(store) + 1;; ++n) {
    Change(store, n);
    if (!store.save() || !store.lastSaveWritten()) _exit(3);
    Report(pipe, n);
  }
}

TEST(SaveCrashSafety, KilledWhileProfilesAndHighScoresChangeLeavesTheLastOrTheNextImage) {
  const int kills = shell_test::SaveKillCount();
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);

  shell_test::SaveFolder folder;
  // The first image: the store of a first start, generation 0.
  folder.store.reset();
  std::vector<uint8_t> image = folder.store.encodeImage();
  oztest::WriteBytes(SaveData::kFileName, image);

  // A save flushes to disk, so its time depends on the machine: kills land within about
  // four saves.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(folder.store.save());
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start).count() / 3;
  const auto window = static_cast<useconds_t>(std::max<int64_t>(4 * perSave, 2000));
  oztest::WriteBytes(SaveData::kFileName, image);

  int sawLast = 0, sawNext = 0, beforeFirstReport = 0, inWrite = 0;
  uint32_t generation = 0;
  for (int k = 0; k < kills; ++k) {
    const shell_test::SavingChild child =
        shell_test::ForkSaving([&](int reports) { PlayAndSave(image, reports); });
    ASSERT_GE(child.pid, 0);
    // Every other kill lands in the child's load or first saves, the rest once it has
    // loaded (its start can take longer than the window on a busy machine).
    bool reported = false;
    uint32_t last = 0, got = 0;
    if (k % 2 == 1) {
      ASSERT_EQ(read(child.pipe, &last, sizeof last), static_cast<ssize_t>(sizeof last));
      reported = true;
    }
    usleep(std::uniform_int_distribution<useconds_t>(0, window)(random));
    ASSERT_EQ(shell_test::KillAndReap(child.pid), "")
        << "kill " << k << " (4: it loaded other bytes than the disk held, 3: a save failed)";
    // Everything the child reported before it died is in the pipe.
    while (read(child.pipe, &got, sizeof got) == static_cast<ssize_t>(sizeof got)) {
      last = got;
      reported = true;
    }
    close(child.pipe);
    if (!reported) {
      ++beforeFirstReport;
      last = generation;
    }
    ASSERT_GE(last, generation) << "kill " << k;
    while (generation < last) {
      image = NextImage(image);
      ++generation;
    }
    inWrite += shell_test::KillLandedInAWrite();
    const std::vector<uint8_t> next = NextImage(image);
    const std::vector<uint8_t> disk = oztest::ReadBytes(SaveData::kFileName);
    ASSERT_EQ(disk.size(), SaveData::kImageSize) << "kill " << k;
    if (disk == image) {
      ++sawLast;
    } else {
      ASSERT_TRUE(reported) << "kill " << k << ": the image changed while the child loaded";
      ASSERT_TRUE(disk == next) << "kill " << k << ": the image is neither the one of change "
                                << generation << " nor of the one after it";
      ++sawNext;
      image = next;
      ++generation;
    }
  }
  std::printf("%d kills (%d before the first report, %d inside a write), %u changes saved: "
              "%d times the last reported image, %d times the one after it\n",
              kills, beforeFirstReport, inWrite, generation, sawLast, sawNext);
}

}  // namespace
