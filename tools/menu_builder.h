// The pieces the menu tree is described with: a screen being built (`Menu`), its control
// colours, and the table of every screen's description. Only the menu tree's writer and its
// screens use it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tools/byte_writer.h"
#include "tools/menu_tree_writer.h"
#include "tools/screen_writer_controls.h"

namespace tools::menus {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Control colours (RGBA); none of them is a screen's background.
constexpr uint32_t kFace = 0x2E6FB0FF, kFaceOver = 0x4A8AD0FF, kFacePressed = 0xF0A030FF,
                   kFaceOff = 0x505860FF, kRim = 0xE0E8F0FF, kRimOff = 0x808890FF,
                   kTrack = 0x283038FF, kThumb = 0xF0D040FF, kBoxFace = 0x101418FF,
                   kCell = 0x40C0E0FF, kTick = 0x30E060FF, kHighlight = 0x6A4A90FF,
                   kThumbnail = 0x0C0C14FF, kGold = 0xF0C020FF, kSilver = 0xC0C8D0FF,
                   kBronze = 0xB07030FF, kNoMedal = 0x404448FF, kClear = 0x00000000;

// The side of the pictures that fill a layer with one colour, and a popup panel's rim.
constexpr int kFillPicture = 4, kPanelRim = 3;

// A tag value; texts with blanks are quoted. Texts hold no "/", which would split the group
// path, and no quotes or angle brackets.
inline std::string Value(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

inline std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(v));
  return text;
}

// A screen being described: its layers go into the writer, each picture under a name made
// from what it shows, so that equal pictures are one file; the centres of its controls are
// kept as they are added.
class Menu {
 public:
  explicit Menu(std::string screen, int width = kMenuWidth, int height = kMenuHeight)
      : name(std::move(screen)), writer(width, height) {}

  // pictureWidth and pictureHeight: the picture's own size when it is not the layer's (a
  // fill), which the GUI then draws at the layer's size.
  void Add(ScreenLayer layer, int pictureWidth = 0, int pictureHeight = 0) {
    if (layer.imageFile.empty()) {
      const LayerImage& i = layer.image;
      const std::string size = std::to_string(layer.width) + "x" + std::to_string(layer.height);
      switch (i.kind) {
        case LayerImage::Kind::kNone: layer.imageFile = "none.png"; break;
        case LayerImage::Kind::kFlat: layer.imageFile = "flat_" + Hex(i.colour) + "_" + size + ".png"; break;
        case LayerImage::Kind::kSymbol:
          layer.imageFile = "symbol" + std::to_string(static_cast<int>(i.symbol)) + "_" +
                            Hex(i.colour) + "_" + Hex(i.colour2) + "_" + size + ".png";
          break;
        default:
          layer.imageFile = "frame" + std::to_string(static_cast<int>(i.kind)) + "_" +
                            Hex(i.colour) + "_" + Hex(i.colour2) + "_" +
                            std::to_string(i.thickness) + "_" + size + ".png";
      }
    }
    if (layer.image.kind != LayerImage::Kind::kNone && layer.width > 0 && layer.height > 0 &&
        files_.insert(layer.imageFile).second)
      pictures_.push_back({layer.imageFile, layer.image, pictureWidth > 0 ? pictureWidth : layer.width,
                           pictureHeight > 0 ? pictureHeight : layer.height});
    writer.Layer(layer);
  }

  // One colour over the rectangle from a picture of a few pixels, one file per colour:
  // a full-screen background then costs a texture of 16 texels, drawn without blending.
  void Fill(const std::string& layerName, const Rect& r, uint32_t rgba) {
    ScreenLayer layer = FlatLayer(layerName, r.x, r.y, r.w, r.h, rgba);
    layer.imageFile = "fill_" + Hex(rgba) + ".png";
    Add(layer, kFillPicture, kFillPicture);
  }

  // The screen's own tag, on a layer of its own with a clear one-pixel picture.
  void ScreenTag(const std::string& attributes) {
    Add(FlatLayer("<screen " + attributes + ">", 0, 0, 1, 1, kClear));
  }

  // A full-screen colour at either resolution.
  void Background(uint32_t rgb) {
    const uint32_t rgba = rgb << 8 | 0xFF;
    writer.BeginGroup("<background>");
    Fill("<res=1024x768>", {0, 0, kMenuWidth, kMenuHeight}, rgba);
    Fill("<res=1280x720>", {0, 0, 1280, 720}, rgba);
    Fill("<res=other>", {0, 0, kMenuWidth, kMenuHeight}, rgba);
    writer.EndGroup();
  }

