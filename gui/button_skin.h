// The pressable part of buttons, checkboxes, radio buttons and the arrows of sliders and
// lists: seven images, two sounds, and the press, click and toggle logic.
#pragma once

#include "gui/sprite_ref.h"

// The manager's pointer memory: this step and the one before.
struct PointerState {
  float x = 0, y = 0, prevX = 0, prevY = 0;
  bool down = false, downBefore = false;
};

class ButtonSkin {
 public:
  enum Image { kArea, kNormal, kClicked, kDisabled, kNormalOver, kClickedOver, kDisabledOver };

  // The images are taken over; those with an empty path leave their slot empty.
  void Setup(int toggleKind, SpriteRef area, SpriteRef normal, SpriteRef clicked,
             SpriteRef disabledImage, SpriteRef normalOver, SpriteRef clickedOver,
             SpriteRef disabledOver, SoundRef pressSound, SoundRef releaseSound);
  void Update(const PointerState& pointer);
  // The state step with the two hit results given: what Update does after its hit tests.
  // Returns 1 when the press sound is due, 2 the release sound, 0 neither.
  int Step(const PointerState& pointer, bool overNow, bool overPrevious);
  // Strictly inside the test image's rectangle, over a pixel that is not transparent.
  bool Hit(float px, float py);
  // The image Draw would choose, or -1 for none.
  int ChosenImage() const;
  void Draw();
  void LoadResources();
  void UnloadResources();

  bool IsPressed() const { return pressed; }
  bool WasPressed() const { return pressedBefore; }
  bool IsClicked() const { return !pressed && pressedBefore; }
  void SetPressed(bool value) { pressed = value; }
  bool SetEnabled(bool enabled);
  // A release that must not count as a click (a hidden control, a retiring popup).
  void CancelPress();

  bool hasImage[7] = {};
  SpriteRef images[7];
  bool pressed = false;
  bool over = false;
  bool overBefore = false;
  bool disabled = false;
  int toggle = 0;
  bool armed = false;
  bool pressedBefore = false;
  SoundRef pressSound;
  SoundRef releaseSound;
};
