// The pages of the help screen's tabs: the goal of a map and of level mode, the controls,
// and one line for each of the 20 capsules beside the icon the HUD shows for it.
#include <map>
#include <memory>

#include "tools/bonus_icon_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/menu_help_screen.h"

namespace tools::menus {
namespace {

constexpr const char* kScreen = "menu_help";
constexpr int kIcon = GameScreen::kIconSize;

// The English texts stand in on the screen itself; the language folders hold them all,
// so each is said once.
const std::string& English(const std::string& key) {
  static const std::map<std::string, std::string> texts = [] {
    std::map<std::string, std::string> out;
    for (const TextLine& line : GameLanguageTexts("en").menu) {
      std::string narrow;
      for (char32_t c : line.text) narrow += c < 0x80 ? static_cast<char>(c) : '?';
      out[line.key] = narrow;
    }
    return out;
  }();
  static const std::string none = "?";
  const auto found = texts.find(key);
  return found != texts.end() ? found->second : none;
}

// A text control of the page being written, with its English text.
void PageLabel(Menu& m, const std::string& control, const Rect& r, const std::string& extra) {
  m.Label(control, r, English(std::string(kScreen) + "/" + m.prefix + control), extra);
}

// The HUD's own picture of a bonus (type 1-20), drawn once however often the screen is
// described.
std::shared_ptr<const Picture> IconPicture(int type) {
  static const std::vector<std::shared_ptr<const Picture>> icons = [] {
    std::vector<std::shared_ptr<const Picture>> out;
    for (int t = 1; t <= static_cast<int>(BonusKinds().size()); ++t)
      out.push_back(std::make_shared<Picture>(BonusIcon(t, kIcon)));
    return out;
  }();
  return icons[static_cast<size_t>(type - 1)];
}

// A canvas showing the icon of a bonus, under the HUD's file name.
void Icon(Menu& m, const std::string& control, int x, int y, int type) {
  ScreenLayer layer;
  layer.name = "<canvas>";
  layer.x = x;
  layer.y = y;
  layer.width = layer.height = kIcon;
  layer.imageFile = BonusIconFile(BonusKinds()[static_cast<size_t>(type - 1)].name);
  layer.image.kind = LayerImage::Kind::kPicture;
  layer.image.picture = IconPicture(type);
  m.writer.BeginGroup("<canvas name=" + control + m.snap + ">");
  m.Add(layer);
  m.writer.EndGroup();
  m.Centre(control, {x, y, kIcon, kIcon}, "canvas", false);
}

// How a map is won and lost, and what level mode is; the end-of-map capsule by its icon.
// Each paragraph has room for two lines of the normal style, level mode for six.
void GoalPage(Menu& m) {
  constexpr int kLeft = 92, kWidth = 840, kTwoLines = 54, kGap = 20;
  constexpr int kText = 176, kEnd = kText + kTwoLines + kGap, kLives = kEnd + kTwoLines + kGap,
                kLevelMode = kLives + kTwoLines + kGap;
  PageLabel(m, "text", {kLeft, kText, kWidth, kTwoLines}, " wrap");
  Icon(m, "end_icon", kLeft, kEnd + (kTwoLines - kIcon) / 2, 19);
  PageLabel(m, "end", {kLeft + kIcon + 12, kEnd, kWidth - kIcon - 12, kTwoLines}, " wrap align=middle");
  PageLabel(m, "lives", {kLeft, kLives, kWidth, kTwoLines}, " wrap");
  PageLabel(m, "level_mode", {kLeft, kLevelMode, kWidth, 3 * kTwoLines}, " wrap");
}

void ControlsPage(Menu& m) { PageLabel(m, "text", {112, 190, 800, 440}, " wrap"); }

// Two columns of ten rows under a line on how capsules come: each row an icon and its line,
// in the small style, on up to two lines.
void BonusesPage(Menu& m) {
  PageLabel(m, "text", {40, 164, 944, 24}, " style=small align=middle");
  constexpr int kTop = 194, kPitch = 49, kColumn = 484;
  const std::vector<BonusKind>& kinds = BonusKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int x = 40 + kColumn * static_cast<int>(i / 10), y = kTop + kPitch * static_cast<int>(i % 10);
    const std::string name = kinds[i].name;
    Icon(m, name + "_icon", x, y, static_cast<int>(i) + 1);
    PageLabel(m, name, {x + kIcon + 8, y, kColumn - kIcon - 8 - 24, kIcon},
              " style=small wrap align=middle");
  }
}

}  // namespace

void HelpPage(Menu& m, const std::string& page) {
  if (page == "objectives") GoalPage(m);
  if (page == "controls") ControlsPage(m);
  if (page == "bonuses") BonusesPage(m);
}

}  // namespace tools::menus
