// SDL's message boxes: the popup menu without a menu toolkit, one button per item with the
// checked ones marked and a cancel button; and the box that tells why the game stops.
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {
namespace {

std::atomic<bool> gBoxForking{false};
std::atomic<pid_t> gBoxParent{0};

void InBoxChild() {
  if (!gBoxForking.load()) return;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have gone before that took hold.
  if (::getppid() != gBoxParent.load()) _exit(1);
}

// SDL's X11 box runs in a child that SDL forks without exec, and waits for it. Forked
// while this stands, the child dies with this process, box and all, rather than outlive it.
class BoxGoesWithTheProgram {
 public:
  BoxGoesWithTheProgram() {
    static std::once_flag registered;
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, &InBoxChild); });
    gBoxParent.store(::getpid());
    gBoxForking.store(true);
  }
  ~BoxGoesWithTheProgram() { gBoxForking.store(false); }
  BoxGoesWithTheProgram(const BoxGoesWithTheProgram&) = delete;
  BoxGoesWithTheProgram& operator=(const BoxGoesWithTheProgram&) = delete;
};

int ShowBox(const SDL_MessageBoxData& box, int& chosen) {
  const BoxGoesWithTheProgram tied;
  return SDL_ShowMessageBox(&box, &chosen);
}

}  // namespace

int ShowMenuBox(WindowHandle owner, const MenuItem* items, int count) {
  std::vector<std::string> labels;
  std::vector<SDL_MessageBoxButtonData> buttons;
  labels.reserve(count);
  for (int i = 0; i < count; ++i) {
    if (items[i].id == 0) continue;  // separators have no button
    labels.push_back(std::string(items[i].checked ? "[x] " : "[ ] ") + items[i].text);
  }
  int label = 0;
  for (int i = 0; i < count; ++i) {
    if (items[i].id == 0) continue;
    buttons.push_back({0, items[i].id, labels[label++].c_str()});
  }
  buttons.push_back({SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "Cancel"});
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = owner ? owner->window : nullptr;
  box.title = "Debug";
  box.message = "Debug switches";
  box.numbuttons = static_cast<int>(buttons.size());
  box.buttons = buttons.data();
  int chosen = 0;
  if (ShowBox(box, chosen) != 0) return 0;
  return chosen;
}

void ShowTextBox(WindowHandle owner, const char* title, const char* text) {
  const SDL_MessageBoxButtonData ok{
      SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "OK"};
  SDL_MessageBoxData box{};
  box.flags = SDL_MESSAGEBOX_ERROR;
  box.window = owner ? owner->window : nullptr;
  box.title = title;
  box.message = text;
  box.numbuttons = 1;
  box.buttons = &ok;
  int chosen = 0;
  // Without a box (no font for it, no display) the text has already gone to standard error.
  ShowBox(box, chosen);
}

}  // namespace Oz3::Platform
