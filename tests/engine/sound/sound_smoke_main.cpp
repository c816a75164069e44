// A small program over the real start-up of the sound engine: it opens whatever device
// OpenAL offers, plays an effect and streamed music, switches the music, and leaves
// through Oz3::Exit while the sound threads run.
//   sound_smoke <effect.wav> <music.ogg> <music.wav>
#include <memory>

#include "engine/core/clock.h"
#include "engine/core/process.h"
#include "engine/sound/sound.h"
#include "engine/sound/voice_table.h"

namespace {

constexpr Oz3::ProcessObject kRows[] = {
    {"voice records", &Oz3::ClearVoiceRecords, nullptr},
    {"sound mutex", &Oz3::BuildSoundMutex, nullptr},
};
const bool gBuilt = (Oz3::BuildProcessObjects(kRows), true);

// Like the GUI's sounds: alive until the exit-time destructors.
Oz3::Sound gEffect;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  Oz3::InitSound();
  // Without a device nothing can hold the samples: the load fails and plays give -1.
  gEffect.Load(argv[1]);
  Oz3::SetSfxVolume(0.8f);
  for (int i = 0; i < 5; ++i) gEffect.PlaySfx(1.0f, false, 1.0f, 100);
  Oz3::VoiceHandle loop = gEffect.PlaySfx(1.0f, true, 1.5f, 100);
  Oz3::PlayMusic(argv[2], true);
  Oz3::Sleep(250);
  Oz3::SetMusicVolume(0.5f);
  Oz3::PlayMusic(argv[3], false);
  Oz3::Sleep(250);
  loop.SetState(Oz3::kVoicePaused);
  Oz3::Exit();
}
