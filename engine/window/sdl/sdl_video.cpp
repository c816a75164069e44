// Windows, window classes, display modes and OpenGL contexts over SDL2's X11 driver.
#include <algorithm>
#include <map>

#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {
namespace {

// A later success does not clear this, so it tells something only right after a call that failed.
std::string gLastError;
// Built on first use, so a class can be registered even while other files' globals are still being
// initialised.
std::map<std::string, WindowProcedure>& Classes() {
  static std::map<std::string, WindowProcedure> classes;
  return classes;
}

// The window layer's services over SDL.
class SdlWindowPlatform final : public WindowPlatform {
 public:
  bool DispatchMessages() override { return PumpSdlEvents(); }
  bool GetCursorPosition(int& x, int& y) override { return GetCursorScreenPosition(x, y); }
  void SetCursorPosition(int x, int y) override { SDL_WarpMouseGlobal(x, y); }
  void ShowSystemCursor(bool visible) override {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  }
  // At most one window holds the grab: the former one is released before the new one takes it, and
  // null just releases.
  void ConfineCursor(WindowHandle window) override {
    if (confined_ && confined_ != window) SDL_SetWindowGrab(confined_->window, SDL_FALSE);
    confined_ = window;
    if (window) SDL_SetWindowGrab(window->window, SDL_TRUE);
  }
  bool GetWindowRect(WindowHandle window, ScreenRect& rect) override;
  bool GetClientOrigin(WindowHandle window, int& x, int& y) override {
    if (!window) return false;
    SDL_GetWindowPosition(window->window, &x, &y);
    return true;
  }
  // Unlike the free LeaveFullScreen below, this leaves the full-screen flag alone and minimises,
  // so that ReturnToFullScreen needs no display mode to undo it.
  void LeaveFullScreen(WindowHandle window) override { MinimiseWindow(window); }
  void ReturnToFullScreen(WindowHandle window) override { RestoreWindow(window); }
  int TrackPopupMenu(WindowHandle owner, const MenuItem* items, int count) override {
    return ShowMenuBox(owner, items, count);
  }
  void ShowMessageBox(WindowHandle owner, const char* title, const char* text) override {
    ShowTextBox(owner, title, text);
  }
  // DestroyWindow calls this before it frees the window; otherwise the next ConfineCursor would
  // reach through a dangling pointer.
  void Forget(WindowHandle window) {
    if (confined_ == window) confined_ = nullptr;
  }

 private:
  WindowHandle confined_ = nullptr;
};

SdlWindowPlatform gPlatform;

// Widens the client area by the frame. A 640x480 client at 100,100 with a frame of 4 left, 24 top,
// 4 right and 4 bottom gives 96,76,744,584. Where the frame is unknown, GetFrameSize gives zeros
// and the result is the client area itself.
bool SdlWindowPlatform::GetWindowRect(WindowHandle window, ScreenRect& rect) {
  if (!window) return false;
  int x = 0, y = 0, width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
  SDL_GetWindowPosition(window->window, &x, &y);
  SDL_GetWindowSize(window->window, &width, &height);
  GetFrameSize(window, left, top, right, bottom);
  rect = {x - left, y - top, x + width + right, y + height + bottom};
  return true;
}

}  // namespace

void SetLastError(const std::string& text) { gLastError = text; }
std::string GetLastError() { return gLastError; }

// Opens the video system once; CreateWindow and the display queries call it themselves. A failure
// leaves open false, so the next call tries again.
bool InitVideo() {
  static bool open = false;
  if (open) return true;
  // Xlib wants its thread support set up before any other call to it, so this precedes SDL's
  // opening of the display. The hints below must also be in place by then, as the driver is chosen
  // at that point.
  EnableThreadedDisplay();
  // The window class, the cursor queries and the finding of windows by class are X11's.
  SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11", SDL_HINT_OVERRIDE);
  // A close message is the window's to handle; SDL must not turn it into a quit.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Leaving full screen in the background is the window layer's decision.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The click that brings the window forward is a click of the game's.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    SetLastError(std::string("cannot open the display: ") + SDL_GetError());
    return false;
  }
  // SDL_TEXTINPUT events, from which the character messages are made, come only while text input
  // is on.
  SDL_StartTextInput();
  SetWindowPlatform(&gPlatform);
  open = true;
  return true;
}

// The first registration of a name stands: a second one returns false and leaves the old procedure
// in place.
bool RegisterWindowClass(const std::string& name, WindowProcedure procedure) {
  return Classes().emplace(name, procedure).second;
}

