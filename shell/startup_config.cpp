// The options' start-up hand-over to the engine.
#include "engine/core/backup_save.h"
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

// The options the start found missing or mended, until the start has gone through.
bool gOptionsToWrite = false;

}  // namespace

void loadStartupConfig() {
  EngineStartupSink sink;
  // The folder is taken at once, before anything is written there: a copy that another
  // copy keeps out writes nothing, and the save store tells its player so.
  Oz3::IsBackupSaveAccessible();
  // A start that stops on missing or damaged data leaves the folder as it found it.
  gOptionsToWrite = readStartupConfig(ConfigManager::instance(), sink);
}

void writeStartupConfig() {
  if (!gOptionsToWrite) return;
  gOptionsToWrite = false;
  if (Oz3::IsBackupSaveAccessible()) ConfigManager::instance().save(ConfigManager::kFileName);
}
