#include "shell/program_start.h"

#include "engine/core/clock.h"
#include "engine/core/cpu_features.h"
#include "engine/render/debug_settings.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/indexed_draw.h"
#include "engine/render/render.h"
#include "engine/render/texture_cache.h"
#include "engine/sound/sound.h"
#include "engine/sound/voice_table.h"
#include "engine/sound/xm/xm_player.h"
#include "engine/window/window.h"
#include "engine/window/window_events.h"
#include "shell/data_check.h"
#include "shell/startup.h"

namespace {

// One place gives the order; each subsystem supplies its row's build and destroy.
constexpr Oz3::ProcessObject kProcessObjects[] = {
    {"debug settings block", &Oz3::BuildDebugSettingsBlock, nullptr},
    {"clock counter frequency", &Oz3::InitClock, nullptr},
    {"voice records", &Oz3::ClearVoiceRecords, nullptr},
    {"render facade", &Oz3::BuildRenderFacade, &Oz3::DestroyRenderFacade},
    {"sound mutex", &Oz3::BuildSoundMutex, nullptr},
    {"module player's driver table", &Oz3::BuildXmVoiceDriver, nullptr},
    {"texture cache", &Oz3::BuildTextureCache, &Oz3::DestroyTextureCache},
    {"window title text", &Oz3::BuildWindowTitleText, &Oz3::DestroyWindowTitleText},
    {"window-event queue", &Oz3::ClearWindowEvents, &Oz3::ReleaseWindowEventQueue},
    {"OpenGL context mutex", &Oz3::BuildGLContextMutex, &Oz3::DestroyGLContextMutex},
    {"image-library mutex", &Oz3::BuildImageLibraryMutex, &Oz3::DestroyImageLibraryMutex},
    {"vertex-stream binding cache", &Oz3::ClearStreamCache, nullptr},
    {"window map", &Oz3::BuildWindowMap, &Oz3::DestroyWindowMap},
    {"processor probe", &Oz3::DetectSse, nullptr},
};

}  // namespace

std::span<const Oz3::ProcessObject> programProcessObjects() { return kProcessObjects; }

void startProgram() {
  // A shutdown or a logout asks as the close box does: a game in play is kept first.
  Oz3::CatchEndSignals();
  // Started in the wrong folder, the game would write its options and save files there.
  requireDataFolder();
  loadStartupConfig();
  Oz3::InitSound();
  Oz3::GetRender().Init();
}
