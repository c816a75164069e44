/*
 * Fills the in-game panel from the game's state and times the bonus notice used as its heading.
 * updateHud gathers score, lives, notice text and pointers to the effects and icons into a view,
 * and writeHud turns that into texts, images and visibility. Showing or expiring a notice changes
 * only the stored text, which reaches the panel at the next updateHud.
 */
#include "game/hud.h"

#include <algorithm>
#include <cstdio>

#include "game/bonus.h"
#include "game/format.h"
#include "game/game.h"
#include "gui/gui_manager.h"
#include "gui/layers_file.h"
#include "gui/text_table.h"

namespace Brixel {

std::map<int, std::string> readHudIcons(const std::string& folder) {
  std::map<int, std::string> icons;
  LayersFile file;
  file.Load(folder);
  for (const LayerRecord& layer : file.layers) {
    if (layer.groupPath != kHudIconGroup) continue;
    const size_t eq = layer.name.find('=');
    if (eq == std::string::npos) continue;
    std::string name = layer.name.substr(eq + 1);
    if (name.empty()) continue;
    // The type name is what follows the first equals sign, less its last character, whatever that
    // is. When two layers name the same type, the later one wins.
    name.pop_back();
    const int type = bonusFromName(name.c_str());
    if (type < 0) continue;  // not a bonus: no entry under -1
    icons[type] = folder + "/" + layer.imageFile;
  }
  return icons;
}

std::wstring bonusNoticeText(int type) {
  return LookupText(std::string("brx_bonus_") + bonusName(type)) + L" " +
         LookupText("brx_bonus_header");
}

void writeHud(GuiManager& gui, const HudView& view) {
  gui.SetControlText("menu_game/Score_value", formatScore(view.score));
  // Shows one life fewer than the game holds, never below 0: 3 shows as 2, and both 1 and 0 show
  // as 0.
  gui.SetControlText("menu_game/Lives_value", toWideText(std::max(view.lives - 1, 0)));
  gui.SetControlText("menu_game/Heading", view.heading);
  static const std::vector<std::pair<int, int>> kNone;
  const auto& effects = view.effects ? *view.effects : kNone;
  const size_t count = effects.size();
  for (int n = 1; n <= kHudSlots; ++n) {
    const std::string panel = "menu_game/bonus" + std::to_string(n);
    // Only the panel numbered like the count is shown: two effects show bonus2 alone, while none,
    // or more than kHudSlots, hide them all.
    if (count == static_cast<size_t>(n))
      gui.UnhideControl(panel);
    else
      gui.HideControl(panel);
  }
  for (int k = 1; k <= kHudSlots; ++k) {
    const std::string slot = "menu_game/bonus" + std::to_string(k);
    if (static_cast<size_t>(k) <= count) {
      const auto& [type, value] = effects[k - 1];
      gui.UnhideControl(slot + "_view");
      gui.UnhideControl(slot + "_counter");
      if (view.icons) {
        auto icon = view.icons->find(type);
        // A type without an icon leaves the slot's image as it was.
        if (icon != view.icons->end()) gui.SetControlImageFile(slot + "_view", icon->second);
      }
      // The sign is dropped, so a value of -5 shows as 5.
      gui.SetControlTextFromNarrow(slot + "_counter", intToString(value > 0 ? value : -value));
    } else {
      gui.HideControl(slot + "_view");
      gui.HideControl(slot + "_counter");
    }
  }
}

}  // namespace Brixel

void game_Brixel_PC::updateHud(GuiManager* gui, int scoreOffset) {
  // Returning here leaves hudDirty as it was, so a pending update is not lost.
  if (!gui) return;
  Brixel::HudView view;
  view.score = score + scoreOffset;
  view.lives = lives;
  view.heading = notice.text;
  view.effects = &activeEffects;
  view.icons = &hudIcons;
  Brixel::writeHud(*gui, view);
  hudDirty = false;
}

void game_Brixel_PC::showBonusNotice(int type) {
  notice.shown = true;
  notice.duration = Brixel::kNoticeMilliseconds;
  notice.start = host.microseconds();
  notice.text = Brixel::bonusNoticeText(type);
}

void game_Brixel_PC::expireNotice() {
  if (!notice.shown) return;
  const uint64_t now = host.microseconds();
  // A clock read before the start (a restarted clock) counts as no time passed.
  const uint64_t passed = now > notice.start ? now - notice.start : 0;
  // Whole milliseconds are compared: for a duration of 2000, 1999999 microseconds still keep the
  // text and 2000000 clear it.
  if (passed / 1000 >= static_cast<uint64_t>(notice.duration)) notice.text.clear();
}

void game_Brixel_PC::resetHud() {
  notice.text.clear();
  hudDirty = true;
  saveCursorPos();
}

void game_Brixel_PC::loadHudIcons() {
  hudIcons = Brixel::readHudIcons(hudFolder);
  std::printf("zaladowano %d ikonek\n", static_cast<int>(hudIcons.size()));
}
