/*
 * Keeps a button's press state and look: up to seven pictures, two sounds and the flags that
 * choose between them. Update hit-tests the current and previous pointer positions, Step turns the
 * two answers into press state and a sound code, and Draw shows the picture ChosenImage finds.
 * Setup has to come first, since it sets the button kind and marks which pictures exist.
 */
#include "gui/button_skin.h"

#include <cmath>
#include <utility>

#include "engine/render/bitmap.h"

void ButtonSkin::Setup(int toggleKind, SpriteRef area, SpriteRef normal, SpriteRef clicked,
                       SpriteRef disabledImage, SpriteRef normalOver, SpriteRef clickedOver,
                       SpriteRef disabledOver, SoundRef press, SoundRef release) {
  pressSound = std::move(press);
  releaseSound = std::move(release);
  disabled = armed = pressedBefore = over = pressed = false;
  toggle = toggleKind;
  SpriteRef* given[7] = {&area, &normal, &clicked, &disabledImage,
                         &normalOver, &clickedOver, &disabledOver};
  for (int i = 0; i < 7; ++i) {
    hasImage[i] = false;
    if (!given[i]->imagePath.empty()) {
      images[i] = std::move(*given[i]);
      hasImage[i] = true;
    }
  }
}

bool ButtonSkin::Hit(float px, float py) {
  SpriteRef* test = nullptr;
  if (hasImage[kArea] && images[kArea].bitmap)
    test = &images[kArea];
  else if (images[kNormal].bitmap)
    test = &images[kNormal];
  if (!test) return false;
  const int ix = ClampToInt(px), iy = ClampToInt(py);
  // The far edges are summed in 64 bits, so that position plus size can't overflow int.
  if (!(test->x < ix && ix < int64_t{test->x} + test->width && test->y < iy &&
        iy < int64_t{test->y} + test->height))
    return false;
  // A picture that did not load has no pixels to ask, and its caption is still drawn: the
  // player clicks what he reads, so the layer's rectangle takes the hits.
  if (!test->HasPixels()) return true;
  // The picture as drawn: stretched over the layer when its size differs.
  return (test->PixelAt(ix - test->x, iy - test->y) >> 24) != 0;
}

int ButtonSkin::Step(const PointerState& p, bool overNow, bool overPrevious) {
  pressedBefore = pressed;
  over = overNow;
  overBefore = overPrevious;
  // Records that the press began on the button; dragging a held pointer onto it doesn't press it.
  if (over && p.down && !p.downBefore) armed = true;
  if (toggle == 0) {
    if (over && armed && p.down) {
      pressed = true;
    } else if (p.down) {
      pressed = false;
      // Sliding off while held clears both flags, so it doesn't look like a release, which leaves
      // pressedBefore set and pressed clear.
      pressedBefore = false;
    }
    if (!p.down) pressed = false;
  } else if (toggle == 1) {
    if (overBefore && armed && !p.down && p.downBefore) pressed = !pressed;
  }
  // Cleared only after the toggle branch, which still needs armed on the step of the release.
  if (!p.down) armed = false;
  if (over && p.down && !p.downBefore) return 1;
  if (overBefore && !p.down && p.downBefore) return 2;
  return 0;
}

void ButtonSkin::Update(const PointerState& pointer) {
  if (!hasImage[kNormal]) return;
  const bool now = Hit(pointer.x, pointer.y);
  const bool before = Hit(pointer.prevX, pointer.prevY);
  const int sound = Step(pointer, now, before);
  if (sound == 1) pressSound.Play();
  if (sound == 2) releaseSound.Play();
}

// A toggle of kind 1 keeps its latched state; copying pressed into pressedBefore leaves no
// difference between the two.
void ButtonSkin::CancelPress() {
  if (toggle == 0) pressed = false;
  pressedBefore = pressed;
  armed = false;
}

// Tries the most specific picture first: pressed with the pointer over it means clicked-over, then
// clicked, then normal. The result is -1 when none of the candidates exists.
int ButtonSkin::ChosenImage() const {
  int row[3] = {-1, -1, -1};
  if (disabled) {
    row[0] = over ? kDisabledOver : -1;
    row[1] = kDisabled;
    row[2] = kNormal;
  } else if (pressed) {
    row[0] = over ? kClickedOver : -1;
    row[1] = kClicked;
    row[2] = kNormal;
  } else {
    row[0] = over ? kNormalOver : -1;
    row[1] = kNormal;
  }
  for (int choice : row)
    if (choice >= 0 && hasImage[choice]) return choice;
  return -1;
}

void ButtonSkin::Draw() {
  const int chosen = ChosenImage();
  if (chosen < 0) return;
  SpriteRef& image = images[chosen];
  image.Draw(image.x, image.y, 0, 0, -1, -1);
}

void ButtonSkin::LoadResources() {
  for (SpriteRef& image : images) image.Load();
  pressSound.Acquire();
  releaseSound.Acquire();
}

void ButtonSkin::UnloadResources() {
  for (SpriteRef& image : images) image.Unload();
  pressSound.Release();
  releaseSound.Release();
}

bool ButtonSkin::SetEnabled(bool enabled) {
  // The two flags have opposite senses, so equality means the state is about to change; a call
  // that changes nothing keeps the press.
  if (disabled == enabled) pressed = pressedBefore = false;
  disabled = !enabled;
  return disabled;
}