  // A popup's panel in the middle of the screen: its colour inside a light rim, as fills
  // of the face and of the rim's four sides.
  void Panel(uint32_t rgb, const Rect& r) {
    constexpr int t = kPanelRim;
    writer.BeginGroup("<panel" + snap + ">");
    Fill("<panel>", {r.x + t, r.y + t, r.w - 2 * t, r.h - 2 * t}, rgb << 8 | 0xFF);
    Fill("<rim>", {r.x, r.y, r.w, t}, kRim);
    Fill("<rim>", {r.x, r.y + r.h - t, r.w, t}, kRim);
    Fill("<rim>", {r.x, r.y + t, t, r.h - 2 * t}, kRim);
    Fill("<rim>", {r.x + r.w - t, r.y + t, t, r.h - 2 * t}, kRim);
    writer.EndGroup();
  }

  void Label(const std::string& control, const Rect& r, const std::string& text,
             const std::string& extra = "") {
    writer.BeginGroup("<label name=" + control + " text=" + Value(text) + extra + snap + ">");
    Add(MarkLayer("<label>", r.x, r.y, r.w, r.h));
    writer.EndGroup();
    Centre(control, r, "label", extra.find(" hide") != std::string::npos, text);
  }
  // A label whose text the shell writes (a number, a name): its own text only stands in.
  void ValueLabel(const std::string& control, const Rect& r, const std::string& text,
             const std::string& extra = "") {
    Label(control, r, text, extra);
    centres.back().key.clear();
  }
  // The caption of the control comes from another key than its path.
  void TextKey(const std::string& control, const std::string& key) {
    for (MenuControlCentre& c : centres)
      if (c.control == prefix + control) c.key = key;
  }
  void Title(const std::string& text) {
    Label("title", {40, 24, kMenuWidth - 80, 56}, text, " style=title align=center,middle");
  }

  // kind: "button", "checkbox" or "radio"; extra carries links, groups, "on", "disable",
  // "hide".
  void Button(const std::string& kind, const std::string& control, const Rect& r,
              const std::string& text, const std::string& extra = "") {
    std::string tag = "<" + kind + " name=" + control;
    if (!text.empty()) tag += " text=" + Value(text);
    writer.BeginGroup(tag + extra + snap + " align=center,middle>");
    Face("<normal>", r, kFace, kRim);
    Face("<normal_over>", r, kFaceOver, kRim);
    Face("<clicked>", r, kFacePressed, kRim);
    Face("<clicked_over>", r, kFacePressed, kRim);
    Face("<disabled>", r, kFaceOff, kRimOff);
    if (!text.empty()) Add(MarkLayer("<label>", r.x + 4, r.y + 4, r.w - 8, r.h - 8));
    writer.EndGroup();
    Centre(control, r, kind, extra.find(" hide") != std::string::npos, text);
  }
  void Link(const std::string& control, const Rect& r, const std::string& text,
            const std::string& target) {
    Button("button", control, r, text, " link=" + target);
  }
  void Back(const std::string& target = "menu_mainMenu") {
    Link("Back", {40, 690, 200, 50}, "Back", target);
  }

  // A box that shows a tick while checked.
  void Checkbox(const std::string& control, const Rect& r) {
    writer.BeginGroup("<checkbox name=" + control + snap + ">");
    Face("<normal>", r, kBoxFace, kRim);
    ScreenLayer tick = FlatLayer("<clicked>", r.x, r.y, r.w, r.h, kBoxFace);
    tick.image.kind = LayerImage::Kind::kSymbol;
    tick.image.symbol = LayerImage::Symbol::kCheck;
    tick.image.colour2 = kTick;
    Add(tick);
    writer.EndGroup();
    Centre(control, r, "checkbox");
  }

  // sound: the layer that names the sound a press plays, empty for the interface click.
  void Slider(const std::string& control, const Rect& r, float value,
              const std::string& sound = "") {
    char val[16];
    std::snprintf(val, sizeof val, "%.2f", static_cast<double>(value));
    writer.BeginGroup("<slider name=" + control + " val=" + val + " step=0.05" + snap + ">");
    Add(FlatLayer("<background>", r.x, r.y + r.h / 2 - 4, r.w, 8, kTrack));
    Add(FlatLayer(sound.empty() ? "<slider>" : "<slider sound_pressed=" + sound + ">", r.x, r.y,
                  r.h, r.h, kThumb));
    // The area's width is the thumb's travel: the track less the thumb's own width, so that
    // at 1 the thumb ends where the track ends.
    Add(MarkLayer("<area>", r.x, r.y, r.w - r.h, r.h));
    writer.EndGroup();
    Centre(control, r, "slider");
  }

