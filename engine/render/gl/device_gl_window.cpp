// Device_GL's window: mode setting with the window and its contexts, the window
// procedure, the window's viewport, the placement of a new window.
#include <GL/glew.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/process.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/display_modes.h"

namespace Oz3 {
namespace {
// Maps a window's handle to the device that owns it. WindowProc looks in it for each message, so
// BuildWindowMap must run before the first window is created, and DestroyWindowMap after the last
// message.
ProcessGlobal<std::map<WindowHandle, Device_GL*>> gWindowMap;
}  // namespace

std::map<WindowHandle, Device_GL*>& GetWindowMap() { return *gWindowMap; }
void BuildWindowMap() { gWindowMap.Build(); }
void DestroyWindowMap() { gWindowMap.Destroy(); }

}  // namespace Oz3

namespace {

namespace Platform = Oz3::Platform;

constexpr const char* kWindowClass = "OZ2LINUX";
constexpr int32_t kVkAlt = 18;
constexpr int32_t kVkF10 = 121;
constexpr uint32_t kFullScreenFields = 7;  // width, height, refresh rate

// The window text in UTF-8.
std::string TitleText(const std::wstring& title) {
  std::string text;
  for (wchar_t c : title) {
    const auto code = static_cast<uint32_t>(c);
    if (code < 0x80) {
      text += static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
      text += static_cast<char>(0xC0 | (code >> 6));
      text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: U+20AC becomes 0xE2, 0x82, 0xAC.
      text += static_cast<char>(0xE0 | ((code >> 12) & 0x0F));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return text;
}

// Returns false so that a caller can log and give up in one statement. It reads the platform's
// last error, so it belongs directly after the call that failed.
bool Fail(const char* what) {
  Oz3::Log(4, "OpenGL device: %s: %s", what, Platform::GetLastError().c_str());
  return false;
}

}  // namespace

// Has to run before CreateWindow, which is why MakeWindow calls it just ahead of that. When the
// desktop's depth is unknown or zero, the colour bits keep the default of PixelFormat.
void Device_GL::SetupPixelFormat() {
  Platform::DisplayModeInfo desktop;
  Platform::PixelFormat format;
  if (Platform::GetDesktopDisplayMode(desktop) && desktop.bitsPerPixel > 0)
    format.colourBits = desktop.bitsPerPixel;
  format.depthBits = 24;
  format.doubleBuffer = true;
  Platform::SetPixelFormat(format);
}

// The width and height go both ways: on return they hold the size settled on, or the old size when
// the earlier mode was brought back. False means that the requested mode was not made, even if a
// window exists again.
bool Device_GL::SetMode(int mode, int& width, int& height, const std::wstring& title) {
  Oz3::MutexLock lock(Oz3::GetGLContextMutex());
  // The members hold the size after any lowering. A caller that repeats an oversized request
  // therefore gets a new window, while one that passes back the returned size takes this short
  // way.
  if (window_ && width == width_ && height == height_ && mode == mode_) {
    if (!title.empty()) {
      title_ = title;
      Platform::SetWindowTitle(window_, TitleText(title_));
    }
    return true;
  }
  if (!title.empty()) title_ = title;
  const bool hadWindow = window_ != nullptr;
  // Saved first because MakeWindow overwrites these members before the steps that can fail.
  const int oldMode = mode_, oldWidth = width_, oldHeight = height_;
  if (MakeWindow(mode, width, height)) return true;
  if (!hadWindow) return false;
  // The mode that worked before comes back, so that the game keeps a window.
  Oz3::Log(4, "OpenGL device: mode %d %d x %d cannot be made; back to mode %d %d x %d", mode,
           width, height, oldMode, oldWidth, oldHeight);
  width = oldWidth;
  height = oldHeight;
  MakeWindow(oldMode, width, height);
  return false;
}

bool Device_GL::MakeWindow(int mode, int& width, int& height) {
  // The old window and its context go; the master context keeps the shared objects.
  if (window_) {
    // Cleared so that the new window can take its place below, where a game window is registered
    // only if there is none.
    if (Oz3::GetGameWindow() == window_) Oz3::SetGameWindow(nullptr);
    // The context is released before its window and then the context itself are destroyed.
    Platform::MakeCurrent(nullptr, nullptr);
    Platform::DestroyWindow(window_);
    window_ = nullptr;
    Platform::DeleteGLContext(context_);
    context_ = nullptr;
  }

  if (!Platform::InitVideo()) return Fail("no display");
  Platform::RegisterWindowClass(kWindowClass, &Device_GL::WindowProc);
  Platform::DisplayModeInfo desktop;
  if (!Platform::GetDesktopDisplayMode(desktop)) return Fail("no desktop display mode");

  Platform::WindowParams params;
  params.className = kWindowClass;
  params.title = TitleText(title_);
  // WindowProc takes this pointer from the kCreate message and files the device under the new
  // handle; without it the messages would go to the default procedure.
  params.creationParam = this;
  std::vector<Platform::DisplayModeInfo> fullScreenModes;
  if (mode == Oz3::kFullScreen) {
    // Lowers width and height to a mode that fits, so the window is created at the size the
    // display will switch to.
    fullScreenModes = Oz3::FindFullScreenModes(Platform::GetDisplayModes(), desktop, width, height);
    if (fullScreenModes.empty()) {
      width = desktop.width;
      height = desktop.height;
    }
    params.style = Platform::WindowStyle::kPopup;
    params.defaultPosition = false;
  } else {
    // Empty settings record that no display switch is in force.
    Oz3::SetFullScreenSettings({});
    params.style = mode == Oz3::kFixedWindow ? Platform::WindowStyle::kFixed
                                             : Platform::WindowStyle::kSizeable;
    width = std::min(width, desktop.width);
    height = std::min(height, desktop.height);
    // The position is used when PlaceWindow finds one; otherwise the system chooses.
    params.defaultPosition = !PlaceWindow(params.x, params.y, width, height);
  }
  params.width = width;
  params.height = height;
  // HandleMessage compares sizes with these members and reads the mode, so they are set before the
  // new window can send a message.
  width_ = width;
  height_ = height;
  mode_ = mode;

  SetupPixelFormat();
  // Counts down the creations to refuse. With 1, the requested mode fails and SetMode's return to
  // the old mode succeeds.
  if (failWindows_ > 0) {
    --failWindows_;
    Platform::SetLastError("window refused for the test");
  } else {
    window_ = Platform::CreateWindow(params);
  }
  if (!window_) return Fail("no window");
  if (!Oz3::GetGameWindow()) Oz3::SetGameWindow(window_);

  context_ = Platform::CreateGLContext(window_, masterContext_);
  if (!context_) return Fail("no OpenGL context");
  // The first window's context is made alone and the master then shares with it. Later contexts
  // share with the master, which outlives the windows. MakeCurrent puts the window's own context
  // in force again before ResetState.
  if (!masterContext_) {
    masterContext_ = Platform::CreateGLContext(window_, context_);
    if (!masterContext_) return Fail("no OpenGL context");
    Platform::MakeCurrent(window_, context_);
  } else {
    ForgetContextObjects();
  }
  ResetState();
  Platform::ShowWindow(window_);

  // The display switch needs a window on the screen.
  if (mode == Oz3::kFullScreen) {
    Oz3::FullScreenSettings settings;
    // The list is best first, so the first mode the system accepts is kept. Its non-zero field
    // mask also tells the code below that a switch took place.
    for (const Platform::DisplayModeInfo& candidate : fullScreenModes) {
      if (!Platform::EnterFullScreen(window_, candidate)) continue;
      settings = {kFullScreenFields, candidate.width, candidate.height, candidate.refreshRate};
      break;
    }
    // Every candidate was refused, so the window covers the desktop instead. With an empty list
    // the size was already the desktop's at creation.
    if (settings.fields == 0 && !fullScreenModes.empty()) {
      width = desktop.width;
      height = desktop.height;
      Platform::SetClientSize(window_, width, height);
      Platform::MoveWindow(window_, 0, 0);
    }
    Oz3::SetFullScreenSettings(settings);
  } else {
    // The frame is known once the window is up: the whole window must fit the desktop.
    int left = 0, top = 0, right = 0, bottom = 0;
    // On a 1920 x 1080 desktop with a frame of 1 left, 31 top, 1 right and 1 bottom, the client
    // area can be at most 1918 x 1048.
    Platform::GetFrameSize(window_, left, top, right, bottom);
    const int fitWidth = std::min(width, desktop.width - left - right);
    const int fitHeight = std::min(height, desktop.height - top - bottom);
    if (fitWidth != width || fitHeight != height) {
      width = fitWidth;
      height = fitHeight;
      Platform::SetClientSize(window_, width, height);
    }
  }
  // Stored again because a refused switch or the frame may have changed the size since creation.
  width_ = width;
  height_ = height;

  // Tells the game the final size directly, without passing through HandleMessage; the viewport is
  // therefore set separately below.
  Oz3::WindowMessage size;
  size.kind = Oz3::WindowMessageKind::kSize;
  size.width = width;
  size.height = height;
  Oz3::HandleWindowMessage(window_, size);

  SetWindowViewport(0, 0, width, height);
  aspect_ = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  return true;
}

bool Device_GL::IsModeAvailable(int mode, int width, int height) {
  Platform::DisplayModeInfo desktop;
  if (!Platform::GetDesktopDisplayMode(desktop)) return false;
  return Oz3::IsDisplayModeAvailable(Platform::GetDisplayModes(), desktop, mode, width, height);
}

bool Device_GL::PlaceWindow(int& x, int& y, int outerWidth, int outerHeight) {
  // There is no console window here to move out of the way.
  std::vector<Oz3::ScreenRect> others;
  // MakeWindow has destroyed the old window and not yet created the new one, so this device's own
  // window is not among those found. Windows whose rectangle cannot be read are left out.
  for (uint64_t id : Platform::FindWindowsByClass(kWindowClass)) {
    Oz3::ScreenRect rect;
    if (Platform::GetSystemWindowRect(id, rect)) others.push_back(rect);
  }
  return Oz3::ChooseWindowPlacement(Platform::GetMonitorRects(), others, outerWidth, outerHeight,
                                    x, y);
}

// The values are remembered in any case, but OpenGL is told only while the window is the current
// target. Otherwise a resize during drawing to another target would change that target's viewport.
void Device_GL::SetWindowViewport(int x, int y, int width, int height) {
  windowTarget_.viewportX = x;
  windowTarget_.viewportY = y;
  windowTarget_.viewportWidth = width;
  windowTarget_.viewportHeight = height;
  if (currentTarget_ == &windowTarget_ && context_) glViewport(x, y, width, height);
}

intptr_t Device_GL::WindowProc(Oz3::WindowHandle window, const Oz3::WindowMessage& message) {
  // A reference into the map: an unknown handle gets a null entry, and the assignments below
  // change the map itself.
  Device_GL*& entry = Oz3::GetWindowMap()[window];
  if (message.kind == Oz3::WindowMessageKind::kCreate)
    entry = static_cast<Device_GL*>(message.creationParam);
  // Read before the entry is cleared, so the device still receives its own kDestroy.
  Device_GL* device = entry;
  // The entry stays, but a window's handle may be used again for another window.
  if (message.kind == Oz3::WindowMessageKind::kDestroy) entry = nullptr;
  if (!device) return Platform::DefaultWindowProc(window, message);
  return device->HandleMessage(window, message);
}

intptr_t Device_GL::HandleMessage(Oz3::WindowHandle window, const Oz3::WindowMessage& message) {
  using Kind = Oz3::WindowMessageKind;
  switch (message.kind) {
    case Kind::kDestroy:
      return 0;
    case Kind::kSize:
      if (message.minimised) break;
      // Full screen undoes any foreign size. The comparison ends the exchange: the kSize caused by
      // SetClientSize carries the wanted size and changes nothing more.
      if (mode_ == Oz3::kFullScreen) {
        if (message.width != width_ || message.height != height_) {
          Platform::MoveWindow(window, 0, 0);
          Platform::SetClientSize(window, width_, height_);
        }
      } else if (message.width != 0 && message.height != 0) {
        // Only the viewport follows a resized window; width_ and height_ keep the size that
        // SetMode made.
        SetWindowViewport(0, 0, message.width, message.height);
      }
      break;
    case Kind::kKeyDown:
    case Kind::kKeyUp:
      // The game's answer is ignored, and the default procedure does not see these keys.
      Oz3::HandleWindowMessage(window, message);
      return 0;
    case Kind::kSysKeyDown:
    case Kind::kSysKeyUp:
      // Alt and F10 would open the system menu.
      if (message.key == kVkAlt || message.key == kVkF10) {
        Oz3::HandleWindowMessage(window, message);
        return 0;
      }
      break;
    default:
      break;
  }
  if (Oz3::HandleWindowMessage(window, message)) return 1;
  return Platform::DefaultWindowProc(window, message);
}
