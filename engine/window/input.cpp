/*
 * Turns queued window events into input records and folds them into the polled state.
 * GetInputEvent pulls window events through TranslateWindowEvent into a small buffer;
 * DispatchInputEvents saves the current state as the previous one, then applies the records that
 * are due. The held-button mask changes during translation, while keys and pointers change when a
 * record is applied. State is in plain globals without a lock, so callers must not use it from
 * several threads at once.
 */
#include "engine/window/input.h"

#include <cstring>

#include "engine/core/clock.h"
#include "engine/window/screen.h"

namespace Oz3 {
namespace {

uint8_t gKeys[256];
uint8_t gPrevKeys[256];
PointerState gPointers[kPointerCount];
PointerState gPrevPointers[kPointerCount];
TypedCharQueue gTyped;
// Buttons held so far, carried from event to event so that a move record reports them too.
uint32_t gButtons = 0;
int gClientWidth = 0;
int gClientHeight = 0;
PointerSpaceSource gPointerSpace = nullptr;

constexpr int kTranslationCapacity = 8;
InputEvent gTranslated[kTranslationCapacity];
int gTranslatedCount = 0;
int gTranslatedRead = 0;

bool ValidPointer(int i) { return i >= 0 && i < kPointerCount; }

// Window pixels to virtual-screen pixels. A zero client size (never sent by the window
// layer) leaves the pixel unscaled instead of dividing by zero.
int16_t ScaleToVirtual(int32_t pixel, int virtualSize, int clientSize) {
  if (clientSize == 0 || virtualSize == 0) return static_cast<int16_t>(pixel);
  // Multiplies before dividing because integer division would lose the fraction: pixel 400 of an
  // 800 client on a 640 virtual screen gives 400 x 640 / 800 = 320, whereas 400 / 800 first would
  // give 0.
  return static_cast<int16_t>(pixel * virtualSize / clientSize);
}

}  // namespace

int IsKeyDown(uint32_t code) { return code > 255 ? 0 : gKeys[code]; }
int WasKeyDown(uint32_t code) { return code > 255 ? 0 : gPrevKeys[code]; }
int GetPointerX(int i) { return ValidPointer(i) ? gPointers[i].x : 0; }
int GetPointerY(int i) { return ValidPointer(i) ? gPointers[i].y : 0; }
int GetPrevPointerX(int i) { return ValidPointer(i) ? gPrevPointers[i].x : 0; }
int GetPrevPointerY(int i) { return ValidPointer(i) ? gPrevPointers[i].y : 0; }
float GetPointerNormX(int i) { return ValidPointer(i) ? gPointers[i].normX : 0; }
float GetPointerNormY(int i) { return ValidPointer(i) ? gPointers[i].normY : 0; }
int GetPointerButtons(int i) { return ValidPointer(i) ? gPointers[i].buttons : 0; }
int GetPrevPointerButtons(int i) { return ValidPointer(i) ? gPrevPointers[i].buttons : 0; }

void PushTypedChar(uint32_t code) {
  if (gTyped.count == kTypedCharCapacity) PopTypedChar();
  gTyped.codes[gTyped.count++] = code;
}

uint32_t PopTypedChar() {
  if (gTyped.count == 0) return 0;
  uint32_t code = gTyped.codes[0];
  // The ranges overlap, hence memmove; with one code queued it moves 0 bytes.
  std::memmove(gTyped.codes, gTyped.codes + 1, (gTyped.count - 1) * sizeof(uint32_t));
  --gTyped.count;
  return code;
}

void SetLatchedClientSize(int width, int height) {
  gClientWidth = width;
  gClientHeight = height;
}

uint32_t TranslateKeyCode(int32_t virtualKey) {
  switch (virtualKey) {
    case kVkLeft: return kKeyLeft;
    case kVkUp: return kKeyUp;
    case kVkRight: return kKeyRight;
    case kVkDown: return kKeyDown;
    // Other codes pass unchanged. A negative one becomes a huge unsigned value, which
    // ApplyKeyEvent ignores.
    default: return static_cast<uint32_t>(virtualKey);
  }
}

int TranslateWindowEvent(const WindowEvent& event, InputEvent* out) {
  InputEvent record;
  record.time = event.time;
  switch (event.kind) {
    case kEventButtonDown:
    case kEventButtonUp:
    case kEventPointerMoved: {
      if (event.kind == kEventButtonDown) gButtons |= static_cast<uint32_t>(event.payload.i[2]);
      if (event.kind == kEventButtonUp) gButtons &= ~static_cast<uint32_t>(event.payload.i[2]);
      record.kind = kInputPointer;
      record.payload.pointer.index = 0;
      // Each record carries its own copy of the mask, so later button events do not alter records
      // already translated.
      record.payload.pointer.buttons = static_cast<uint8_t>(gButtons);
      record.payload.pointer.x =
          ScaleToVirtual(event.payload.i[0], GetVirtualScreenWidth(), gClientWidth);
      record.payload.pointer.y =
          ScaleToVirtual(event.payload.i[1], GetVirtualScreenHeight(), gClientHeight);
      break;
    }
    case kEventKeyDown:
    case kEventKeyUp:
      record.kind = kInputKey;
      record.payload.key.code = TranslateKeyCode(event.payload.i[0]);
      record.payload.key.down = event.kind == kEventKeyDown ? 1 : 0;
      break;
    case kEventCharacter:
      record.kind = kInputCharacter;
      record.payload.character.code = event.payload.u[0];
      break;
    default:
      // Leaves out unwritten; GetInputEvent then goes on to the next window event.
      return 0;
  }
  *out = record;
  return 1;
}

bool GetInputEvent(InputEvent& out, bool take) {
  // Polls for more only once the buffered records are all taken, so a record that was merely
  // looked at is not overwritten.
  if (gTranslatedRead >= gTranslatedCount) {
    gTranslatedRead = gTranslatedCount = 0;
    WindowEvent event;
    // Loops past window events that yield no record, so false means the window queue ran dry.
    while (gTranslatedCount == 0) {
      if (!PollWindowEvent(event)) return false;
      gTranslatedCount = TranslateWindowEvent(event, gTranslated);
    }
  }
  out = gTranslated[gTranslatedRead];
  if (take) ++gTranslatedRead;
  return true;
}

void SetPointerSpaceSource(PointerSpaceSource source) { gPointerSpace = source; }

void ApplyPointerEvent(const InputEvent& event) {
  int vw = 0, vh = 0;
  float aspect = 1.0f;
  if (!gPointerSpace || !gPointerSpace(vw, vh, aspect)) {
    // Sets all three again, since a source that answers false may have written some of them.
    vw = GetVirtualScreenWidth();
    vh = GetVirtualScreenHeight();
    aspect = 1.0f;
  }
  // The remainder keeps the index inside the array: 17 lands on record 1.
  PointerState& p = gPointers[event.payload.pointer.index % kPointerCount];
  p.x = event.payload.pointer.x;
  p.y = event.payload.pointer.y;
  // Maps 0..vw to -aspect..aspect: x 480 of 640 at aspect 1.5 gives (0.75 x 2 - 1) x 1.5 = 0.75. A
  // width of 0 keeps the former value.
  if (vw > 0) p.normX = (static_cast<float>(p.x) / static_cast<float>(vw) * 2 - 1) * aspect;
  if (vh > 0) p.normY = static_cast<float>(p.y) / static_cast<float>(vh) * 2 - 1;
  p.buttons = event.payload.pointer.buttons;
}

void ApplyKeyEvent(const InputEvent& event) {
  if (event.payload.key.code < 256) gKeys[event.payload.key.code] = event.payload.key.down;
}

void BeginPointerStep() { std::memcpy(gPrevPointers, gPointers, sizeof gPointers); }
void BeginKeyStep() { std::memcpy(gPrevKeys, gKeys, sizeof gKeys); }

void DispatchInputEvents(uint64_t now) {
  // Both copies must precede the loop; taken after it, previous and current would be equal and no
  // edge would show.
  BeginPointerStep();
  BeginKeyStep();
  InputEvent record;
  // Looks before taking, so the first record stamped later than now stays buffered for the next
  // step.
  while (GetInputEvent(record, false) && record.time <= now) {
    GetInputEvent(record, true);
    switch (record.kind) {
      case kInputPointer: ApplyPointerEvent(record); break;
      case kInputKey: ApplyKeyEvent(record); break;
      case kInputCharacter: PushTypedChar(record.payload.character.code); break;
    }
  }
}

void UpdateInput() { DispatchInputEvents(GetMicroseconds()); }

void ResetInputState() {
  // Clears keys, pointers, typed codes, the button mask and translated records; the latched client
  // size and the pointer space source stay.
  std::memset(gKeys, 0, sizeof gKeys);
  std::memset(gPrevKeys, 0, sizeof gPrevKeys);
  for (auto& p : gPointers) p = PointerState{};
  for (auto& p : gPrevPointers) p = PointerState{};
  gTyped = TypedCharQueue{};
  gButtons = 0;
  gTranslatedCount = gTranslatedRead = 0;
}

}  // namespace Oz3
