// A stream feeder stuck in its decoder's file read past the shutdown's wait, its read let
// go only while the exit-time destructors run, after the sound mutex's row: the sound lock
// must still hold it back then. Run by exit_test.cpp.
//   sound_stuck_feeder
// Prints "stuck feeder: ..." lines; exit status 0 when the feeder waited for the lock.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/memory_file.h"
#include "engine/core/process.h"
#include "engine/sound/sound.h"
#include "engine/sound/stream_queue.h"
#include "engine/sound/voice_table.h"

namespace {

// Where the music's reads stop: inside the feeder's second block.
constexpr uint64_t kStuckAt = 20000;

std::atomic<bool> gStuck{false};
std::atomic<bool> gLetGo{false};

// A file whose reads past kStuckAt wait until they are let go, as a read from a drive that
// has stopped answering.
class StuckFile final : public Oz3::IFile {
 public:
  explicit StuckFile(std::shared_ptr<Oz3::MemoryFile> bytes, uint64_t at = 0)
      : bytes_(std::move(bytes)), at_(at) {}
  uint32_t GetCaps() const override { return bytes_->GetCaps(); }
  const std::string& GetPath() const override { return bytes_->GetPath(); }
  uint64_t Read(void* buffer, uint64_t count) override {
    if (at_ + count > kStuckAt) {
      gStuck = true;
      while (!gLetGo) Oz3::Sleep(1);
    }
    bytes_->Seek(at_);
    const uint64_t n = bytes_->Read(buffer, count);
    at_ += n;
    return n;
  }
  uint64_t Write(const void*, uint64_t) override { return 0; }
  uint64_t Tell() const override { return at_; }
  bool Seek(uint64_t position) override {
    if (position > bytes_->Bytes().size()) return false;
    at_ = position;
    return true;
  }
  uint64_t GetSize() override { return bytes_->GetSize(); }
  std::unique_ptr<IFile> Clone() override { return std::make_unique<StuckFile>(bytes_, at_); }

 private:
  std::shared_ptr<Oz3::MemoryFile> bytes_;  // shared by the clones, each with its own place
  uint64_t at_;
};

void Say(const char* line) {
  std::puts(line);
  std::fflush(stdout);
}

// Destroyed after the sound mutex's row, which is built after it: holds the sound lock,
// lets the read go, and sees whether the feeder gets past its hand-over meanwhile.
void LetTheReadGoUnderTheSoundLock() {
  if (!gStuck) {
    Say("stuck feeder: the read never stuck");
    std::_Exit(2);
  }
  Oz3::LockSound();
  gLetGo = true;
  Oz3::Sleep(300);
  const bool ranPast = Oz3::StreamQueue::LiveCount() == 0;
  Oz3::UnlockSound();
  if (ranPast) {
    Say("stuck feeder: ran past the sound lock");
    std::_Exit(3);
  }
  for (int i = 0; i < 300 && Oz3::StreamQueue::LiveCount() > 0; ++i) Oz3::Sleep(10);
  if (Oz3::StreamQueue::LiveCount() > 0) {
    Say("stuck feeder: did not end");
    std::_Exit(4);
  }
  Say("stuck feeder: waited for the sound lock, then ended");
}

// The sound engine's rows as the game's table has them, with the read's release before.
constexpr Oz3::ProcessObject kRows[] = {
    {"voice records", &Oz3::ClearVoiceRecords, nullptr},
    {"the stuck read's release", nullptr, &LetTheReadGoUnderTheSoundLock},
    {"sound mutex", &Oz3::BuildSoundMutex, nullptr},
};
const bool gBuilt = (Oz3::BuildProcessObjects(kRows), true);

// A canonical 16-bit stereo WAV of two seconds at 22 050 Hz.
std::vector<uint8_t> Music() {
  const uint32_t frames = 44100, dataBytes = frames * 4;
  std::vector<uint8_t> b;
  auto text = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
  auto u16 = [&](uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  text("RIFF"); u32(36 + dataBytes); text("WAVE");
  text("fmt "); u32(16); u16(1); u16(2); u32(22050); u32(22050 * 4); u16(4); u16(16);
  text("data"); u32(dataBytes);
  for (uint32_t i = 0; i < frames * 2; ++i) u16(static_cast<uint16_t>(i * 37));
  return b;
}

}  // namespace

int main() {
  Oz3::InitSound();
  if (Oz3::GetVoiceCount() == 0) {
    Say("stuck feeder: no sound device");
    return 2;
  }
  StuckFile file(std::make_shared<Oz3::MemoryFile>(Music()));
  Oz3::Sound music;
  if (!music.OpenStream(file)) {
    Say("stuck feeder: the music does not open");
    return 2;
  }
  music.Play(1.0f, false, 1.0f, 200);
  for (int i = 0; i < 500 && !gStuck; ++i) Oz3::Sleep(10);
  Oz3::Exit();
}
