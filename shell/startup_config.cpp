// The options' start-up hand-over to the engine.
#include "engine/screen.h"
#include "engine/window.h"
#include "shell/config.h"
#include "shell/startup.h"

namespace {

class EngineStartupSink final : public StartupSink {
 public:
  // The sound engine's master volumes are not in this build yet; its setters take these
  // once it is.
  void SetMusicVolume(float) override {}
  void SetSfxVolume(float) override {}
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
