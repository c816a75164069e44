// SDL's keys as the game's key codes, which are the Windows virtual-key numbers, and the
// window messages of one keystroke.
#include <SDL2/SDL.h>

#include "engine/window/sdl/platform.h"
#include "engine/window/sdl/sdl_platform.h"

namespace Oz3::Platform {
namespace {

struct KeyEntry {
  SDL_Keycode key;
  int32_t virtualKey;
};

// Letters and digits are mapped by rule below; these are the rest. Left and right
// modifiers share one code, as the system's key messages give them.
constexpr KeyEntry kKeyTable[] = {
    {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},         {SDLK_CLEAR, 12},      {SDLK_RETURN, 13},
    {SDLK_KP_ENTER, 13},   {SDLK_LSHIFT, 16},     {SDLK_RSHIFT, 16},     {SDLK_LCTRL, 17},
    {SDLK_RCTRL, 17},      {SDLK_LALT, 18},       {SDLK_RALT, 18},       {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},   {SDLK_ESCAPE, 27},     {SDLK_SPACE, 32},      {SDLK_PAGEUP, 33},
    {SDLK_PAGEDOWN, 34},   {SDLK_END, 35},        {SDLK_HOME, 36},       {SDLK_LEFT, 37},
    {SDLK_UP, 38},         {SDLK_RIGHT, 39},      {SDLK_DOWN, 40},       {SDLK_PRINTSCREEN, 44},
    {SDLK_INSERT, 45},     {SDLK_DELETE, 46},     {SDLK_LGUI, 91},       {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93}, {SDLK_KP_0, 96},      {SDLK_KP_1, 97},       {SDLK_KP_2, 98},
    {SDLK_KP_3, 99},       {SDLK_KP_4, 100},      {SDLK_KP_5, 101},      {SDLK_KP_6, 102},
    {SDLK_KP_7, 103},      {SDLK_KP_8, 104},      {SDLK_KP_9, 105},      {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},   {SDLK_KP_MINUS, 109},  {SDLK_KP_PERIOD, 110}, {SDLK_KP_DIVIDE, 111},
    {SDLK_F1, 112},        {SDLK_F2, 113},        {SDLK_F3, 114},        {SDLK_F4, 115},
    {SDLK_F5, 116},        {SDLK_F6, 117},        {SDLK_F7, 118},        {SDLK_F8, 119},
    {SDLK_F9, 120},        {SDLK_F10, 121},       {SDLK_F11, 122},       {SDLK_F12, 123},
    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145}, {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},    {SDLK_COMMA, 188},     {SDLK_MINUS, 189},     {SDLK_PERIOD, 190},
    {SDLK_SLASH, 191},     {SDLK_BACKQUOTE, 192}, {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220}, {SDLK_RIGHTBRACKET, 221}, {SDLK_QUOTE, 222},
};

constexpr int32_t kVkAlt = 18;
constexpr int32_t kVkF10 = 121;

}  // namespace

int32_t VirtualKeyFromSdlKey(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return key - SDLK_a + 'A';
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  for (const KeyEntry& entry : kKeyTable) {
    if (entry.key == key) return entry.virtualKey;
  }
  return 0;
}

int32_t VirtualKeyFromKeyName(const std::string& name) {
  return VirtualKeyFromSdlKey(SDL_GetKeyFromName(name.c_str()));
}

int TranslateKey(int32_t sdlKey, bool down, bool repeat, bool alt, WindowMessage (&out)[2]) {
  const int32_t virtualKey = VirtualKeyFromSdlKey(sdlKey);
  if (virtualKey == 0) return 0;
  // Alt, F10 and whatever is pressed with Alt are the system's keys: its menu keys.
  const bool system = alt || virtualKey == kVkAlt || virtualKey == kVkF10;
  WindowMessage key;
  if (down) {
    key.kind = system ? WindowMessageKind::kSysKeyDown : WindowMessageKind::kKeyDown;
  } else {
    key.kind = system ? WindowMessageKind::kSysKeyUp : WindowMessageKind::kKeyUp;
  }
  key.key = virtualKey;
  key.repeat = repeat;
  out[0] = key;
  // Text input brings typed characters but not these two; every press, repeats included,
  // types one, as with the system's own character translation.
  if (!down || system || (virtualKey != 8 && virtualKey != 13)) return 1;
  WindowMessage character;
  character.kind = WindowMessageKind::kCharacter;
  character.character = static_cast<uint32_t>(virtualKey);
  out[1] = character;
  return 2;
}

int TranslateKeyStroke(const KeyStroke& stroke, WindowMessage (&out)[2]) {
  return TranslateKey(SDL_GetKeyFromName(stroke.keyName.c_str()), stroke.down, stroke.repeat,
                      stroke.alt, out);
}

}  // namespace Oz3::Platform
