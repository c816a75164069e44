// The sound engine on a loopback device with the module player wired in, its timer thread
// on a clock of the test's own, and modules written to a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>

#include "engine/sound/al_backend.h"
#include "engine/sound/sound.h"
#include "engine/sound/xm/xm_player.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_voice_driver.h"
#include "tests/engine/sound/xm/xm_audio_support.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/xm_writer.h"

namespace xmtest {

class LoopbackMusic : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(oztest::Loopback::Start());
    Oz3::SetXmTickSource(&clock);
  }
  void TearDown() override {
    // The thread may wait for its time: it runs freely to its stop.
    clock.Release();
    Oz3::StopMusic();
    Oz3::SetXmTickSource(nullptr);
    Oz3::SetMusicVolume(1.0f);
  }

  std::string Write(const std::string& name, const tools::XmModuleDef& module) {
    const std::string path = dir.file(name);
    oztest::WriteBytes(path, tools::WriteXm(module));
    return path;
  }

  static Oz3::XmVoiceDriver& Driver() { return Oz3::GetXmVoiceDriver(); }
  static ALuint Source(int channel) {
    return static_cast<Oz3::ALVoice*>(Driver().ChannelVoice(channel))->Source();
  }
  static ALint SourceState(int channel) {
    ALint state = 0;
    alGetSourcei(Source(channel), AL_SOURCE_STATE, &state);
    return state;
  }
  static float SourceGain(int channel) {
    float gain = 0.0f;
    alGetSourcef(Source(channel), AL_GAIN, &gain);
    return gain;
  }
  static int SlotsUsed() {
    int n = 0;
    for (int i = 0; i < Oz3::XmSampleSlots<Oz3::HWBuffer>::kCount; ++i) n += Driver().Slots().Get(i) ? 1 : 0;
    return n;
  }
  static std::string PlayingModuleName() {
    const XmPlayerState* s = xm_player_state();
    return s && s->module ? std::string(s->module->name) : std::string();
  }

  oztest::VoiceTableScope scope;
  oztest::TempDir dir;
  VirtualClock clock{true};
};

}  // namespace xmtest
