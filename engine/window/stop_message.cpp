// The one way the game stops on something it cannot go on without.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/backup_save.h"
#include "engine/core/process.h"
#include "engine/window/window.h"
#include "engine/window/window_state.h"

namespace Oz3 {
namespace {

void EndAtOnce(int) { _exit(kExitStopped); }

}  // namespace

void StopWithMessage(const std::string& text) {
  // While the box waits, nothing reads the quit that a request to end would become: such
  // a request ends the program there and then (and the box with it).
  struct sigaction end = {};
  end.sa_handler = &EndAtOnce;
  sigemptyset(&end.sa_mask);
  for (int request : window_detail::kEndSignals) sigaction(request, &end, nullptr);
  // Standard error first: a box nobody closes must not keep the reason from the log.
  std::fflush(stdout);
  std::fprintf(stderr, "Game: %s\n", text.c_str());
  std::fflush(stderr);
  // A first start's empty image is all this program wrote: the folder is left as it was
  // found. Nothing is saved from here on; the next start must not find the folder taken by
  // this program's box, however long it stays.
  DiscardFirstStartBackupSave();
  ReleaseBackupSaveLock();
  // The music and effects end before the box, not after the player has read it.
  RunShutdownSteps();
  WindowPlatform* platform = GetWindowPlatform();
  if (const WindowHandle window = GetGameWindow(); window && platform)
    platform->ShowMessageBox(window, "Game", text.c_str());
  std::exit(kExitStopped);
}

}  // namespace Oz3
