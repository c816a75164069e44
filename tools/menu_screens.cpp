// The description of every menu screen and popup of the demo tree: what each one shows and
// where, in the 1024x768 design.
#include "tools/game_screen_writer.h"
#include "tools/menu_builder.h"
#include "tools/menu_help_screen.h"

namespace tools::menus {
namespace {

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
  const char* pages[][2] = {{"objectives", "Goal"}, {"controls", "Controls"}, {"bonuses", "Bonuses"}};
  m.writer.BeginGroup("<tabs name=help_tabs>");
  m.prefix = "help_tabs/";
  for (int i = 0; i < 3; ++i)
    m.Button("radio", pages[i][0], {212 + 205 * i, 110, 190, 44}, pages[i][1],
             std::string(" group=help_page tab_link=") + pages[i][0] + (i == 0 ? " on" : ""));
  for (const auto& page : pages) {
    m.writer.BeginGroup(std::string("<page tab=") + page[0] + ">");
    m.prefix = std::string("help_tabs/") + page[0] + "/";
    m.onPage = true;
    HelpPage(m, page[0]);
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
  // The shell only disables this button and nothing gives it a use: it stays out of view.
  m.Button("button", "btnR", {40, 440, 220, 44}, "", " disable hide");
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
  // A heading over each column, aligned as its column is.
  const char* headings[][2] = {{"rank_heading", "Rank"}, {"name_heading", "Player"},
                               {"level_heading", "Level"}, {"score_heading", "Score"}};
  const Rect columns[] = {{80, 96, 90, 30}, {200, 96, 300, 30}, {520, 96, 140, 30}, {680, 96, 230, 30}};
  const char* aligns[] = {" align=right,middle", " align=middle", " align=center,middle", " align=right,middle"};
  for (int i = 0; i < 4; ++i)
    m.Label(headings[i][0], columns[i], headings[i][1], std::string(" style=small") + aligns[i]);
  for (int r = 1; r <= 10; ++r) {
    const std::string row = std::to_string(r);
    const int y = 130 + 46 * (r - 1);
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

// Where only the background of a full screen shows.
constexpr int kProbeX = 1004, kProbeY = 748;

}  // namespace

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
  m.snap = kHudRight;
  m.Label("level_caption", ToRect(places.levelCaption), "Level", " align=center,middle");
  m.ValueLabel("Level_value", ToRect(places.level), "1-1", " align=center,middle");
  // The score shows a level-mode run's total already.
  m.ValueLabel("totalScoreVal", ToRect(places.level), "0", " hide");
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

}  // namespace tools::menus
