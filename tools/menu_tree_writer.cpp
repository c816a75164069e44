#include "tools/menu_tree_writer.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "tools/byte_writer.h"
#include "tools/font_writer.h"
#include "tools/game_screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace tools {
namespace {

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

// The styles of the settings folder; fonts are relative to "Data/data_menu".
const StyleSpec kStyles[] = {
    {"normal", "fonts/menu.png", "fonts/menu.data", 0xFFF0F0F0, 0, 0, 1, 1},
    {"title", "fonts/title.png", "fonts/title.data", 0xFFFFD060, 0, 0, 1, 1},
    {"small", "fonts/small.png", "fonts/small.data", 0xFFC8D0D8, 0, 0, 1, 1},
    // The game screen's bonus notice.
    {"notice", "fonts/notice.png", "fonts/notice.data", 0xFFFFE890, 0, 0, 1, 1},
};
const int kStylePixels[] = {22, 40, 16, 26};

// The side of the pictures that fill a layer with one colour, and a popup panel's rim.
constexpr int kFillPicture = 4, kPanelRim = 3;

// The interface click, relative to the settings folder's parent as the settings name it.
constexpr const char* kPressSound = "../sounds/click2.ogg";

// A tag value; texts with blanks are quoted. Texts hold no "/", which would split the group
// path, and no quotes or angle brackets.
std::string Value(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

std::string Hex(uint32_t v) {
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

  // kind: "button", "checkbox" or "radio"; extra carries links, groups, "on", "disable".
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
    Centre(control, r, kind, false, text);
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
    Add(MarkLayer("<area>", r.x, r.y, r.w, r.h));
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

constexpr int kCentreX = kMenuWidth / 2;
Rect ToRect(const GameScreen::Rect& r) { return {r.x, r.y, r.width, r.height}; }
Rect Centred(int y, int w, int h) { return {kCentreX - w / 2, y, w, h}; }
// The action at the bottom right, opposite Back.
constexpr Rect kAction = {784, 690, 200, 50};

// Every popup stands in the middle of the screen, on a panel of its own colour.
constexpr Rect kPanel = {262, 209, 500, 350};
constexpr int kPanelProbeX = 272, kPanelProbeY = 219;
// Three buttons along the bottom of the panel.
constexpr Rect kPanelLeft = {292, 480, 140, 50}, kPanelMiddle = {442, 480, 140, 50},
               kPanelRight = {592, 480, 140, 50};

// --- Start-up screens ----------------------------------------------------------------------

// A row of bricks in the four worlds' colours, under a logo's title.
void Bricks(Menu& m, int y) {
  const uint32_t colours[] = {0xD04040FF, 0x40A0D0FF, 0x50C050FF, 0xE0B030FF};
  m.writer.BeginGroup("<bricks" + m.snap + ">");
  for (int i = 0; i < 4; ++i) {
    ScreenLayer brick = FlatLayer("<brick>", kMenuWidth / 2 - 190 + 96 * i, y, 84, 30, colours[i]);
    brick.image.kind = LayerImage::Kind::kFrame;
    brick.image.colour2 = kRim;
    m.Add(brick);
  }
  m.writer.EndGroup();
}

// The logos and the loading screen are shown before the language is known: they hold the
// name, a number and pictures only.
void Logo1(Menu& m) {
  m.Background(0x10243C);
  m.Label("title", Centred(300, 700, 60), "BRIXEL", " style=title align=center,middle");
  Bricks(m, 390);
}

void Logo2(Menu& m) {
  m.Background(0x3C1024);
  m.Label("title", Centred(300, 700, 60), "1001", " style=title align=center,middle");
  Bricks(m, 390);
}

void Loading(Menu& m) {
  m.Background(0x102A1A);
  m.Label("title", Centred(280, 600, 50), "BRIXEL", " style=title align=center,middle");
  m.Progress("progress", Centred(380, 600, 24));
}

void SaveCommunicate(Menu& m) {
  m.ScreenTag("sound_in=Data/sounds/error.ogg");
  m.Background(0x2A2A10);
  // The save store writes its message here.
  m.ValueLabel("text", Centred(320, 800, 100), "Please wait", " align=center,middle wrap");
}

// Where the save store sends the player when saving took another screen's place.
void ChooseProfile(Menu& m) {
  m.Background(0x282828);
  m.Title("Profile");
  m.Label("text", Centred(300, 800, 60), "Choose a profile to go on", " align=center,middle wrap");
  m.Link("Continue", Centred(420, 240, 50), "Continue", "menu_changeProfile");
}

// --- Popups ------------------------------------------------------------------------------

void Question(Menu& m) {
  m.Panel(0x2C3E66, kPanel);
  // The shell gives each question and its answers their texts.
  m.ValueLabel("Content", {292, 239, 440, 200}, "Are you sure", " align=center,middle wrap");
  m.Button("button", "Yes", kPanelLeft, "Yes");
  m.Button("button", "OK", kPanelMiddle, "OK");
  m.Button("button", "No", kPanelRight, "No");
  m.TextKey("Yes", "menu_question_answerYes");
  m.TextKey("OK", "menu_ok");
  m.TextKey("No", "menu_question_answerNo");
}

void Pause(Menu& m) {
  m.Panel(0x3A2C66, kPanel);
  m.Label("Heading", {292, 229, 440, 40}, "Paused", " style=title align=center,middle");
  const char* buttons[][2] = {{"Resume", "Resume"}, {"Restart", "Restart"},
                              {"Options", "Options"}, {"Exit", "Quit"}};
  for (int i = 0; i < 4; ++i) m.Button("button", buttons[i][0], {362, 285 + 65 * i, 300, 50}, buttons[i][1]);
}

void AfterGame(Menu& m) {
  m.Panel(0x2C664E, kPanel);
  m.Label("Heading", {292, 229, 440, 40}, "Well done", " style=title align=center,middle");
  m.Label("Content", {292, 279, 440, 180}, "The board is clear", " align=center,middle wrap");
  m.Button("button", "End", kPanelLeft, "Menu");
  m.Button("button", "OK", kPanelMiddle, "OK");
  m.Button("button", "Next", kPanelRight, "Next");
  m.TextKey("OK", "menu_ok");
}

void NewProfile(Menu& m) {
  m.Panel(0x664E2C, kPanel);
  m.Label("Heading", {292, 229, 440, 40}, "New profile", " style=title align=center,middle");
  m.Label("prompt", {312, 290, 400, 30}, "Your name", " align=center");
  m.TextBox("name_in", {312, 330, 400, 44}, " max=10");
  m.Button("button", "End", kPanelLeft, "Cancel");
  m.Button("button", "Next", kPanelRight, "Create");
}

// --- Menu screens ------------------------------------------------------------------------

void MainMenu(Menu& m) {
  m.Background(0x183050);
  m.Title("BRIXEL");
  m.Label("welcome", Centred(100, 800, 34), "Welcome", " align=center,middle");
  // The play buttons lead on by their links once a profile is chosen.
  const char* buttons[][3] = {
      {"LevelMode", "Level mode", "menu_levelMode"}, {"ChooseGame", "Choose a map", "menu_chooseGame"},
      {"RandomGame", "Random game", "menu_game"},    {"HighScores", "High scores", "menu_hs"},
      {"Profiles", "Profiles", "menu_changeProfile"}, {"Options", "Options", "menu_options"},
      {"Help", "Help", "menu_help"},
  };
  for (int i = 0; i < 7; ++i) m.Link(buttons[i][0], Centred(160 + 64 * i, 300, 50), buttons[i][1], buttons[i][2]);
  // No link: the shell asks first, and the credits it leads to end the program.
  m.Button("button", "Exit", Centred(160 + 64 * 7, 300, 50), "Exit");
}

void Credits(Menu& m) {
  m.ScreenTag("sound_in=Data/sounds/good.ogg");
  m.Background(0x301848);
  m.Title("Credits");
  m.Label("text", Centred(120, 840, 540), "Made with our own tools", " align=center wrap");
  // The last section of "text_credits.txt", below the text and clear of Back.
  m.Label("thanks", Centred(665, 500, 34), "Thank you", " align=center,middle");
  // Shown only when the credits are reached from the help screen.
  m.Back("menu_help");
}

void Help(Menu& m) {
  m.Background(0x184830);
  m.Title("Help");
  const char* pages[][3] = {
      {"objectives", "Goal", "Keep the ball in play and clear every brick of the board."},
      {"controls", "Controls", "Move the mouse to steer the paddle. Click or press space to fire. Esc pauses."},
      {"bonuses", "Bonuses", "Catch the falling capsules. Some help, some do not."},
  };
  m.writer.BeginGroup("<tabs name=help_tabs>");
  m.prefix = "help_tabs/";
  for (int i = 0; i < 3; ++i)
    m.Button("radio", pages[i][0], {212 + 205 * i, 110, 190, 44}, pages[i][1],
             std::string(" group=help_page tab_link=") + pages[i][0] + (i == 0 ? " on" : ""));
  for (int i = 0; i < 3; ++i) {
    m.writer.BeginGroup(std::string("<page tab=") + pages[i][0] + ">");
    m.prefix = std::string("help_tabs/") + pages[i][0] + "/";
    m.onPage = true;
    m.Label("text", Centred(190, 800, 440), pages[i][2], " wrap");
    m.onPage = false;
    m.writer.EndGroup();
  }
  m.prefix.clear();
  m.writer.EndGroup();
  m.Back();
  m.Link("Credits", kAction, "Credits", "menu_credits");
}

void ChangeProfile(Menu& m) {
  m.Background(0x483018);
  m.Title("Profiles");
  for (int n = 1; n <= 5; ++n) {
    const std::string slot = std::to_string(n);
    m.Button("radio", "player" + slot, Centred(110 + 70 * n, 400, 54), "Empty slot " + slot,
             " group=players");
  }
  m.Button("button", "NewProfile", {212, 590, 190, 50}, "New");
  m.Button("button", "Delete", {417, 590, 190, 50}, "Delete");
  m.Button("button", "OK", {622, 590, 190, 50}, "OK");
  m.Back();
}

void ChooseGame(Menu& m) {
  m.Background(0x203848);
  m.Title("Choose a map");
  for (int w = 1; w <= 4; ++w) {
    const std::string world = std::to_string(w);
    m.Button("radio", "world" + world, {40, 110 + 66 * (w - 1), 220, 54}, "World " + world,
             " group=worlds" + std::string(w == 1 ? " on" : ""));
  }
  m.Button("checkbox", "group5", {40, 380, 220, 44}, "Map 251");
  m.Button("button", "btnR", {40, 440, 220, 44}, "Random map", " disable");
  // The medals the shell gives the cells; the group draws nothing itself.
  m.writer.BeginGroup("<canvas name=marks>");
  const std::pair<const char*, uint32_t> medals[] = {
      {"<empty>", kNoMedal}, {"<bronze>", kBronze}, {"<silver>", kSilver}, {"<gold>", kGold}};
  for (const auto& [layer, colour] : medals) {
    ScreenLayer medal = FlatLayer(layer, 0, 0, 22, 22, kClear);
    medal.image.kind = LayerImage::Kind::kSymbol;
    medal.image.symbol = LayerImage::Symbol::kDot;
    medal.image.colour2 = colour;
    m.Add(medal);
  }
  m.writer.EndGroup();
  // 25 cells: a selectable frame, the map's thumbnail on it, a medal in its corner.
  for (int n = 1; n <= 25; ++n) {
    const std::string cell = std::to_string(n);
    const int x = 300 + 130 * ((n - 1) % 5), y = 100 + 100 * ((n - 1) / 5);
    m.Button("radio", "map" + cell, {x, y, 120, 92}, "", " group=maps");
    m.Canvas("map_view" + cell, {x + 12, y + 10, 96, 72}, kThumbnail, " align=center", "<normal>");
    m.Canvas("mark" + cell, {x + 94, y + 4, 22, 22}, kClear, " hide");
  }
  m.Button("button", "Prev", {270, 610, 150, 44}, "Prev");
  m.ValueLabel("actPage", {430, 615, 60, 34}, "1", " align=right,middle");
  m.Label("pageOf", {495, 615, 40, 34}, "of", " align=center,middle");
  m.ValueLabel("allPages", {540, 615, 60, 34}, "10", " align=middle");
  m.Button("button", "Next", {610, 610, 150, 44}, "Next");
  m.Back();
  m.Link("Play", kAction, "Play", "menu_game");
}

void LevelMode(Menu& m) {
  m.Background(0x382048);
  m.Title("Level mode");
  // The preview's size is this layer's.
  m.Canvas("map_view", Centred(100, 400, 300), kThumbnail, " align=center,middle", "<normal>");
  const char* rows[][3] = {{"player", "Player_value", "---"}, {"level", "Level_value", "1-1"},
                           {"score", "Score_value", "0"}, {"lifes", "lifes_value", "2"}};
  const char* captions[] = {"Player", "Level", "Score", "Lives"};
  for (int i = 0; i < 4; ++i) {
    m.Label(std::string(rows[i][0]) + "_caption", {312, 430 + 44 * i, 180, 34}, captions[i],
            " align=middle");
    m.ValueLabel(rows[i][1], {512, 430 + 44 * i, 200, 34}, rows[i][2], " align=right,middle");
  }
  m.Back();
  m.Link("Play", kAction, "Play", "menu_game");
}

void HighScores(Menu& m) {
  m.Background(0x204838);
  m.Title("High scores");
  for (int r = 1; r <= 10; ++r) {
    const std::string row = std::to_string(r);
    const int y = 100 + 48 * (r - 1);
    m.Canvas("highlight_" + row, {100, y, 824, 42}, kHighlight, " hide");
    m.ValueLabel("nr" + row, {110, y + 4, 60, 34}, row, " align=right,middle");
    m.ValueLabel("name" + row, {200, y + 4, 300, 34}, "---", " align=middle");
    m.ValueLabel("level" + row, {520, y + 4, 140, 34}, "---", " align=center,middle");
    m.ValueLabel("score" + row, {680, y + 4, 230, 34}, "---", " align=right,middle");
  }
  m.Button("button", "Prev", {270, 600, 150, 44}, "Prev");
  m.ValueLabel("ActPage", {430, 605, 60, 34}, "1", " align=right,middle");
  m.Label("pageOf", {495, 605, 40, 34}, "of", " align=center,middle");
  m.ValueLabel("AllPages", {540, 605, 60, 34}, "3", " align=middle");
  m.Button("button", "Next", {610, 600, 150, 44}, "Next");
  m.Back();
  // A new level-mode run; the shell shows it after a game only.
  m.Button("button", "Reset", kAction, "Play again");
}

void Options(Menu& m) {
  m.Background(0x483820);
  m.Title("Options");
  // The captions leave room for long words, up to the left arrow of the list.
  m.Label("fullscreen_caption", {152, 160, 280, 34}, "Full screen", " align=middle");
  m.Checkbox("FullScreen_ch", {452, 155, 44, 44});
  m.Label("res_caption", {152, 240, 280, 34}, "Resolution", " align=middle");
  // One cell that settles on its item. The shell scrolls to column 0 for 1280x720 and to
  // column 1 for 1024x768, so the items stand in that order.
  const Rect cell = {492, 232, 200, 50};
  m.writer.BeginGroup("<list name=res_list x=1 y=1 dx=-1 dy=1 collection=res autoselect "
                      "align=center,middle" + m.snap + ">");
  ScreenLayer face = FlatLayer("<normal>", cell.x, cell.y, cell.w, cell.h, kBoxFace);
  face.image.kind = LayerImage::Kind::kFrame;
  face.image.colour2 = kRim;
  m.Add(face);
  m.Add(MarkLayer("<area>", cell.x, cell.y, cell.w, cell.h));
  m.Add(MarkLayer("<label>", cell.x, cell.y, cell.w, cell.h));
  const std::pair<const char*, LayerImage::Symbol> arrows[] = {
      {"<left_normal>", LayerImage::Symbol::kArrowLeft}, {"<right_normal>", LayerImage::Symbol::kArrowRight}};
  for (int i = 0; i < 2; ++i) {
    ScreenLayer arrow = FlatLayer(arrows[i].first, i ? cell.x + cell.w + 6 : cell.x - 46, cell.y,
                                  40, cell.h, kFace);
    arrow.image.kind = LayerImage::Kind::kSymbol;
    arrow.image.symbol = arrows[i].second;
    arrow.image.colour2 = kRim;
    m.Add(arrow);
  }
  m.writer.BeginGroup("<set=res>");
  m.Add(FlatLayer("<name=res2 description=1280x720>", 0, 0, 1, 1, kClear));
  m.Add(FlatLayer("<name=res1 description=1024x768>", 0, 0, 1, 1, kClear));
  m.writer.EndGroup();
  m.writer.EndGroup();
  m.Centre("res_list", cell, "list");
  m.Label("music_caption", {152, 330, 280, 34}, "Music", " align=middle");
  m.Slider("music_vol", {452, 332, 300, 30}, 1.0f);
  m.Label("sound_caption", {152, 400, 280, 34}, "Sound", " align=middle");
  m.Slider("sound_vol", {452, 402, 300, 30}, 1.0f, "Data/sounds/options_click.ogg");
  // Both leave the screen; the shell turns them back to the game when it came from there.
  m.Back();
  m.Link("OK", kAction, "OK", "menu_mainMenu");
}

struct ScreenEntry {
  MenuScreenColour colour;
  std::function<void(Menu&)> build;
};

constexpr int kProbeX = 1004, kProbeY = 748;

const std::vector<ScreenEntry>& Entries() {
  static const std::vector<ScreenEntry> entries = {
      {{"logo1", 0x10243C, kProbeX, kProbeY}, Logo1},
      {{"logo2", 0x3C1024, kProbeX, kProbeY}, Logo2},
      {{"menu_loading", 0x102A1A, kProbeX, kProbeY}, Loading},
      {{"menu_saveCommunicate", 0x2A2A10, kProbeX, kProbeY}, SaveCommunicate},
      {{"menu_popup", 0x2C3E66, kPanelProbeX, kPanelProbeY}, Question},
      {{"menu_popupIngame", 0x3A2C66, kPanelProbeX, kPanelProbeY}, Pause},
      {{"menu_popupAfterGame", 0x2C664E, kPanelProbeX, kPanelProbeY}, AfterGame},
      {{"menu_popupProfile", 0x664E2C, kPanelProbeX, kPanelProbeY}, NewProfile},
      {{"menu_mainMenu", 0x183050, kProbeX, kProbeY}, MainMenu},
      {{"menu_credits", 0x301848, kProbeX, kProbeY}, Credits},
      {{"menu_help", 0x184830, kProbeX, kProbeY}, Help},
      {{"menu_changeProfile", 0x483018, kProbeX, kProbeY}, ChangeProfile},
      {{"menu_chooseProfile", 0x282828, kProbeX, kProbeY}, ChooseProfile},
      {{"menu_chooseGame", 0x203848, kProbeX, kProbeY}, ChooseGame},
      {{"menu_levelMode", 0x382048, kProbeX, kProbeY}, LevelMode},
      {{"menu_hs", 0x204838, kProbeX, kProbeY}, HighScores},
      {{"menu_options", 0x483820, kProbeX, kProbeY}, Options},
  };
  return entries;
}

// "menu_game" is the HUD's screen with the shell's pause button and level added, each in
// its block of the HUD.
Menu GameMenu() {
  GameScreen places;
  Menu m("menu_game", GameScreen::kWidth, GameScreen::kHeight);
  m.writer = GameScreenWriter(places);
  for (const GameScreen::Control& c : places.controls) {
    m.snap = c.snap;
    m.Centre(c.name, ToRect(c.rect), c.kind, c.hidden, c.text);
  }
  m.snap = kHudMiddle;
  m.Label("level_caption", ToRect(places.levelCaption), "Level", " align=right,middle");
  m.ValueLabel("Level_value", ToRect(places.level), "1-1", " align=middle");
  // The score shows a level-mode run's total already.
  m.ValueLabel("totalScoreVal", ToRect(places.level), "0", " hide");
  m.snap = kHudRight;
  m.Button("button", "Menu", ToRect(places.menu), "Menu");
  return m;
}

Menu Build(const std::string& screen) {
  if (screen == "menu_game") return GameMenu();
  Menu m(screen);
  for (const ScreenEntry& e : Entries())
    if (e.colour.screen == screen) e.build(m);
  return m;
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

ScreenWriter MenuScreenWriter(const std::string& screen) { return Build(screen).writer; }

std::vector<MenuControlCentre> MenuControlCentres() {
  std::vector<MenuControlCentre> out;
  for (const std::string& screen : MenuScreenNames()) {
    const Menu m = Build(screen);
    out.insert(out.end(), m.centres.begin(), m.centres.end());
  }
  return out;
}

bool WriteMenuSettings(const std::string& dataMenu) {
  ScreenWriter w(kMenuWidth, kMenuHeight);
  for (const StyleSpec& style : kStyles) w.Style(style);
  w.Layer(MarkLayer(std::string("<global fadein_time=0.25 fadeout_time=0.25 fadein=black "
                                "fadeout=black sound_pressed=") +
                        kPressSound + ">",
                    0, 0, 0, 0));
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
  for (const std::string& screen : MenuScreenNames()) {
    const Menu m = Build(screen);
    const std::string folder = dataMenu + "/" + screen;
    // The HUD's own layers name their pictures by index: its writer writes them all.
    ok = (screen == "menu_game" ? m.writer.Write(folder) : m.Write(folder)) && ok;
  }
  return ok;
}

}  // namespace tools