  void Progress(const std::string& control, const Rect& r) {
    writer.BeginGroup("<progressbar name=" + control + " val=0" + snap + ">");
    Add(FlatLayer("<background>", r.x, r.y, r.w, r.h, kTrack));
    Add(FlatLayer("<object>", r.x, r.y, 16, r.h, kCell));
    Add(MarkLayer("<area>", r.x, r.y, r.w, r.h));
    writer.EndGroup();
    Centre(control, r, "progressbar");
  }

  // layer: "<canvas>", or "<normal>" where the shell looks for the canvas's size.
  void Canvas(const std::string& control, const Rect& r, uint32_t rgba,
              const std::string& extra = "", const std::string& layer = "<canvas>") {
    writer.BeginGroup("<canvas name=" + control + extra + snap + ">");
    Add(FlatLayer(layer, r.x, r.y, r.w, r.h, rgba));
    writer.EndGroup();
    Centre(control, r, "canvas", extra.find(" hide") != std::string::npos);
  }

  void TextBox(const std::string& control, const Rect& r, const std::string& extra) {
    writer.BeginGroup("<textbox name=" + control + extra + snap + " align=middle>");
    Face("<normal>", r, kBoxFace, kRim);
    Add(MarkLayer("<area>", r.x, r.y, r.w, r.h));
    Add(MarkLayer("<label>", r.x + 8, r.y + 4, r.w - 16, r.h - 8));
    writer.EndGroup();
    Centre(control, r, "textbox");
  }

  void Centre(const std::string& control, const Rect& r, const std::string& kind,
              bool hidden = false, const std::string& text = "") {
    // The snap words move a control by the difference of the two view sizes, or by half.
    const auto shift = [this](const char* first, const char* half, int full) {
      const size_t at = snap.find("snap=");
      if (at == std::string::npos) return 0;
      const std::string words = snap.substr(at);
      if (words.find(half) != std::string::npos) return full / 2;
      return words.find(first) != std::string::npos ? full : 0;
    };
    const std::string path = prefix + control;
    centres.push_back({name, path, kind, r.x + r.w / 2, r.y + r.h / 2, hidden || onPage,
                       shift("right", "center", 1280 - kMenuWidth),
                       shift("bottom", "middle", 720 - kMenuHeight), text,
                       text.empty() ? "" : name + "/" + path});
  }

  // The layer list and each picture once.
  bool Write(const std::string& folder) const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    bool ok = WriteTextFile(folder + "/layers_QV.txt", writer.LayersText());
    for (const Pending& p : pictures_)
      ok = WritePicture(folder + "/" + p.file, DrawLayerImage(p.image, p.width, p.height)) && ok;
    return ok;
  }

  std::string name;
  ScreenWriter writer;
  std::vector<MenuControlCentre> centres;
  std::string prefix;  // the tab prefix of the controls being added
  bool onPage = false;  // they are on a tab page, hidden until their tab is chosen
  // Controls keep their place in the middle of a wider screen (1280x720: 128 pixels right,
  // 24 up); the backgrounds have a picture of each size.
  std::string snap = " snap=center,middle";

 private:
  void Face(const char* state, const Rect& r, uint32_t colour, uint32_t rim) {
    ScreenLayer layer = FlatLayer(state, r.x, r.y, r.w, r.h, colour);
    layer.image.kind = LayerImage::Kind::kFrame;
    layer.image.colour2 = rim;
    layer.image.thickness = 2;
    Add(layer);
  }

  struct Pending {
    std::string file;
    LayerImage image;
    int width, height;
  };
  std::set<std::string> files_;
  std::vector<Pending> pictures_;
};

struct ScreenEntry {
  MenuScreenColour colour;
  std::function<void(Menu&)> build;
};
// Every screen written with a background of its own, in writing order, with its builder.
const std::vector<ScreenEntry>& Entries();
// One screen's description; "menu_game" is the HUD's, an unknown name an empty screen.
Menu Build(const std::string& screen);

}  // namespace tools::menus
