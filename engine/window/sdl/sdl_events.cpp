// The message queue: SDL's events become the window messages of the window they belong
// to, handed to that window's procedure.
#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {
namespace {

WindowMessage Message(WindowMessageKind kind) {
  WindowMessage message;
  message.kind = kind;
  return message;
}

// The same 1, 2 and 4 that ButtonBits packs into a move message, so presses and moves agree. Side
// buttons give 0, which TranslateButtonStroke takes as no message at all.
int32_t ButtonBit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 4;
    default: return 0;
  }
}

// SDL's state cannot be passed through as it is: its mask has middle before right. The right
// button held alone is 4 in SDL's mask and 2 here.
uint32_t ButtonBits(uint32_t state) {
  uint32_t bits = 0;
  if (state & SDL_BUTTON_LMASK) bits |= 1;
  if (state & SDL_BUTTON_RMASK) bits |= 2;
  if (state & SDL_BUTTON_MMASK) bits |= 4;
  return bits;
}

// Decodes one UTF-8 sequence at text; advances it. Malformed bytes give U+FFFD.
uint32_t NextCodePoint(const unsigned char*& text) {
  const unsigned char lead = *text++;
  if (lead < 0x80) return lead;
  int extra = 0;
  uint32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code = lead & 0x07;
  } else {
    return 0xFFFD;
  }
  // Each further byte adds six bits. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC, the
  // euro sign.
  for (int i = 0; i < extra; ++i) {
    // The byte that fails is not consumed, so the next call reads it as a lead. The string's
    // closing zero fails here too, which keeps a sequence cut short from running past the end.
    if ((*text & 0xC0) != 0x80) return 0xFFFD;
    code = (code << 6) | (*text++ & 0x3F);
  }
  // A four-byte lead has room for values up to 0x1FFFFF, beyond the last code point.
  return code <= 0x10FFFF ? code : 0xFFFD;
}

// Typed text as the system's character messages: one per UTF-16 unit.
void DispatchText(WindowHandle window, const char* text) {
  // Characters typed with the left Alt key are the system's menu characters.
  if (SDL_GetModState() & KMOD_LALT) return;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  WindowMessage message = Message(WindowMessageKind::kCharacter);
  while (*p) {
    uint32_t code = NextCodePoint(p);
    // Above the 16-bit range a character takes two messages, high half first. U+1F600 leaves
    // 0xF600, which goes out as 0xD83D and then 0xDE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      message.character = 0xD800 + (code >> 10);
      SendMessage(window, message);
      code = 0xDC00 + (code & 0x3FF);
    }
    message.character = code;
    SendMessage(window, message);
  }
}

void DispatchWindowEvent(const SDL_WindowEvent& event) {
  WindowHandle window = WindowFromSdlId(event.windowID);
  if (!window) return;
  WindowMessage message;
  switch (event.event) {
    // SDL sends this for sizes set by the program as well as by the user. SDL_WINDOWEVENT_RESIZED
    // follows it for the user's, so handling both would report one change twice.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      message = Message(WindowMessageKind::kSize);
      message.width = event.data1;
      message.height = event.data2;
      break;
    // This event carries no size, so the window is asked for it.
    case SDL_WINDOWEVENT_RESTORED:
      message = Message(WindowMessageKind::kSize);
      GetClientSize(window, message.width, message.height);
      break;
    // No size is filled in here: a procedure has to look at minimised before it uses width and
    // height.
    case SDL_WINDOWEVENT_MINIMIZED:
      message = Message(WindowMessageKind::kSize);
      message.minimised = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
      message = Message(WindowMessageKind::kActivate);
      message.active = event.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      break;
    case SDL_WINDOWEVENT_CLOSE:
      message = Message(WindowMessageKind::kClose);
      break;
    // Returns instead of breaking, as no message has been chosen to send.
    default:
      return;
  }
  SendMessage(window, message);
}

void DispatchSdlEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_WINDOWEVENT:
      DispatchWindowEvent(event.window);
      break;
    case SDL_MOUSEMOTION: {
      WindowHandle window = WindowFromSdlId(event.motion.windowID);
      if (!window) break;
      WindowMessage message = Message(WindowMessageKind::kMouseMove);
      message.buttons = ButtonBits(event.motion.state);
      // The event's client position over the window's origin as SDL keeps it: no round
      // trip to the X server per move.
      int originX = 0, originY = 0;
      // Pointer positions go out in screen coordinates: a window at 100,50 with the pointer at
      // 20,30 inside it gives 120,80.
      SDL_GetWindowPosition(window->window, &originX, &originY);
      message.hasPointer = true;
      message.pointerX = originX + event.motion.x;
      message.pointerY = originY + event.motion.y;
      SendMessage(window, message);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Kept from one event to the next, and shared by all windows, so that a release can be
      // matched to the press that opened the menu.
      static bool menuHeld = false;
      ButtonStroke stroke;
      stroke.button = event.button.button;
      stroke.down = event.type == SDL_MOUSEBUTTONDOWN;
      stroke.leftShift = (SDL_GetModState() & KMOD_LSHIFT) != 0;
      WindowMessage message;
      if (TranslateButtonStroke(stroke, menuHeld, message))
        SendMessage(WindowFromSdlId(event.button.windowID), message);
      break;
    }
    case SDL_MOUSEWHEEL: {
      WindowMessage message = Message(WindowMessageKind::kWheel);
      // A flipped wheel reports its values with the opposite sign; negating them gives the usual
      // direction back.
      const int32_t notches =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      // 120 is one notch in Windows wheel messages, so two notches towards the user give -240.
      message.wheelDelta = notches * 120;
      SendMessage(WindowFromSdlId(event.wheel.windowID), message);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      WindowHandle window = WindowFromSdlId(event.key.windowID);
      if (!window) break;
      // A stroke gives at most two messages, the key first and then the character it types. An
      // unmapped key gives none.
      WindowMessage messages[2];
      const int count = TranslateKey(event.key.keysym.sym, event.type == SDL_KEYDOWN,
                                     event.key.repeat != 0,
                                     (event.key.keysym.mod & KMOD_ALT) != 0, messages);
      for (int i = 0; i < count; ++i) SendMessage(window, messages[i]);
      break;
    }
    case SDL_TEXTINPUT:
      if (WindowHandle window = WindowFromSdlId(event.text.windowID))
        DispatchText(window, event.text.text);
      break;
    default:
      break;
  }
}

}  // namespace

// Keeps no state of its own: the caller holds menuHeld and passes the same variable for press and
// release. On false, out is left as it was and nothing is to be sent.
bool TranslateButtonStroke(const ButtonStroke& stroke, bool& menuHeld, WindowMessage& out) {
  const int32_t bit = ButtonBit(static_cast<uint8_t>(stroke.button));
  if (bit == 0) return false;
  if (bit == 4 && stroke.down && stroke.leftShift) {
    menuHeld = true;
    out = Message(WindowMessageKind::kNonClientButtonDown);
    out.leftShift = true;
    return true;
  }
  // The release is swallowed whether or not Shift is still down; otherwise the procedure would get
  // a button-up whose button-down it had not seen.
  if (bit == 4 && !stroke.down && menuHeld) {
    menuHeld = false;
    return false;
  }
  out = Message(stroke.down ? WindowMessageKind::kButtonDown : WindowMessageKind::kButtonUp);
  out.button = bit;
  return true;
}

// Empties the queue without waiting for more. On a quit it returns at once, leaving later events
// in the queue.
bool PumpSdlEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) return false;
    DispatchSdlEvent(event);
  }
  return true;
}

}  // namespace Oz3::Platform
