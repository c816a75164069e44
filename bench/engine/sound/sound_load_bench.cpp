// Sound::Load of 60 s of stereo Ogg Vorbis (decode, conversion to 16-bit, upload) against
// a bare ov_read_float loop over the same file: the engine's overhead as a ratio.
#include <benchmark/benchmark.h>

#include <AL/alc.h>
#include <AL/alext.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/sound/sound.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/voice_table.h"
#include "tools/ogg_writer.h"

namespace {

// Compares the engine's sound loading with a bare decoder loop over one generated stereo Ogg file.
// The file is synthesised and encoded once, on first use, and both benchmarks fetch its path
// before their timed loops. The engine's benchmark also starts the sound system once before
// timing, and both report frames per second.
const std::string& SixtySeconds() {
  static const std::string path = [] {
    constexpr int kRate = 44100, kFrames = kRate * 60;
    std::vector<std::vector<float>> planes(2, std::vector<float>(kFrames));
    uint32_t noise = 1;
    for (int i = 0; i < kFrames; ++i) {
      noise = noise * 1664525u + 1013904223u;
      // Read as signed and divided by 2^31, the noise lies in [-1, 1) and is scaled to about 0.05.
      // With the 0.4 sine the sum stays within 0.45, clear of clipping.
      float n = static_cast<float>(static_cast<int32_t>(noise) / 2147483648.0 * 0.05);
      planes[0][i] = static_cast<float>(0.4 * std::sin(i * 0.031)) + n;
      planes[1][i] = static_cast<float>(0.4 * std::sin(i * 0.047)) - n;
    }
    std::vector<uint8_t> bytes = tools::EncodeOggVorbis(planes, kRate, 0.4f, 1);
    std::string p = (std::filesystem::temp_directory_path() / "oz_bench_60s.ogg").string();
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p;
  }();
  return path;
}

// A loopback device: the buffers exist, nothing mixes in the background.
void StartSound() {
  // The static initialiser makes this run once per process, however often the benchmark function
  // is called.
  static bool started = [] {
    Oz3::ClearVoiceRecords();
    Oz3::BuildSoundMutex();
    Oz3::SoundDeviceSetup setup;
    setup.open = [] {
      // The loopback call is an OpenAL extension, so it is looked up by name at run time; if the
      // lookup gives null, the opener returns no device.
      auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
          alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
      return open ? open(nullptr) : nullptr;
    };
    // Attributes are key and value pairs. A loopback device has no hardware format to fall back
    // on, so channels, sample type and rate are all given.
    setup.attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                        ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100};
    setup.startSweeper = false;
    Oz3::InitSoundWith(setup);
    // Shutdown waits for process exit because later calls reuse the same device.
    std::atexit(&Oz3::ShutdownSound);
    return true;
  }();
  (void)started;
}

void BM_VorbisfileReadFloat(benchmark::State& state) {
  const std::string& path = SixtySeconds();
  int64_t frames = 0;
  for (auto _ : state) {
    OggVorbis_File vf;
    if (ov_fopen(path.c_str(), &vf) != 0) {
      state.SkipWithError("ov_fopen failed");
      return;
    }
    float** pcm;
    int link;
    long got;
    // OV_HOLE is a negative code for a gap in the data, after which decoding can go on. Zero, the
    // end of the stream, and other errors end the loop.
    while ((got = ov_read_float(&vf, &pcm, 4096, &link)) > 0 || got == OV_HOLE) {
      if (got > 0) frames += got;
      benchmark::DoNotOptimize(pcm);
    }
    // This also closes the file that ov_fopen opened.
    ov_clear(&vf);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisfileReadFloat)->Unit(benchmark::kMillisecond);

void BM_SoundLoad(benchmark::State& state) {
  const std::string& path = SixtySeconds();
  StartSound();
  int64_t frames = 0;
  for (auto _ : state) {
    // Declared inside the loop, so each pass loads into a fresh object and its destruction is
    // timed too.
    Oz3::Sound sound;
    if (!sound.Load(path)) {
      state.SkipWithError("Sound::Load failed");
      return;
    }
    frames += sound.GetSampleCount();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundLoad)->Unit(benchmark::kMillisecond);

}  // namespace
