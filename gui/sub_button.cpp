/*
 * Runs push buttons, checkboxes and radio buttons on one ButtonSkin, with kind deciding what a
 * press or release leads to. Update passes the pointer to the skin first and then reads its new
 * and former state to report a toggle, follow a link or settle a radio group.
 */
#include "gui/sub_button.h"

void Sub_Button::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  // When a tag holds several of the words the last test wins: radio before checkbox before button.
  kind = kButton;
  if (tag.Has("button", nullptr)) kind = kButton;
  if (tag.Has("checkbox", nullptr)) kind = kCheckbox;
  if (tag.Has("radio", nullptr)) kind = kRadio;
  group = tag.Get("group", 0);
  link = tag.Get("link", 0);
  SoundRef press = FindSound(records, "sound_pressed", env->defaultPressSound);
  SoundRef release = FindSound(records, "sound_released", env->defaultReleaseSound);
  skin.Setup(kind == kCheckbox || kind == kRadio ? 1 : 0, Find(records, "area"),
             Find(records, "normal"), Find(records, "clicked"), Find(records, "disabled"),
             Find(records, "normal_over"), Find(records, "clicked_over"),
             Find(records, "disabled_over"), std::move(press), std::move(release));
  if (tag.Has("on", nullptr)) skin.SetPressed(true);
  if (tag.Has("disable", nullptr)) skin.SetEnabled(false);
  SetUpCaption(caption, this, records, tag, *env);
}

void Sub_Button::Draw() {
  skin.Draw();
  caption.Draw(-1, -1, -1, -1);
}

void Sub_Button::ClearGroup() {
  if (!env->controls || !control) return;
  for (Super_Control* other : env->controls()) {
    if (!other || other->prototype != control->prototype || !other->implementation) continue;
    auto* button = dynamic_cast<Sub_Button*>(other->implementation);
    if (!button || button->group != group) continue;
    // The walk may reach this control too and release it, so the next line presses it again.
    // Controls without a group attribute share the empty group.
    button->skin.SetPressed(false);
    skin.SetPressed(true);
  }
}

void Sub_Button::Update() {
  const PointerState& p = env->pointer;
  skin.Update(p);
  toggled = (kind == kCheckbox || kind == kRadio) && !p.down && p.downBefore &&
            skin.overBefore && skin.WasPressed();
  if (kind == kButton && skin.IsClicked() && !link.empty() && !skin.disabled &&
      env->goToScreen)
    env->goToScreen(env->linkBase + link);
  if (kind == kRadio) {
    if (skin.IsPressed() && !skin.WasPressed()) ClearGroup();
    // Clicking a checked radio button would release it; pressing it again leaves it to another
    // member of the group to uncheck it.
    if (!skin.IsPressed() && skin.WasPressed()) skin.SetPressed(true);
  }
}

void Sub_Button::SetPressed(bool pressed) {
  skin.SetPressed(pressed);
  if (kind == kRadio && skin.IsPressed()) ClearGroup();
}
