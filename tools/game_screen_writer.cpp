#include "tools/game_screen_writer.h"

#include <filesystem>

#include "tools/bonus_icon_writer.h"
#include "tools/font_writer.h"
#include "tools/screen_writer_controls.h"

namespace tools {

std::vector<std::string> TimedBonusNames() {
  return {"faster_balls",    "slower_balls",   "wider_paddle",    "narrower_paddle",
          "super_ball",      "spike_ball",     "bigger_balls",    "smaller_balls",
          "rocket_launcher", "laser",          "machine_gun",     "magnetic_paddle",
          "protective_wall", "camera_shake"};
}

namespace {

GameScreen::Rect Box(int x, int y, int w, int h) { return {x, y, w, h}; }

// A label group: the control's text goes into its one "<label>" layer.
void Label(ScreenWriter& w, const std::string& name, const GameScreen::Rect& r,
           const std::string& extra = "") {
  w.BeginGroup("<label name=" + name + extra + ">");
  w.Layer(MarkLayer("<label>", r.x, r.y, r.width, r.height));
  w.EndGroup();
}

}  // namespace

ScreenWriter GameScreenWriter(GameScreen& places) {
  constexpr uint32_t kPanel = 0x10204080;  // half-transparent: the board shows through
  constexpr uint32_t kClear = 0x00000000;
  places.score = Box(10, 10, 200, 24);
  places.lives = Box(540, 10, 90, 24);
  places.heading = Box(170, 44, 300, 24);
  constexpr int kSlotWidth = 56, kSlotLeft = 12, kSlotTop = 400;
  for (int k = 0; k < 4; ++k) {
    places.views[k] = Box(kSlotLeft + k * kSlotWidth, kSlotTop, 48, 48);
    places.counters[k] = Box(kSlotLeft + k * kSlotWidth, kSlotTop + 50, 48, 20);
    places.panels[k] = Box(kSlotLeft - 6, kSlotTop - 6, (k + 1) * kSlotWidth, 80);
  }

  ScreenWriter w(GameScreen::kWidth, GameScreen::kHeight);
  Label(w, "Score_value", places.score);
  Label(w, "Lives_value", places.lives, " align=right");
  Label(w, "Heading", places.heading, " align=center");
  for (int n = 1; n <= 4; ++n) {
    const GameScreen::Rect& r = places.panels[n - 1];
    w.BeginGroup("<canvas name=bonus" + std::to_string(n) + " hide>");
    w.Layer(FlatLayer("<canvas>", r.x, r.y, r.width, r.height, kPanel));
    w.EndGroup();
  }
  for (int k = 1; k <= 4; ++k) {
    const std::string slot = "bonus" + std::to_string(k);
    const GameScreen::Rect& v = places.views[k - 1];
    w.BeginGroup("<canvas name=" + slot + "_view hide>");
    w.Layer(FlatLayer("<canvas>", v.x, v.y, v.width, v.height, kClear));
    w.EndGroup();
    Label(w, slot + "_counter", places.counters[k - 1], " hide align=center");
  }

  // One icon per bonus, in a group the game only reads; the capsules wear the same files.
  places.icons.clear();
  w.BeginGroup("<canvas name=bonus_icons hide>");
  const std::vector<BonusKind>& kinds = BonusKinds();
  for (size_t i = 0; i < kinds.size(); ++i) {
    GameScreen::Icon icon;
    icon.bonus = kinds[i].name;
    icon.imageFile = BonusIconFile(icon.bonus);
    icon.picture = BonusIcon(static_cast<int>(i) + 1, GameScreen::kIconSize);
    icon.rgba = icon.picture.Get(GameScreen::kIconSize / 2, GameScreen::kIconSize / 2);
    ScreenLayer layer;
    layer.name = "=" + icon.bonus + ">";
    layer.width = layer.height = GameScreen::kIconSize;
    layer.imageFile = icon.imageFile;
    layer.visible = false;
    layer.image.kind = LayerImage::Kind::kPicture;
    layer.image.picture = std::make_shared<Picture>(icon.picture);
    w.Layer(layer);
    places.icons.push_back(icon);
  }
  w.EndGroup();
  return w;
}

bool WriteGameScreen(const std::string& folder, GameScreen& places) {
  return GameScreenWriter(places).Write(folder);
}

bool WriteGameScreenSettings(const std::string& folder, const GameScreen& places) {
  ScreenWriter w(GameScreen::kWidth, GameScreen::kHeight);
  w.Style({"normal", places.fontImage, places.glyphTable});
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
  std::filesystem::create_directories(parent / "fonts", error);
  return w.Write(folder) && WriteFont((parent / places.fontImage).string(),
                                      (parent / places.glyphTable).string(), FontForm::kText);
}

}  // namespace tools
