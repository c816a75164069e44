// The options' start-up hand-over to the engine.
#include "engine/window/screen.h"
#include "engine/sound/sound.h"
#include "engine/window/window.h"
#include "options/config.h"
#include "shell/startup.h"

namespace {

class EngineStartupSink final : public StartupSink {
 public:
  void SetMusicVolume(float volume) override { Oz3::SetMusicVolume(volume); }
  void SetSfxVolume(float volume) override { Oz3::SetSfxVolume(volume); }
  void SetVirtualScreenSize(int width, int height) override {
    Oz3::SetVirtualScreenSize(width, height);
  }
  void SetVideoMode(int width, int height, bool fullscreen) override {
    Oz3::SetVideoMode(width, height, fullscreen);
  }
  void SetDisplayMode(int width, int height) override { Oz3::SetDisplayMode(width, height); }
};

}  // namespace

void loadStartupConfig() {
  EngineStartupSink sink;
  loadStartupConfig(ConfigManager::instance(), sink);
}
