// The cost of playing a 12-channel module with its mixing, as a real-time factor (seconds
// of music per second of processor time): ours ticking the module player on the engine's
// reserved voices and rendering OpenAL Soft's loopback device at 44.1 kHz stereo, side by
// side with libxmp mixing the same module at 44.1 kHz stereo. Both interpolate linearly:
// the module's voices are switched to OpenAL Soft's linear resampler, which the label
// names.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/engine/sound/xm/music_bench_support.h"
#include "engine/sound/al_backend.h"
#include "engine/sound/sound_device.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_voice_driver.h"
#include "tools/byte_writer.h"

namespace {

constexpr int kRate = 44100;

ALCdevice* gDevice = nullptr;
LPALCRENDERSAMPLESSOFT gRender = nullptr;

ALCdevice* OpenLoopback() {
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  gRender = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  gDevice = open && gRender ? open(nullptr) : nullptr;
  return gDevice;
}

// The name of the resampler the module's voices now use; empty when OpenAL offers no choice.
std::string UseLinearResampler() {
  auto name = reinterpret_cast<const ALchar*(AL_APIENTRY*)(ALenum, ALsizei)>(alGetProcAddress("alGetStringiSOFT"));
  if (!name || !alIsExtensionPresent("AL_SOFT_source_resampler")) return {};
  const ALint count = alGetInteger(AL_NUM_RESAMPLERS_SOFT);
  ALint chosen = alGetInteger(AL_DEFAULT_RESAMPLER_SOFT);
  for (ALint i = 0; i < count; ++i)
    if (std::string(name(AL_RESAMPLER_NAME_SOFT, i)).find("Linear") != std::string::npos) chosen = i;
  Oz3::XmVoiceDriver& driver = Oz3::GetXmVoiceDriver();
  for (int ch = 0; ch < Oz3::XmVoiceDriver::kChannels; ++ch)
    if (auto* voice = static_cast<Oz3::ALVoice*>(driver.ChannelVoice(ch)))
      alSourcei(voice->Source(), AL_SOURCE_RESAMPLER_SOFT, chosen);
  return name(AL_RESAMPLER_NAME_SOFT, chosen);
}

// The sound engine on the loopback device with the module loaded; null when it cannot be.
XmModule* LoadedModule(std::string& resampler) {
  static XmModule* module = nullptr;
  static std::string label;
  static const bool ready = [] {
    Oz3::ClearVoiceRecords();
    Oz3::BuildSoundMutex();
    Oz3::BuildXmVoiceDriver();
    Oz3::SoundDeviceSetup setup;
    setup.open = &OpenLoopback;
    setup.attributes = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                        ALC_FREQUENCY, kRate};
    setup.startSweeper = false;  // swept below, in the music's time
    Oz3::InitSoundWith(setup);
    if (!gDevice || Oz3::GetVoiceCount() == 0) return false;
    label = UseLinearResampler();
    const std::string path = (std::filesystem::temp_directory_path() / "bench_music_mix.xm").string();
    if (!tools::WriteFile(path, musicbench::TwelveChannelModule())) return false;
    module = xm_new_module();
    const int loaded = module ? xm_load_module(path.c_str(), module, true, true) : -1;
    std::filesystem::remove(path);
    // The samples go while the device is still open; then the device closes.
    std::atexit([] {
      {
        Oz3::SoundLock lock;
        xm_set_module(nullptr);
        xm_free_module(module);
      }
      Oz3::ShutdownSound();
    });
    return loaded == kXmLoaded;
  }();
  resampler = label;
  return ready ? module : nullptr;
}

void BM_XmLoopbackMix44k(benchmark::State& state) {
  std::string resampler;
  XmModule* module = LoadedModule(resampler);
  if (!module) {
    state.SkipWithError("no loopback device or the module did not load");
    return;
  }
  Oz3::XmVoiceDriver& driver = Oz3::GetXmVoiceDriver();
  {
    Oz3::SoundLock lock;
    xm_set_module(module);
    xm_start();
  }
  std::vector<float> out;
  int64_t ticks = 0, sounding = 0;
  uint64_t rendered = 0, swept = 0;
  for (auto _ : state) {
    {
      Oz3::SoundLock lock;
      xm_tick();
      driver.StartPendingVoices();
    }
    for (uint8_t ch = 0; ch < Oz3::XmVoiceDriver::kChannels; ++ch) sounding += driver.IsPlaying(ch) ? 1 : 0;
    // The tick's own length of audio, and a sweep every 100 ms of it.
    const int frames = static_cast<int>(uint64_t{driver.tickPeriod.load()} * kRate / 1000000);
    out.resize(static_cast<size_t>(frames) * 2);
    gRender(gDevice, out.data(), frames);
    benchmark::DoNotOptimize(out.data());
    rendered += static_cast<uint64_t>(frames);
    if (rendered / (kRate / 10) > swept) {
      Oz3::SweepVoices();
      ++swept;
    }
    ++ticks;
  }
  {
    Oz3::SoundLock lock;
    xm_stop();
  }
  state.counters["realtime"] = musicbench::RealTime(state);
  state.counters["channels"] = benchmark::Counter(static_cast<double>(sounding) / static_cast<double>(ticks));
  state.SetLabel(resampler.empty() ? "default resampler" : resampler);
}

void BM_LibxmpMix44kLinear(benchmark::State& state) {
  musicbench::LibxmpFrames(state, kRate, 0, XMP_INTERP_LINEAR);
}

}  // namespace

BENCHMARK(BM_XmLoopbackMix44k);
BENCHMARK(BM_LibxmpMix44kLinear);
