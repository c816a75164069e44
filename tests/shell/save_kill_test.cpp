// Crash safety: a child process saves in a loop and is killed at random moments; the
// image on disk must always be one of the two it alternates between, whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "shell/save_data.h"
#include "tests/shell/save_fixture.h"
#include "tests/shell/save_kills.h"
#include "tools/save_image_writer.h"

namespace {

// Saves the second image once, says so on the pipe, then alternates for good.
[[noreturn]] void SaveForever(SaveData& store, const std::vector<uint8_t>& a,
                              const std::vector<uint8_t>& b, int ready) {
  store.decodeImage(b);
  if (!store.save()) _exit(3);
  // Nobody may be listening any more.
  signal(SIGPIPE, SIG_IGN);
  const char byte = 1;
  [[maybe_unused]] ssize_t ignored = write(ready, &byte, 1);
  close(ready);
  for (;;) {
    for (const std::vector<uint8_t>* image : {&a, &b}) {
      store.decodeImage(*image);
      if (!store.save() || !store.lastSaveWritten()) _exit(3);
    }
  }
}

TEST(SaveCrashSafety, KilledWhileSavingLeavesTheOldOrTheNewImage) {
  const int kills = shell_test::SaveKillCount();
  const uint32_t seed = std::random_device()();
  SCOPED_TRACE(testing::Message() << "seed " << seed);
  std::mt19937 random(seed);

  shell_test::SaveFolder folder;
  const std::vector<uint8_t> a = tools::SaveImageBytes(tools::FullSaveContent());
  tools::SaveImageContent other = tools::FullSaveContent();
  for (auto& p : other.profiles) p.levelScore += 1;
  other.highScores[29].name = u"Changed";
  other.snapshots[4].ids.assign(2048, 77);
  const std::vector<uint8_t> b = tools::SaveImageBytes(other);
  oztest::WriteBytes(SaveData::kFileName, a);

  // Kills land anywhere within about three saves (a save flushes to disk, so its time
  // depends on the machine).
  const auto start = std::chrono::steady_clock::now();
  folder.store.decodeImage(a);
  ASSERT_TRUE(folder.store.save());
  ASSERT_TRUE(folder.store.save());
  const auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::steady_clock::now() - start).count() / 2;
  const useconds_t window = static_cast<useconds_t>(std::max<int64_t>(3 * perSave, 1000));
  int sawA = 0, sawB = 0, inWrite = 0;
  for (int k = 0; k < kills; ++k) {
    const shell_test::SavingChild child =
        shell_test::ForkSaving([&](int ready) { SaveForever(folder.store, a, b, ready); });
    ASSERT_GE(child.pid, 0);
    // Every other kill lands in the first save of a child, the rest in its loop.
    char byte = 0;
    if (k % 2 == 1) {
      ASSERT_EQ(read(child.pipe, &byte, 1), 1);
    }
    close(child.pipe);
    usleep(std::uniform_int_distribution<useconds_t>(0, window)(random));
    ASSERT_EQ(shell_test::KillAndReap(child.pid), "") << "kill " << k << " (3: a save failed)";
    const std::vector<uint8_t> disk = oztest::ReadBytes(SaveData::kFileName);
    ASSERT_EQ(disk.size(), SaveData::kImageSize) << "kill " << k;
    const bool isA = disk == a, isB = disk == b;
    ASSERT_TRUE(isA || isB) << "kill " << k << ": the image is neither the old nor the new one";
    sawA += isA;
    sawB += isB;
    inWrite += shell_test::KillLandedInAWrite();
  }
  std::printf("%d kills (%d inside a write): %d times the first image, %d times the second\n",
              kills, inWrite, sawA, sawB);
}

}  // namespace