// Calls the procedure directly and returns its answer; nothing is queued. A null window gives 0,
// so the result of WindowFromSdlId can be passed in unchecked.
intptr_t SendMessage(WindowHandle window, const WindowMessage& message) {
  if (!window || !window->procedure) return 0;
  return window->procedure(window, message);
}

WindowHandle WindowFromSdlId(uint32_t id) {
  SDL_Window* window = SDL_GetWindowFromID(id);
  if (!window) return nullptr;
  // CreateWindow attaches this pointer under "oz" and DestroyWindow takes it off. An SDL window
  // without it is not one of this layer's.
  auto* native = static_cast<NativeWindow*>(SDL_GetWindowData(window, "oz"));
  return native && !native->destroying ? native : nullptr;
}

// The class must be registered first, since its procedure is copied into the window here. The
// window starts hidden until ShowWindow, and belongs to the caller until DestroyWindow.
WindowHandle CreateWindow(const WindowParams& params) {
  if (!InitVideo()) return nullptr;
  auto found = Classes().find(params.className);
  if (found == Classes().end()) {
    SetLastError("no window class \"" + params.className + "\"");
    return nullptr;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (params.style == WindowStyle::kPopup) flags |= SDL_WINDOW_BORDERLESS;
  if (params.style == WindowStyle::kSizeable) flags |= SDL_WINDOW_RESIZABLE;
  const int x = params.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : params.x;
  const int y = params.defaultPosition ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : params.y;
  SDL_Window* sdlWindow =
      SDL_CreateWindow(params.title.c_str(), x, y, params.width, params.height, flags);
  if (!sdlWindow) {
    SetLastError(std::string("cannot create the window: ") + SDL_GetError());
    return nullptr;
  }
  auto* window = new NativeWindow;
  window->window = sdlWindow;
  window->procedure = found->second;
  window->className = params.className;
  // From here on WindowFromSdlId can find the window for its events.
  SDL_SetWindowData(sdlWindow, "oz", window);
  // Before the window is mapped, so that a window manager sees the class from the start.
  SetSystemWindowClass(*window, params.className);
  WindowMessage create;
  create.kind = WindowMessageKind::kCreate;
  create.creationParam = params.creationParam;
  // The procedure runs before the caller has the handle, so it must use the one passed to it. Its
  // answer is dropped: it cannot refuse the creation.
  SendMessage(window, create);
  return window;
}

void DestroyWindow(WindowHandle window) {
  if (!window) return;
  WindowMessage destroy;
  destroy.kind = WindowMessageKind::kDestroy;
  // Sent while the SDL window still exists, so the procedure can still use it to clean up.
  SendMessage(window, destroy);
  // Hides the window from WindowFromSdlId, so no SDL event is dispatched to it during the rest of
  // the teardown.
  window->destroying = true;
  gPlatform.Forget(window);
  SDL_SetWindowData(window->window, "oz", nullptr);
  SDL_DestroyWindow(window->window);
  delete window;
}

void ShowWindow(WindowHandle window) {
  if (!window) return;
  SDL_ShowWindow(window->window);
  SDL_RaiseWindow(window->window);
  // Without a window manager nobody else hands out the focus.
  SDL_SetWindowInputFocus(window->window);
}

void SetWindowTitle(WindowHandle window, const std::string& title) {
  if (window) SDL_SetWindowTitle(window->window, title.c_str());
}

std::string GetWindowTitle(WindowHandle window) {
  return window ? SDL_GetWindowTitle(window->window) : "";
}

void GetClientSize(WindowHandle window, int& width, int& height) {
  width = height = 0;
  if (window) SDL_GetWindowSize(window->window, &width, &height);
}

void SetClientSize(WindowHandle window, int width, int height) {
  if (window) SDL_SetWindowSize(window->window, width, height);
}

void MoveWindow(WindowHandle window, int x, int y) {
  if (window) SDL_SetWindowPosition(window->window, x, y);
}

// SDL's order is top, left, bottom, right, not the order of these parameters.
void GetFrameSize(WindowHandle window, int& left, int& top, int& right, int& bottom) {
  left = top = right = bottom = 0;
  if (!window || SDL_GetWindowBordersSize(window->window, &top, &left, &bottom, &right) != 0)
    left = top = right = bottom = 0;
}

bool IsForegroundWindow(WindowHandle window) {
  return window && (SDL_GetWindowFlags(window->window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

// Stays 0 when SetSystemWindowClass could not get an X11 window from SDL.
uint64_t GetSystemWindowId(WindowHandle window) { return window ? window->systemId : 0; }

// Alt+F4 becomes a close request, once per press as repeats are skipped. The request goes back
// through the window's own procedure; a kClose that ends up here just returns 0, so destroying the
// window is left to that procedure.
intptr_t DefaultWindowProc(WindowHandle window, const WindowMessage& message) {
  constexpr int32_t kVkF4 = 115;
  if (message.kind == WindowMessageKind::kSysKeyDown && message.key == kVkF4 && !message.repeat) {
    WindowMessage close;
    close.kind = WindowMessageKind::kClose;
    SendMessage(window, close);
  }
  return 0;
}

bool GetDesktopDisplayMode(DisplayModeInfo& mode) {
  SDL_DisplayMode desktop;
  if (!InitVideo() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) return false;
  // The depth counts the bits used for colour: a desktop of 32-bit pixels with an unused byte
  // reports 24.
  mode = {desktop.w, desktop.h, static_cast<int>(SDL_BITSPERPIXEL(desktop.format)),
          desktop.refresh_rate};
  return true;
}

std::vector<DisplayModeInfo> GetDisplayModes() {
  std::vector<DisplayModeInfo> modes;
  if (!InitVideo()) return modes;
  // An error gives a negative count, and the loop then adds nothing.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    modes.push_back({mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format)),
                     mode.refresh_rate});
  }
  return modes;
}

bool EnterFullScreen(WindowHandle window, const DisplayModeInfo& mode) {
  if (!window) return false;
  SDL_DisplayMode wanted{};
  wanted.w = mode.width;
  wanted.h = mode.height;
  wanted.refresh_rate = mode.refreshRate;
  // The mode has to be stored before the switch, which uses it. The pixel format stays 0, leaving
  // it to SDL; the depth in mode is not passed on.
  if (SDL_SetWindowDisplayMode(window->window, &wanted) != 0) return false;
  return SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN) == 0;
}

