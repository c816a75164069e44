/*
 * Keeps a value that two arrow skins step and a dragged thumb sets, and draws the thumb at length
 * times value along the track. Init takes the length from the area layer, along the axis the tag
 * chooses. Update feeds the pointer to the arrows first, then applies steps and drag to value, and
 * ends with Round, so the arrows are enabled from the rounded value. SetValue skips that rounding,
 * which then happens at the next Update.
 */
#include "gui/slider.h"

#include <cmath>
#include <string>

void Sub_Slider::SetUpSkin(ButtonSkin& skin, const std::vector<LayerRecord>& records,
                           const char* prefix) {
  const std::string p = prefix;
  // Arrow layers carry the prefix ("up_" and "normal" make "up_normal"), while the sound names do
  // not, so both arrows share their sounds.
  auto image = [&](const char* name) { return Find(records, (p + name).c_str()); };
  skin.Setup(0, image("area"), image("normal"), image("clicked"), image("disabled"),
             image("normal_over"), image("clicked_over"), image("disabled_over"),
             FindSound(records, "sound_pressed", env->defaultPressSound),
             FindSound(records, "sound_released", env->defaultReleaseSound));
}

void Sub_Slider::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  value = 0.5f;
  length = 0.0f;
  step = 0.1f;
  dragging = 0;
  dragOffset = 0.0f;
  vertical = tag.Has("align", "vertical") ? 1 : 0;
  track = Find(records, "background");
  thumb = Find(records, "slider");
  SetUpSkin(up, records, "up_");
  SetUpSkin(down, records, "down_");
  const SpriteRef area = Find(records, "area");
  length = static_cast<float>(vertical ? area.height : area.width);
  SetUpCaption(caption, this, records, tag, *env);
  if (tag.Has("val", nullptr)) value = static_cast<float>(TagNumber(tag.Get("val", 0)));
  if (tag.Has("step", nullptr)) step = static_cast<float>(TagNumber(tag.Get("step", 0)));
}

bool Sub_Slider::HitsThumb(float px, float py) const {
  const float along = length * value;
  if (vertical)
    return thumb.x < px && px < thumb.x + thumb.width && thumb.y + along < py &&
           py < thumb.y + along + thumb.height;
  return thumb.x + along < px && px < thumb.x + along + thumb.width && thumb.y < py &&
         py < thumb.y + thumb.height;
}

// Adding half a step before the floor rounds to the nearest step: with step 0.1, 0.34 gives 3.9,
// then 3, then 0.3. The end snaps also pull values beyond 0 and 1 back into range.
void Sub_Slider::Round() {
  // A zero (or broken) step would divide by zero: the value then keeps its place.
  if (step > 0.0f && std::isfinite(step)) value = std::floor((value + step * 0.5f) / step) * step;
  if (value >= 0.98f) value = 1.0f;
  if (value <= 0.02f) value = 0.0f;
}

void Sub_Slider::Update() {
  const PointerState& p = env->pointer;
  up.Update(p);
  down.Update(p);
  // One step for each press, not for each frame held. A vertical value grows downwards, so there
  // the up arrow lowers it.
  if (up.IsPressed() && !up.WasPressed()) value += vertical ? -step : step;
  if (down.IsPressed() && !down.WasPressed()) value += vertical ? step : -step;

  const float coordinate = vertical ? p.y : p.x;
  // Without a track length a drag has nowhere to go (and would divide by zero).
  if (p.down && !p.downBefore && length > 0.0f && HitsThumb(p.x, p.y)) {
    // Remembers where on the thumb it was grabbed, so it does not jump to the pointer. With length
    // 200, value 0.5 and a press at 340 the offset is -240; moving to 360 gives (360 - 240) / 200
    // = 0.6. Each frame starts from the pointer again, so rounding does not add up.
    dragOffset = length * value - coordinate;
    dragging = 1;
  }
  if (!p.down && p.downBefore) dragging = 0;
  if (p.down && p.downBefore && dragging) value = (coordinate + dragOffset) / length;

  Round();
  // The exact comparison works because Round sets the ends to exactly 0 and 1.
  up.SetEnabled(value != (vertical ? 0.0f : 1.0f));
  down.SetEnabled(value != (vertical ? 1.0f : 0.0f));
}

int Sub_Slider::ThumbX() const {
  return vertical ? thumb.x : ClampToInt(thumb.x + static_cast<double>(length) * value);
}

int Sub_Slider::ThumbY() const {
  return vertical ? ClampToInt(thumb.y + static_cast<double>(length) * value) : thumb.y;
}

void Sub_Slider::Draw() {
  up.Draw();
  down.Draw();
  track.Draw(track.x, track.y, 0, 0, -1, -1);
  thumb.Draw(ThumbX(), ThumbY(), 0, 0, -1, -1);
  caption.Draw(-1, -1, -1, -1);
}

void Sub_Slider::LoadResources() {
  if (!track.bitmap) track.Load();
  if (!thumb.bitmap) thumb.Load();
  up.LoadResources();
  down.LoadResources();
}

void Sub_Slider::UnloadResources() {
  track.Unload();
  thumb.Unload();
  up.UnloadResources();
  down.UnloadResources();
}
