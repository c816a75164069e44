#include "tools/menu_tree_writer.h"

#include <filesystem>
#include <functional>
#include <map>

#include "tools/font_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace tools {
namespace {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Button faces (RGBA); none of them is a screen's background.
constexpr uint32_t kFace = 0x2E6FB0FF, kFaceOver = 0x4A8AD0FF, kFacePressed = 0xF0A030FF,
                   kFaceOff = 0x505860FF, kRim = 0xE0E8F0FF, kRimOff = 0x808890FF,
                   kTrack = 0x283038FF, kThumb = 0xF0D040FF, kBoxFace = 0x101418FF,
                   kCell = 0x40C0E0FF, kClear = 0x00000000;

// The styles of the settings folder; fonts are relative to "Data/data_menu".
const StyleSpec kStyles[] = {
    {"normal", "fonts/menu.png", "fonts/menu.data", 0xFFF0F0F0, 0, 0, 1, 1},
    {"title", "fonts/title.png", "fonts/title.data", 0xFFFFD060, 0, 0, 1, 1},
    {"small", "fonts/small.png", "fonts/small.data", 0xFFC8D0D8, 0, 0, 1, 1},
};
const int kStylePixels[] = {22, 40, 16};

// Interface sounds, relative to the settings folder's parent as the settings name them.
constexpr const char* kPressSound = "../sounds/click2.ogg";

// A tag value; texts with blanks are quoted.
std::string Value(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

class Menu {
 public:
  explicit Menu(std::string screen, int width = kMenuWidth, int height = kMenuHeight)
      : name(std::move(screen)), writer(width, height) {}

  // The screen's own tag, on a layer of its own with a clear one-pixel picture.
  void ScreenTag(const std::string& attributes) {
    writer.Layer(FlatLayer("<screen " + attributes + ">", 0, 0, 1, 1, kClear));
  }

  // A full-screen colour at either resolution.
  void Background(uint32_t rgb) {
    const uint32_t rgba = rgb << 8 | 0xFF;
    writer.BeginGroup("<background>");
    for (const char* res : {"1024x768", "other"}) {
      ScreenLayer layer = FlatLayer(std::string("<res=") + res + ">", 0, 0, kMenuWidth,
                                    kMenuHeight, rgba);
      layer.imageFile = "back.png";
      writer.Layer(layer);
    }
    ScreenLayer wide = FlatLayer("<res=1280x720>", 0, 0, 1280, 720, rgba);
    wide.imageFile = "back_wide.png";
    writer.Layer(wide);
    writer.EndGroup();
  }

  // A popup's panel: a frame in a lighter rim.
  void Panel(uint32_t rgb, const Rect& r) {
    ScreenLayer layer = FlatLayer("<panel>", r.x, r.y, r.w, r.h, rgb << 8 | 0xFF);
    layer.image.kind = LayerImage::Kind::kFrame;
    layer.image.colour2 = kRim;
    layer.image.thickness = 3;
    layer.imageFile = "panel.png";
    writer.BeginGroup("<panel>").Layer(layer).EndGroup();
  }

  void Label(const std::string& control, const Rect& r, const std::string& text,
             const std::string& extra = "") {
    writer.BeginGroup("<label name=" + control + " text=" + Value(text) + extra + ">");
    writer.Layer(MarkLayer("<label>", r.x, r.y, r.w, r.h));
    writer.EndGroup();
    Centre(control, r);
  }

  // kind: "button", "checkbox" or "radio"; extra carries links, groups, "on", "disable".
  void Button(const std::string& kind, const std::string& control, const Rect& r,
              const std::string& text, const std::string& extra = "") {
    std::string tag = "<" + kind + " name=" + control;
    if (!text.empty()) tag += " text=" + Value(text);
    writer.BeginGroup(tag + extra + " align=center,middle>");
    const auto face = [&](const char* state, uint32_t colour, uint32_t rim) {
      ScreenLayer layer = FlatLayer(state, r.x, r.y, r.w, r.h, colour);
      layer.image.kind = LayerImage::Kind::kFrame;
      layer.image.colour2 = rim;
      layer.image.thickness = 2;
      writer.Layer(layer);
    };
    face("<normal>", kFace, kRim);
    face("<normal_over>", kFaceOver, kRim);
    face("<clicked>", kFacePressed, kRim);
    face("<clicked_over>", kFacePressed, kRim);
    face("<disabled>", kFaceOff, kRimOff);
    if (!text.empty()) writer.Layer(MarkLayer("<label>", r.x + 4, r.y + 4, r.w - 8, r.h - 8));
    writer.EndGroup();
    Centre(control, r);
  }
  void Link(const std::string& control, const Rect& r, const std::string& text,
            const std::string& target) {
    Button("button", control, r, text, " link=" + target);
  }

  void Slider(const std::string& control, const Rect& r, float value) {
    writer.BeginGroup("<slider name=" + control + " val=" + std::to_string(value).substr(0, 4) +
                      " step=0.05>");
    writer.Layer(FlatLayer("<background>", r.x, r.y + r.h / 2 - 4, r.w, 8, kTrack));
    writer.Layer(FlatLayer("<slider>", r.x, r.y, r.h, r.h, kThumb));
    writer.Layer(MarkLayer("<area>", r.x, r.y, r.w, r.h));
    writer.EndGroup();
    Centre(control, r);
  }

  void Progress(const std::string& control, const Rect& r) {
    writer.BeginGroup("<progressbar name=" + control + " val=0>");
    writer.Layer(FlatLayer("<background>", r.x, r.y, r.w, r.h, kTrack));
    writer.Layer(FlatLayer("<object>", r.x, r.y, 16, r.h, kCell));
    writer.Layer(MarkLayer("<area>", r.x, r.y, r.w, r.h));
    writer.EndGroup();
    Centre(control, r);
  }

  void Centre(const std::string& control, const Rect& r) {
    centres.push_back({name, prefix + control, r.x + r.w / 2, r.y + r.h / 2});
  }

  std::string name;
  ScreenWriter writer;
  std::vector<MenuControlCentre> centres;
  std::string prefix;  // the tab prefix of the controls being added
};

constexpr int kCentreX = kMenuWidth / 2;

Rect Centred(int y, int w, int h) { return {kCentreX - w / 2, y, w, h}; }

// The popup panel: every popup stands in the middle of the screen.
constexpr Rect kPanel = {262, 209, 500, 350};

// --- The screens -------------------------------------------------------------------------

void Logo1(Menu& m) {
  m.Background(0x10243C);
  m.Label("title", Centred(300, 700, 60), "BRIXEL", " style=title align=center,middle");
  m.Label("subtitle", Centred(380, 700, 30), "a brick breaking game", " align=center,middle");
}

void Logo2(Menu& m) {
  m.Background(0x3C1024);
  m.Label("title", Centred(300, 700, 60), "Four worlds", " style=title align=center,middle");
  m.Label("subtitle", Centred(380, 700, 30), "1001 boards", " align=center,middle");
}

void Loading(Menu& m) {
  m.Background(0x102A1A);
  m.Label("title", Centred(280, 600, 50), "Loading", " style=title align=center,middle");
  m.Progress("progress", Centred(380, 600, 24));
}

void SaveCommunicate(Menu& m) {
  m.ScreenTag("sound_in=Data/sounds/error.ogg");
  m.Background(0x2A2A10);
  m.Label("text", Centred(320, 800, 100), "Please wait", " align=center,middle wrap");
}

struct ScreenEntry {
  MenuScreenColour colour;
  std::function<void(Menu&)> build;
};

const std::vector<ScreenEntry>& Entries() {
  static const std::vector<ScreenEntry> entries = {
      {{"logo1", 0x10243C, 1004, 748}, Logo1},
      {{"logo2", 0x3C1024, 1004, 748}, Logo2},
      {{"menu_loading", 0x102A1A, 1004, 748}, Loading},
      {{"menu_saveCommunicate", 0x2A2A10, 1004, 748}, SaveCommunicate},
  };
  return entries;
}

// "menu_game" is the HUD's screen; the shell adds its pause button and two labels.
ScreenWriter GameMenuScreen(Menu* centres) {
  GameScreen places;
  ScreenWriter writer = GameScreenWriter(places);
  Menu extra("menu_game", GameScreen::kWidth, GameScreen::kHeight);
  // Appended in place: the writer is shared through the helper.
  std::swap(extra.writer, writer);
  extra.Button("button", "Menu", {560, 440, 70, 30}, "Menu");
  extra.Label("Level_value", {10, 40, 150, 24}, "1-1");
  extra.Label("totalScoreVal", {10, 70, 150, 24}, "0");
  const GameScreen::Rect* hud[] = {&places.score, &places.lives, &places.heading};
  const char* names[] = {"Score_value", "Lives_value", "Heading"};
  for (int i = 0; i < 3; ++i)
    extra.Centre(names[i], {hud[i]->x, hud[i]->y, hud[i]->width, hud[i]->height});
  if (centres) centres->centres = extra.centres;
  return extra.writer;
}

}  // namespace

const std::vector<MenuScreenColour>& MenuScreenColours() {
  static const std::vector<MenuScreenColour> table = [] {
    std::vector<MenuScreenColour> out;
    for (const ScreenEntry& e : Entries()) out.push_back(e.colour);
    return out;
  }();
  return table;
}

std::vector<std::string> MenuScreenNames() {
  std::vector<std::string> names;
  for (const ScreenEntry& e : Entries()) names.push_back(e.colour.screen);
  names.push_back("menu_game");
  return names;
}

ScreenWriter MenuScreenWriter(const std::string& screen) {
  if (screen == "menu_game") return GameMenuScreen(nullptr);
  for (const ScreenEntry& e : Entries()) {
    if (e.colour.screen != screen) continue;
    Menu m(screen);
    e.build(m);
    return m.writer;
  }
  return ScreenWriter(kMenuWidth, kMenuHeight);
}

std::vector<MenuControlCentre> MenuControlCentres() {
  std::vector<MenuControlCentre> out;
  for (const ScreenEntry& e : Entries()) {
    Menu m(e.colour.screen);
    e.build(m);
    out.insert(out.end(), m.centres.begin(), m.centres.end());
  }
  Menu game("menu_game");
  GameMenuScreen(&game);
  out.insert(out.end(), game.centres.begin(), game.centres.end());
  return out;
}

bool WriteMenuSettings(const std::string& dataMenu) {
  ScreenWriter w(kMenuWidth, kMenuHeight);
  for (const StyleSpec& style : kStyles) w.Style(style);
  ScreenLayer global = MarkLayer(std::string("<global fadein_time=0.25 fadeout_time=0.25 "
                                             "fadein=black fadeout=black sound_pressed=") +
                                     kPressSound + ">",
                                 0, 0, 0, 0);
  w.Layer(global);
  bool ok = w.Write(dataMenu + "/options");
  std::error_code error;
  std::filesystem::create_directories(dataMenu + "/fonts", error);
  for (size_t i = 0; i < std::size(kStyles); ++i) {
    FontSpec spec;
    spec.pixelSize = kStylePixels[i];
    ok = WriteFont(dataMenu + "/" + kStyles[i].fontImage, dataMenu + "/" + kStyles[i].glyphTable,
                   FontForm::kText, spec) &&
         ok;
  }
  return ok;
}

bool WriteMenuTree(const std::string& root) {
  const std::string dataMenu = root + "/Data/data_menu";
  bool ok = WriteMenuSettings(dataMenu);
  for (const std::string& screen : MenuScreenNames())
    ok = MenuScreenWriter(screen).Write(dataMenu + "/" + screen) && ok;
  return ok;
}

}  // namespace tools
