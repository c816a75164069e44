#include "gui/text_box.h"

#include <cstdint>

#include "gui/gui_manager.h"

void Sub_TextBox::Init(const std::vector<LayerRecord>& records, const MarkupTag& tag) {
  focus = kNoFocus;
  SetUpCaption(caption, this, records, tag, *env);
  maxLength = -1;
  // A length, not a place on the screen: held only to int.
  if (tag.Has("max", nullptr)) maxLength = TagInteger(tag.Get("max", 0), INT32_MAX);
  if (tag.Has("focus", nullptr)) focus = kFocus;
  if (tag.Has("force", nullptr)) focus = kForced;
  if (tag.Has("nocursor", nullptr)) showBar = false;
  background = Find(records, "normal");
  area = Find(records, "area");
}

void Sub_TextBox::Update() {
  const int old = focus;
  const PointerState& p = env->pointer;
  if (env->buttons != 0 && focus != kForced) {
    const bool inside = static_cast<float>(area.x) < p.x &&
                        p.x < static_cast<float>(area.x + area.width) &&
                        static_cast<float>(area.y) < p.y &&
                        p.y < static_cast<float>(area.y + area.height);
    focus = inside ? kFocus : kNoFocus;
    if (focus == kFocus && old == kNoFocus && (!manager || manager->acceptsText))
      while (env->PopTypedChar() != 0) {
      }
  }
  if (focus == kNoFocus) return;
  // A retiring popup or a hidden control leaves the typed queue to the screen in front.
  if (manager && !manager->acceptsText) return;
  // The whole queue: the main loop takes one code after the GUI step and drops it, so
  // taking one here lost every other character typed within one step.
  for (uint32_t code = env->PopTypedChar(); code != 0; code = env->PopTypedChar()) {
    if (code == 8) {
      if (!typed.empty()) typed.pop_back();
    } else if (code >= 32 && code <= 255) {
      if (static_cast<unsigned>(typed.size()) < static_cast<unsigned>(maxLength))
        typed.push_back(static_cast<wchar_t>(code));
    }
  }
}

std::wstring Sub_TextBox::ShownText() const {
  std::wstring shown = typed;
  if (showBar && focus != kNoFocus && ((env->Ticks() >> 5) & 1) != 0) shown.push_back(L'|');
  return shown;
}

void Sub_TextBox::Draw() {
  background.Draw(background.x, background.y, 0, 0, -1, -1);
  caption.SetText(ShownText());
  caption.Draw(-1, -1, -1, -1);
}
