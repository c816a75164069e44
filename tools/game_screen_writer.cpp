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

// The HUD's styles as the standalone settings folder writes them: captions and counters,
// numbers, the notice.
struct HudStyle {
  const char* name;
  int pixelSize;
  uint32_t argb;
};
const HudStyle kHudStyles[] = {
    {"normal", 22, 0xFFF0F0F0}, {"title", 40, 0xFFFFD060}, {"notice", 26, 0xFFFFE890}};

// Writes the screen's controls and keeps each in places.controls.
class HudWriter {
 public:
  HudWriter(ScreenWriter& w, GameScreen& places) : w_(w), places_(places) {}

  // A label group: the control's text goes into its one "<label>" layer.
  void Label(const std::string& name, const GameScreen::Rect& r, const char* snap,
             const std::string& text = "", const std::string& extra = "") {
    const bool hidden = extra.find(" hide") != std::string::npos;
    w_.BeginGroup("<label name=" + name + (text.empty() ? "" : " text=" + text) + extra + snap + ">");
    w_.Layer(MarkLayer("<label>", r.x, r.y, r.width, r.height));
    w_.EndGroup();
    places_.controls.push_back({name, "label", r, snap, hidden, text});
  }
  void Canvas(const std::string& name, const GameScreen::Rect& r, const char* snap, uint32_t rgba,
              bool hidden) {
    w_.BeginGroup("<canvas name=" + name + (hidden ? " hide" : "") + snap + ">");
    w_.Layer(FlatLayer("<canvas>", r.x, r.y, r.width, r.height, rgba));
    w_.EndGroup();
    places_.controls.push_back({name, "canvas", r, snap, hidden, ""});
  }

 private:
  ScreenWriter& w_;
  GameScreen& places_;
};

}  // namespace

ScreenWriter GameScreenWriter(GameScreen& places) {
  constexpr uint32_t kBack = 0x08101CA0;   // the blocks' backdrops: dark, the scene shows through
  constexpr uint32_t kPanel = 0x2A4A80B0;  // the active bonuses' panel, over the backdrop
  constexpr uint32_t kClear = 0x00000000;
  // The board fills the view but for a band along the top (88 pixels at 1024x768, 72 at
  // 1280x720) and the corners its sides leave beside it, widest at the top. The left block:
  // the score in the band, the bonuses in the corner below it.
  places.leftBack = Box(8, 4, 256, 84);
  places.scoreCaption = Box(20, 8, 236, 26);
  places.score = Box(20, 32, 236, 50);
  places.bonusBack = Box(8, 94, 116, 250);
  places.bonusCaption = Box(16, 98, 104, 26);
  constexpr int kSlotPitch = 54, kSlotTop = 128;
  for (int k = 0; k < 4; ++k) {
    places.views[k] = Box(16, kSlotTop + k * kSlotPitch, 48, 48);
    places.counters[k] = Box(68, kSlotTop + k * kSlotPitch, 50, 48);
    places.panels[k] = Box(12, kSlotTop - 4, 108, (k + 1) * kSlotPitch);
  }
  // The middle of the band: the notice.
  places.headingBack = Box(276, 4, 472, 44);
  places.heading = Box(284, 10, 456, 32);
  // The right block: the lives beside the shell's pause button in the corner, and below it,
  // as the bonuses stand on the left, the shell's level under its caption, both centred on
  // their backdrop whatever their widths.
  places.rightBack = Box(760, 4, 256, 84);
  places.livesCaption = Box(772, 8, 110, 26);
  places.lives = Box(772, 32, 110, 50);
  places.menu = Box(894, 12, 110, 40);
  places.levelBack = Box(900, 94, 116, 64);
  places.levelCaption = Box(908, 98, 100, 26);
  places.level = Box(908, 124, 100, 30);

  ScreenWriter w(GameScreen::kWidth, GameScreen::kHeight);
  places.controls.clear();
  HudWriter hud(w, places);
  hud.Canvas("hud_left", places.leftBack, kHudLeft, kBack, false);
  hud.Canvas("hud_bonuses", places.bonusBack, kHudLeft, kBack, false);
  hud.Canvas("hud_right", places.rightBack, kHudRight, kBack, false);
  hud.Canvas("hud_level", places.levelBack, kHudRight, kBack, false);
  hud.Canvas("hud_notice", places.headingBack, kHudMiddle, kBack, false);
  hud.Label("score_caption", places.scoreCaption, kHudLeft, "Score", " align=middle");
  hud.Label("Score_value", places.score, kHudLeft, "", " style=title align=middle");
  hud.Label("bonus_caption", places.bonusCaption, kHudLeft, "Bonuses", " align=middle");
  hud.Label("lives_caption", places.livesCaption, kHudRight, "Lives", " align=right,middle");
  hud.Label("Lives_value", places.lives, kHudRight, "", " style=title align=right,middle");
  hud.Label("Heading", places.heading, kHudMiddle, "", " style=notice align=center,middle");
  for (int n = 1; n <= 4; ++n)
    hud.Canvas("bonus" + std::to_string(n), places.panels[n - 1], kHudLeft, kPanel, true);
  for (int k = 1; k <= 4; ++k) {
    const std::string slot = "bonus" + std::to_string(k);
    hud.Canvas(slot + "_view", places.views[k - 1], kHudLeft, kClear, true);
    hud.Label(slot + "_counter", places.counters[k - 1], kHudLeft, "", " hide align=middle");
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

bool WriteGameScreenSettings(const std::string& folder, const GameScreen&) {
  ScreenWriter w(GameScreen::kWidth, GameScreen::kHeight);
  std::error_code error;
  const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
  std::filesystem::create_directories(parent / "fonts", error);
  bool ok = true;
  for (const HudStyle& style : kHudStyles) {
    const std::string font = std::string("fonts/hud_") + style.name;
    w.Style({style.name, font + ".png", font + ".data", style.argb});
    FontSpec spec;
    spec.pixelSize = style.pixelSize;
    ok = WriteFont((parent / (font + ".png")).string(), (parent / (font + ".data")).string(),
                   FontForm::kText, spec) &&
         ok;
  }
  return w.Write(folder) && ok;
}

}  // namespace tools
