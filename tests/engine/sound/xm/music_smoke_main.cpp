// The game's music through the real start-up of the sound engine: Game's sound rows of the
// start-up table, InitSound over whatever device OpenAL offers, the menu music of the demo
// tree as the menus start it, a switch to a world's music, and Oz3::Exit while it plays.
//   music_smoke <milliseconds of menu music> <milliseconds of world music>
// Run in a folder that holds the demo tree's "Data/music".
#include <cstdlib>

#include "engine/core/clock.h"
#include "engine/core/process.h"
#include "engine/sound/sound.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"

namespace {

constexpr Oz3::ProcessObject kRows[] = {
    {"voice records", &Oz3::ClearVoiceRecords, nullptr},
    {"sound mutex", &Oz3::BuildSoundMutex, nullptr},
    {"module player's driver table", &Oz3::BuildXmVoiceDriver, nullptr},
};
const bool gBuilt = (Oz3::BuildProcessObjects(kRows), true);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  Oz3::InitSound();
  Oz3::PlayMusic("Data/music/menu.xm", true);
  Oz3::Sleep(static_cast<uint32_t>(std::atoi(argv[1])));
  Oz3::PlayMusic("Data/music/world1.xm", true);
  Oz3::Sleep(static_cast<uint32_t>(std::atoi(argv[2])));
  Oz3::Exit();
}
