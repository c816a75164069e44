// Shared pieces of the sound tests: a fresh voice table, a recording voice, an OpenAL
// loopback device rendered on demand, and test signals.
#pragma once

#include <AL/alc.h>
#include <AL/alext.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/sound/hw_voice.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/voice_table.h"

namespace oztest {

// A program's standard output and exit status (-1 when it did not exit).
struct ProgramRun {
  int status = -1;
  std::string output;
};

inline ProgramRun RunProgram(const std::string& command) {
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

inline bool Has(const std::string& text, const std::string& line) {
  return text.find(line) != std::string::npos;
}

// Empties the voice table as at start-up (the sound mutex built, records free, serials
// from 1, no voices) before and after each test.
class VoiceTableScope {
 public:
  VoiceTableScope() { Reset(); }
  ~VoiceTableScope() {
    Oz3::ShutdownSound();
    Reset();
  }
  static void Reset() {
    Oz3::BuildSoundMutex();
    Oz3::SetVoices(nullptr, 0);
    Oz3::ClearVoiceRecords();
    Oz3::SetSerialCounter(1);
  }
};

// Records what the engine asks of it; a stream voice takes blocks while it has room.
class FakeVoice : public Oz3::HWVoice {
 public:
  void SetState(int state) override {
    states.push_back(state);
    this->state = state;
    if (state == Oz3::kVoiceStopped && streaming) streamEnded = true;
  }
  int GetState() override { return state; }
  void SetPitch(float p) override { pitch = p; }
  void SetVolume(const float* gains) override { gain = (gains[0] + gains[1]) * 0.5f; }
  void SetOffsetSeconds(float) override {}
  float GetOffsetSeconds() override { return 0.0f; }
  float GetLengthSeconds() override { return 0.0f; }
  void SetBuffer(Oz3::HWBuffer* b, int, bool l) override {
    buffer = b;
    loop = l;
    streaming = false;
  }
  void BeginStream(int c, int r) override {
    streaming = true;
    streamEnded = false;
    channels = c;
    rate = r;
  }
  int StreamNeedsBytes(int* format) override {
    *format = 3;
    if (!streaming || streamEnded) return -1;
    return blocksWanted > 0 ? blockBytes : 0;
  }
  void StreamQueue(const void* data, int bytes) override {
    if (bytes == 0) {
      streamEnded = true;
      return;
    }
    const auto* p = static_cast<const int16_t*>(data);
    received.insert(received.end(), p, p + bytes / 2);
    blockSizes.push_back(bytes);
    --blocksWanted;
  }

  std::vector<int> states;
  int state = 0;
  float pitch = 0.0f;
  float gain = 0.0f;
  Oz3::HWBuffer* buffer = nullptr;
  bool loop = false;
  bool streaming = false;
  bool streamEnded = false;
  int channels = 0;
  int rate = 0;
  int blockBytes = 16384;
  int blocksWanted = 0;  // blocks the voice still takes; the test's sound mutex guards it
  std::vector<int16_t> received;
  std::vector<int> blockSizes;
};

// A table of fake voices installed in the voice table for the life of the object.
struct FakeVoices {
  explicit FakeVoices(int count) : voices(count) {
    std::vector<Oz3::HWVoice*> pointers;
    for (FakeVoice& v : voices) pointers.push_back(&v);
    Oz3::SoundLock lock;
    Oz3::SetVoices(pointers.data(), count);
  }
  ~FakeVoices() {
    Oz3::SoundLock lock;
    Oz3::SetVoices(nullptr, 0);
  }
  std::vector<FakeVoice> voices;
};

// A loopback device: stereo float at 44100 Hz, rendered only when asked.
class Loopback {
 public:
  static constexpr int kRate = 44100;

  // Starts the sound engine on a loopback device, sweeper off unless asked.
  static bool Start(bool sweeper = false) {
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return false;
    OpenHook() = open;
    Oz3::SoundDeviceSetup setup;
    setup.open = [] {
      Device() = OpenHook()(nullptr);
      return Device();
    };
    setup.attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                        ALC_FLOAT_SOFT, ALC_FREQUENCY, kRate};
    setup.startSweeper = sweeper;
    Oz3::InitSoundWith(setup);
    return Oz3::GetVoiceCount() > 0;
  }

  // Renders frames of interleaved stereo.
  static std::vector<float> Render(int frames) {
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    render(Device(), out.data(), frames);
    return out;
  }

 private:
  static ALCdevice*& Device() {
    static ALCdevice* device = nullptr;
    return device;
  }
  static LPALCLOOPBACKOPENDEVICESOFT& OpenHook() {
    static LPALCLOOPBACKOPENDEVICESOFT hook = nullptr;
    return hook;
  }
};

// A sine of the given period in frames, amplitude 0.5, one vector per channel (the second
// channel in opposite phase).
inline std::vector<std::vector<float>> Sine(int channels, int frames, double period) {
  std::vector<std::vector<float>> out(channels, std::vector<float>(frames));
  for (int c = 0; c < channels; ++c)
    for (int i = 0; i < frames; ++i)
      out[c][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * i / period + c * M_PI));
  return out;
}

// The sine with deterministic noise over it: it does not compress to a page or two, as a
// pure tone does.
inline std::vector<std::vector<float>> NoisySine(int channels, int frames, double period) {
  std::vector<std::vector<float>> out = Sine(channels, frames, period);
  uint32_t state = 12345;
  for (auto& channel : out)
    for (float& x : channel) {
      state = state * 1664525u + 1013904223u;
      x += static_cast<float>(static_cast<int32_t>(state) / 2147483648.0 * 0.2);
    }
  return out;
}

// Runs a shell command; its exit status as the shell reports it.
inline int RunCommand(const std::string& command) { return std::system(command.c_str()); }

}  // namespace oztest