void LeaveFullScreen(WindowHandle window) {
  if (window) SDL_SetWindowFullscreen(window->window, 0);
}

void MinimiseWindow(WindowHandle window) {
  if (window) SDL_MinimizeWindow(window->window);
}

void RestoreWindow(WindowHandle window) {
  if (window) SDL_RestoreWindow(window->window);
}

std::vector<ScreenRect> GetMonitorRects() {
  std::vector<ScreenRect> monitors;
  if (!InitVideo()) return monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    // Right and bottom lie one past the last pixel: a 1920x1080 monitor to the right of another
    // such one gives 1920,0,3840,1080.
    monitors.push_back({bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h});
  }
  return monitors;
}

// Call this before CreateWindow: SDL picks the window's visual from these attributes when it
// creates the window.
void SetPixelFormat(const PixelFormat& format) {
  // 16 bits give 5 per channel, 24 give 8, and 32 would give 10 but for the cap.
  const int channel = std::min(8, format.colourBits / 3);
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, format.doubleBuffer ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, format.depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

GLContext CreateGLContext(WindowHandle window, GLContext share) {
  if (!window) return nullptr;
  // SDL shares with the context current on this thread.
  if (share && SDL_GL_MakeCurrent(window->window, share) != 0) {
    SetLastError(std::string("cannot use the master OpenGL context: ") + SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, share ? 1 : 0);
  SDL_GLContext context = SDL_GL_CreateContext(window->window);
  // Put back so that a context created later does not share by accident.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!context) {
    SetLastError(std::string("cannot create an OpenGL context: ") + SDL_GetError());
    // The share context may have been made current above; a failure leaves this thread with none.
    SDL_GL_MakeCurrent(nullptr, nullptr);
    return nullptr;
  }
  // Presenting waits for the display's refresh where the driver can: the main loop draws
  // as fast as it runs and would otherwise spin. A driver without it presents at once.
  SDL_GL_SetSwapInterval(1);
  return context;
}

// A null window with a null context releases the thread's current context.
bool MakeCurrent(WindowHandle window, GLContext context) {
  return SDL_GL_MakeCurrent(window ? window->window : nullptr, context) == 0;
}

GLContext GetCurrentGLContext() { return SDL_GL_GetCurrentContext(); }

void DeleteGLContext(GLContext context) {
  if (context) SDL_GL_DeleteContext(context);
}

void SwapBuffers(WindowHandle window) {
  if (window) SDL_GL_SwapWindow(window->window);
}


}  // namespace Oz3::Platform
