// Game on a demo tree with one data file damaged: cut short (a menu screen's or popup's
// layer list also at the end of each of its lines, a record boundary) or with a byte flipped. The
// game either starts and shows what it can (it then ends with status 0 on a close
// request), or stops by itself with a message that names the file (its message box is
// closed as a player would); never a crash, a hang, a sanitizer report or a window with
// no way out (nothing changes by itself, on Esc or on a click at a control). Each run goes
// from the main menu to where the game uses the damaged file: the quit question for the
// menus' own files, a map and its world's scenes and texts through level mode to the game
// screen (the save's level pair names the map), the map choice's files to its thumbnail
// pages, gameplay sounds and models into a random game in play.
// Without settings a short fixed sample runs. OZ_FAULT_RUNS=N damages N files picked at
// random (OZ_FAULT_SEED repeats a pick), OZ_FAULT_RUNS=all every file in every way, a menu
// layer list at each of its record boundaries too, its first line made into each that places
// no screen and each control the player needs there moved off the screen,
// OZ_FAULT_RUNS=records only the cuts at record boundaries, at most OZ_FAULT_RECORDS of them
// per file spread through it (default every one), OZ_FAULT_RUNS=layout only the first lines
// and the moved controls; OZ_FAULT_FILES=regex keeps to the files it matches
// (scripts/fault-data).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "options/config.h"
#include "shell/data_check.h"
#include "shell/super_project.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"
#include "tools/shared_records_scene.h"

namespace {

namespace fs = std::filesystem;

// kCutAtRecord keeps a layer list's first lines only, as many as its fault says;
// kFirstLine puts another first line in its place, kControlMoved moves a control's layers
// off the screen.
enum class Damage {
  kCutToNothing, kCutToHalf, kCutLastByte, kFlipFirst, kFlipMiddle, kFlipLast, kCutAtRecord,
  kFirstLine, kControlMoved
};
constexpr Damage kDamages[] = {Damage::kCutToNothing, Damage::kCutToHalf, Damage::kCutLastByte,
                               Damage::kFlipFirst,    Damage::kFlipMiddle, Damage::kFlipLast};

const char* Name(Damage d) {
  switch (d) {
    case Damage::kCutToNothing: return "cut to 0 bytes";
    case Damage::kCutToHalf: return "cut to half";
    case Damage::kCutLastByte: return "cut by its last byte";
    case Damage::kFlipFirst: return "first byte flipped";
    case Damage::kFlipMiddle: return "middle byte flipped";
    case Damage::kFlipLast: return "last byte flipped";
    case Damage::kCutAtRecord: return "cut at a record boundary";
    case Damage::kFirstLine: return "its first line replaced";
    case Damage::kControlMoved: return "a control moved off the screen";
  }
  return "";
}

// The bytes of the first `lines` lines, each with its line feed.
size_t LinesEnd(const std::vector<uint8_t>& bytes, int lines) {
  size_t end = 0;
  for (int line = 0; line < lines && end < bytes.size(); ++end)
    if (bytes[end] == '\n') ++line;
  return end;
}

int LineCount(const std::vector<uint8_t>& bytes) {
  return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n'));
}

// The file's lines with its first line replaced.
std::vector<uint8_t> WithFirstLine(const std::vector<uint8_t>& bytes, const std::string& line) {
  std::vector<uint8_t> out(line.begin(), line.end());
  out.push_back('\n');
  const size_t rest = LinesEnd(bytes, 1);
  out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(rest), bytes.end());
  return out;
}

// Each layer of the group named `control` moved by dx across.
std::vector<uint8_t> WithControlMoved(const std::vector<uint8_t>& bytes, const std::string& control,
                                      int dx) {
  std::string text(bytes.begin(), bytes.end()), out;
  int depth = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    const bool named = line.find("name=" + control + " ") != std::string::npos ||
                       line.find("name=" + control + ">") != std::string::npos;
    if (line.rfind("groupBegin", 0) == 0 && (depth > 0 || named))
      ++depth;
    else if (line.rfind("groupEnd", 0) == 0 && depth > 0)
      --depth;
    else if (depth > 0 && line.rfind("layer ", 0) == 0) {
      size_t numbers = 0;
      for (int q = 0; q < 4; ++q) numbers = line.find('`', numbers) + 1;
      const size_t x = numbers + 1, blank = line.find(' ', x);
      line = line.substr(0, x) + std::to_string(std::atoi(line.c_str() + x) + dx) +
             line.substr(blank);
    }
    out += line + "\n";
  }
  return {out.begin(), out.end()};
}

// The first lines a run puts in a layer list's: none places a screen.
const char* const kBadFirstLines[] = {"9024 768 1", "-1024 -768 1", "999999999999 768 1",
                                      "0 0 1", "abc def"};
// Far enough to leave either window size.
constexpr int kOffTheScreen = 5000;

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage d, int lines = 0,
                             const std::string& detail = "") {
  const size_t n = bytes.size();
  switch (d) {
    case Damage::kCutAtRecord: bytes.resize(LinesEnd(bytes, lines)); break;
    case Damage::kCutToNothing: bytes.clear(); break;
    case Damage::kCutToHalf: bytes.resize(n / 2); break;
    case Damage::kCutLastByte: if (n) bytes.pop_back(); break;
    case Damage::kFlipFirst: if (n) bytes[0] ^= 0xFF; break;
    case Damage::kFlipMiddle: if (n) bytes[n / 2] ^= 0xFF; break;
    case Damage::kFlipLast: if (n) bytes[n - 1] ^= 0xFF; break;
    case Damage::kFirstLine: return WithFirstLine(bytes, detail);
    case Damage::kControlMoved: return WithControlMoved(bytes, detail, kOffTheScreen);
  }
  return bytes;
}

struct Fault {
  std::string file;  // relative to the tree
  Damage damage;
  std::vector<uint8_t> replacement = {};  // when given, the file's bytes instead of the damage
  int lines = 0;                     // kCutAtRecord: the lines kept
  std::string detail = {};           // kFirstLine: the line; kControlMoved: the control
};

std::string Describe(const Fault& f) {
  if (f.damage == Damage::kFirstLine) return "first line \"" + f.detail + "\"";
  if (f.damage == Damage::kControlMoved) return "control " + f.detail + " moved off the screen";
  if (f.damage != Damage::kCutAtRecord) return Name(f.damage);
  return "cut after its line " + std::to_string(f.lines);
}

// A screen's or popup's layer list, whose records the menus are built from.
bool IsMenuLayerList(const std::string& file) {
  const std::string folder = "Data/data_menu/", name = "/layers_QV.txt";
  return file.rfind(folder, 0) == 0 && file.size() > folder.size() + name.size() &&
         file.compare(file.size() - name.size(), name.size(), name) == 0;
}

// The cuts at the record boundaries of a file of `lineCount` lines, every one between its
// first line and its whole, or at most `most` spread evenly through it (0: every one).
std::vector<int> RecordCuts(int lineCount, int most) {
  std::vector<int> cuts;
  const int between = lineCount - 1;
  if (between < 1) return cuts;
  if (most <= 0 || most >= between) {
    for (int k = 1; k < lineCount; ++k) cuts.push_back(k);
    return cuts;
  }
  for (int i = 1; i <= most; ++i) {
    const int k = static_cast<int>((static_cast<int64_t>(i) * lineCount + (most + 1) / 2) / (most + 1));
    if (k >= 1 && k < lineCount && (cuts.empty() || cuts.back() != k)) cuts.push_back(k);
  }
  return cuts;
}

// Where a run goes after the main menu, so that the damaged file is read and used.
enum class Route {
  kMainMenu,       // read at start-up and on the menus only: on to the quit question
  kLevelModePlay,  // level mode, then Play: the level pair's map and its world on the game screen
  kChooseGame,     // the map choice: world 1's and world 2's first pages of thumbnails
  kRandomGame,     // a random map played: the ball launched, gameplay sounds, the pause popup
};

struct Way {
  Route route = Route::kMainMenu;
  int world = 1, map = 1;  // the level pair, for kLevelModePlay
};

const char* Name(Route r) {
  switch (r) {
    case Route::kMainMenu: return "main menu";
    case Route::kLevelModePlay: return "level mode, Play";
    case Route::kChooseGame: return "map choice";
    case Route::kRandomGame: return "random game";
  }
  return "";
}

// The number that follows prefix at the start of file, or -1.
int NumberAfter(const std::string& file, const std::string& prefix) {
  if (file.rfind(prefix, 0) != 0 || file.size() == prefix.size() ||
      !std::isdigit(static_cast<unsigned char>(file[prefix.size()])))
    return -1;
  return std::atoi(file.c_str() + prefix.size());
}

// The route that reaches the place where the game uses file.
Way WayFor(const std::string& file) {
  // Map n is map n - 250 (w - 1) of world w; world 4 holds 251.
  if (const int n = NumberAfter(file, "Data/maps_pc/"); n >= 1 && n <= 1001) {
    const int world = std::min(4, (n - 1) / 250 + 1);
    return {Route::kLevelModePlay, world, n - 250 * (world - 1)};
  }
  // A world's scenes and texts: its first map.
  for (const char* prefix : {"Data/data_pc/W", "Data/world_"})
    if (const int w = NumberAfter(file, prefix); w >= 1 && w <= 4)
      return {Route::kLevelModePlay, w, 1};
  struct Prefix {
    const char* prefix;
    Route route;
  };
  static const Prefix kPrefixes[] = {
      {"Data/data_menu/menu_levelMode/", Route::kLevelModePlay},
      {"Data/data_menu/menu_chooseGame/", Route::kChooseGame},
      {"Data/data_menu/menu_game/", Route::kRandomGame},
      {"Data/data_menu/menu_popupIngame/", Route::kRandomGame},
      {"Data/sounds/", Route::kRandomGame},
      {"Data/fx.3dn", Route::kRandomGame},
      {"Data/sun.3dn", Route::kRandomGame},
  };
  for (const Prefix& p : kPrefixes)
    if (file.rfind(p.prefix, 0) == 0) return {p.route};
  return {};
}

TEST(GameFaultDataRoutes, EachKindOfFileIsTakenToWhereTheGameUsesIt) {
  struct Case {
    const char* file;
    Route route;
    int world, map;
  };
  const Case cases[] = {
      {"Data/maps_pc/0001.map", Route::kLevelModePlay, 1, 1},
      {"Data/maps_pc/0250.map", Route::kLevelModePlay, 1, 250},
      {"Data/maps_pc/0251.map", Route::kLevelModePlay, 2, 1},
      {"Data/maps_pc/1001.map", Route::kLevelModePlay, 4, 251},
      {"Data/data_pc/W3_elements.3DN", Route::kLevelModePlay, 3, 1},
      {"Data/world_2.txt", Route::kLevelModePlay, 2, 1},
      {"Data/world_4_colors.txt", Route::kLevelModePlay, 4, 1},
      {"Data/data_menu/menu_levelMode/layers_QV.txt", Route::kLevelModePlay, 1, 1},
      {"Data/data_menu/menu_chooseGame/layers_QV.txt", Route::kChooseGame, 1, 1},
      {"Data/data_menu/menu_game/layers_QV.txt", Route::kRandomGame, 1, 1},
      {"Data/sounds/collision.ogg", Route::kRandomGame, 1, 1},
      {"Data/fx.3dn", Route::kRandomGame, 1, 1},
      {"Data/data_menu/menu_mainMenu/layers_QV.txt", Route::kMainMenu, 1, 1},
      {"Data/music/menu.xm", Route::kMainMenu, 1, 1},
      {"Data/world_x.txt", Route::kMainMenu, 1, 1},
  };
  for (const Case& c : cases) {
    const Way way = WayFor(c.file);
    EXPECT_EQ(way.route, c.route) << c.file;
    if (c.route == Route::kLevelModePlay) {
      EXPECT_EQ(way.world, c.world) << c.file;
      EXPECT_EQ(way.map, c.map) << c.file;
    }
  }
}

class GameFaultData : public testing::Test {
 protected:
  void SetUp() override {
    tree = soak::SharedDemoTree();
    ASSERT_NE(tree, "");
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(tree)) {
      const std::string relative = fs::relative(e.path(), tree).string();
      if (e.is_regular_file() && relative != ".complete") files.push_back(relative);
    }
    std::sort(files.begin(), files.end());
  }

  // One run on a copy of the tree (links, but the damaged file a file of its own), taken
  // along the route to where the file is used. The fault found, "" when the game behaved;
  // stop: "" when the route was followed to its end, else the step where it stopped.
  std::string Run(const Fault& fault, int64_t menuWaitMs, const Way& way, std::string* stop,
                  std::string* printed = nullptr) {
    const std::string output = dir.file("output");
    fs::create_directories(output);
    oztest::DemoTreeGame process(soak::ShotPrefix("game_fault_data"));
    const std::string game = process.folder();
    if (!soak::LinkTree(tree, game)) return "the tree could not be linked";
    tools::SaveImageContent save;
    tools::SaveImageProfile& ada = save.profiles[0];
    ada.name = u"Ada";
    ada.levelWorld = ada.previewWorld = static_cast<int8_t>(way.world);
    ada.levelMap = ada.previewMap = static_cast<uint8_t>(way.map);
    ada.levelScore = 0;
    ada.levelLives = 3;
    if (!oztest::WritePlayer(game, save)) return "no save image or config.bin";
    if (!fault.file.empty()) {
      const std::vector<uint8_t> bytes = soak::FileBytes(tree + "/" + fault.file);
      fs::remove(game + "/" + fault.file);
      const std::vector<uint8_t> damaged =
          fault.replacement.empty() ? Damaged(bytes, fault.damage, fault.lines, fault.detail)
                                    : fault.replacement;
      std::ofstream(game + "/" + fault.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(damaged.data()),
                 static_cast<std::streamsize>(damaged.size()));
    }
    std::optional<int> status;
    bool closed = false, trapped = false;
    if (process.StartWithOutput(output)) {
      // Up to the main menu, or what the game shows of it, on along the route as far as it
      // goes, then a close request.
      const bool menu = process.WaitForScreen("menu_mainMenu", "main_menu",
                                              static_cast<int>(menuWaitMs / 1000) + 1);
      const std::string stopped = !menu              ? "the main menu"
                                  : !process.Focus() ? "the focus"
                                                     : Follow(process, way.route);
      if (stop) *stop = stopped;
      trapped =
          !process.Ended() && !process.MessageBoxShown() && !WindowReacts(process, way.route);
      // A stop's message box is closed with its OK; the program then ends by itself.
      if (process.CloseMessageBox("stop_box", 0)) status = process.process().WaitForExit(30000);
      if (!status) status = process.process().WaitForExit(0);
      if (!status) {
        closed = process.RequestClose();
        // A request that lands in the menus' loading is taken when the loading is done.
        status = process.process().WaitForExit(30000 + static_cast<int>(menuWaitMs));
      }
    } else {
      status = process.process().WaitForExit(30000);
    }
    const std::string out = process.process().Stdout(), err = process.process().Stderr();
    if (printed) *printed = out;
    const std::string report = soak::SanitizerReport(err);
    if (!report.empty()) return "sanitizer report: " + report + "\n" + err;
    if (!status)
      return "no end within the time (a hang)\n" +
             out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    if (*status >= 128) return "ended by signal " + std::to_string(*status - 128) + "\n" + err;
    if (trapped)
      return "a window with no way out: nothing changed by itself, on Esc or on a click at a "
             "control\n" + out.substr(out.size() > 2000 ? out.size() - 2000 : 0) + err;
    if (closed && *status != 0)
      return "status " + std::to_string(*status) + " after a close request\n" + out + err;
    if (*status != 0) {
      // A layer list cut between its records is named by the checks of what it holds.
      const std::string name = fault.damage == Damage::kCutAtRecord ||
                                       fault.damage == Damage::kFirstLine ||
                                       fault.damage == Damage::kControlMoved
                                   ? fault.file
                                   : fs::path(fault.file).filename().string();
      if (out.find(name) == std::string::npos && err.find(name) == std::string::npos)
        return "stopped with status " + std::to_string(*status) +
               " without naming the file\n" + out + err;
    }
    return "";
  }

  // From the main menu along the route; false where a step's screen did not come.
  // From the main menu along the route; "" at its end, else the step that did not come.
  static std::string Follow(oztest::DemoTreeGame& game, Route route) {
    const std::string ended = "the program's end";
    switch (route) {
      case Route::kMainMenu:
        // The quit question: a popup of the menus' own, over the main menu.
        return game.ClickUntil("menu_mainMenu", "Exit", "menu_popup", true, "quit_question")
                   ? ""
                   : "the quit question";
      case Route::kLevelModePlay:
        if (!game.ClickUntil("menu_mainMenu", "LevelMode", "menu_levelMode", true, "level_mode"))
          return "the level-mode screen";
        // The preview is drawn on entry; Play then starts the level pair's map.
        if (!soak::Linger(game, 1000)) return ended;
        if (!game.ClickUntil("menu_levelMode", "Play", "menu_levelMode", false, "level_game"))
          return "Play on the level-mode screen";
        return soak::Linger(game, 5000) ? "" : ended;
      case Route::kChooseGame:
        if (!game.ClickUntil("menu_mainMenu", "ChooseGame", "menu_chooseGame", true, "choice"))
          return "the map choice";
        // Thumbnails come one per step: a few seconds for a page.
        if (!soak::Linger(game, 3000)) return ended;
        game.Click("menu_chooseGame", "world2");
        return soak::Linger(game, 3000) ? "" : ended;
      case Route::kRandomGame:
        if (!game.ClickUntil("menu_mainMenu", "RandomGame", "menu_mainMenu", false, "random"))
          return "the game screen";
        if (!soak::Linger(game, 1000)) return ended;
        // The launch, and a few seconds of play for the gameplay sounds; then the pause.
        game.ClickAt(tools::kMenuWidth / 2, 650);
        if (!soak::Linger(game, 6000)) return ended;
        for (int attempt = 0; attempt < 5; ++attempt) {
          soak::Key("Escape");
          if (game.WaitForScreen("menu_popupIngame", "pause", 10)) return "";
          if (game.Ended()) return ended;
        }
        return "the pause popup";
    }
    return "no route";
  }

  // The screens whose controls a run tries when it looks for a way out: where its route
  // ends, then the main menu it started from.
  static std::vector<std::string> ScreensOf(Route route) {
    switch (route) {
      case Route::kMainMenu: return {"menu_popup", "menu_mainMenu"};
      case Route::kLevelModePlay: return {"menu_levelMode", "menu_mainMenu"};
      case Route::kChooseGame: return {"menu_chooseGame", "menu_mainMenu"};
      case Route::kRandomGame: return {"menu_popupIngame", "menu_mainMenu"};
    }
    return {"menu_mainMenu"};
  }

  // Whether the player has a way on: the window changes by itself, on Esc, or on a click
  // at one of the route's controls; the program's end or a stop's message box count too.
  static bool WindowReacts(oztest::DemoTreeGame& game, Route route) {
    game.MoveAway();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const std::optional<oztest::Pixmap> before = game.Screenshot("way_out_before");
    // No picture of the window (it went, or a new mode brought another): nothing to compare.
    if (!before) return true;
    const auto changed = [&](const std::string& shot) {
      // A slow frame takes its time to show what the input did.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      if (game.Ended() || game.MessageBoxShown()) return true;
      const std::optional<oztest::Pixmap> after = game.Screenshot(shot);
      return !after || after->width != before->width || after->height != before->height ||
             oztest::DifferingPixels(*before, *after, 0, 0, before->width, before->height) > 20;
    };
    if (changed("way_out_still")) return true;
    soak::Key("Escape");
    if (changed("way_out_esc")) return true;
    for (const std::string& screen : ScreensOf(route))
      for (const tools::MenuControlCentre& c : tools::MenuControlCentres()) {
        if (c.screen != screen || c.hidden || c.kind == "label" || c.kind == "canvas") continue;
        game.ClickAt(c.x, c.y);
        if (changed("way_out_click")) return true;
      }
    return false;
  }

  oztest::TempDir dir;
  std::string tree;
  std::vector<std::string> files;
};

TEST_F(GameFaultData, DamagedDataFilesNeverCrashHangOrReport) {
  const char* runs = std::getenv("OZ_FAULT_RUNS");
  // For a long run the undamaged tree first, along every route: it times the way to the
  // main menu, which bounds the wait for it later, and shows that each route is reached.
  // The short sample waits at most 90 s (the undamaged start is the soak's).
  int64_t cleanMs = 0, menuWaitMs = 90000;
  if (runs) {
    for (Route route : {Route::kMainMenu, Route::kLevelModePlay, Route::kChooseGame,
                        Route::kRandomGame}) {
      const auto begin = std::chrono::steady_clock::now();
      std::string stop = "the window";
      ASSERT_EQ(Run({"", Damage::kCutToNothing}, 120000, {route}, &stop), "") << Name(route);
      ASSERT_EQ(stop, "") << "the undamaged game stops on " << Name(route);
      if (route == Route::kMainMenu)
        cleanMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - begin).count();
    }
    menuWaitMs = std::max<int64_t>(2 * cleanMs, 20000);
  }

  // mustReach: the damage leaves the game able to go all the way (the sample only).
  struct Planned {
    Fault fault;
    bool mustReach = false;
  };
  std::vector<Planned> faults;
  // OZ_FAULT_FILES=regex: only the files it matches are damaged.
  if (const char* pattern = std::getenv("OZ_FAULT_FILES"); runs && pattern && *pattern) {
    const std::regex only(pattern);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const std::string& f) { return !std::regex_search(f, only); }),
                files.end());
    ASSERT_FALSE(files.empty()) << "no file matches " << pattern;
  }
  // A menu layer list cut at each of its record boundaries, or at `most` spread through it.
  const auto addRecordCuts = [&](const std::string& f, int most) {
    if (!IsMenuLayerList(f)) return;
    for (int k : RecordCuts(LineCount(soak::FileBytes(tree + "/" + f)), most))
      faults.push_back({{f, Damage::kCutAtRecord, {}, k}});
  };
  // A menu layer list's first line made into each that places no screen, and each control
  // the player needs in its folder moved off the screen.
  const auto addLayout = [&](const std::string& f) {
    if (!IsMenuLayerList(f)) return;
    for (const char* line : kBadFirstLines)
      faults.push_back({{f, Damage::kFirstLine, {}, 0, line}});
    const std::string folder = f.substr(0, f.size() - std::string("/layers_QV.txt").size());
    for (const NeededControl& n : SuperProject_PC::neededControls()) {
      if (folder != n.folder) continue;
      std::string name = n.control;
      if (const size_t slash = name.find('/'); slash != std::string::npos) name.erase(0, slash + 1);
      for (int i = n.count > 0 ? 1 : 0; i <= n.count; ++i)
        faults.push_back(
            {{f, Damage::kControlMoved, {}, 0, i > 0 ? name + std::to_string(i) : name}});
    }
  };
  if (!runs) {
    // A short sample: a screen's and a popup's layer lists, a map and a world's scene
    // played, the menu music, a gameplay sound in play; between records, the main menu cut
    // after its labels (it stops) and the pause after the first line of its last button (it
    // plays on: the button has its face).
    faults = {{{"Data/data_menu/menu_mainMenu/layers_QV.txt", Damage::kCutToHalf}},
              {{"Data/data_menu/menu_popup/layers_QV.txt", Damage::kCutToNothing}},
              {{"Data/maps_pc/0003.map", Damage::kFlipMiddle}, true},
              {{"Data/data_pc/W1_elements.3DN", Damage::kCutToHalf}, true},
              {{"Data/music/menu.xm", Damage::kCutToHalf}},
              {{"Data/sounds/collision.ogg", Damage::kFlipMiddle}, true},
              {{"Data/data_menu/menu_mainMenu/layers_QV.txt", Damage::kCutAtRecord, {}, 12}},
              {{"Data/data_menu/menu_popupIngame/layers_QV.txt", Damage::kCutAtRecord, {}, 37},
               true}};
  } else if (std::string(runs) == "all") {
    for (const std::string& f : files)
      for (Damage d : kDamages) faults.push_back({{f, d}});
    for (const std::string& f : files) addRecordCuts(f, 0);
    for (const std::string& f : files) addLayout(f);
  } else if (std::string(runs) == "layout") {
    for (const std::string& f : files) addLayout(f);
    ASSERT_FALSE(faults.empty()) << "no menu layer list to damage";
  } else if (std::string(runs) == "records") {
    const char* most = std::getenv("OZ_FAULT_RECORDS");
    for (const std::string& f : files) addRecordCuts(f, most ? std::atoi(most) : 0);
    ASSERT_FALSE(faults.empty()) << "no menu layer list to cut";
  } else {
    const char* seedText = std::getenv("OZ_FAULT_SEED");
    const uint32_t seed = seedText ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10))
                                   : std::random_device()();
    std::printf("fault seed %u\n", seed);
    std::mt19937 random(seed);
    // The 1001 maps are one reader: twenty of them stand beside the other files.
    std::vector<std::string> maps, pool;
    for (const std::string& f : files)
      (f.rfind("Data/maps_pc/", 0) == 0 ? maps : pool).push_back(f);
    std::shuffle(maps.begin(), maps.end(), random);
    pool.insert(pool.end(), maps.begin(), maps.begin() + std::min<size_t>(20, maps.size()));
    const int count = std::atoi(runs);
    for (int i = 0; i < count; ++i) {
      const std::string& f = pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)];
      // A menu layer list has a seventh way: cut at one of its record boundaries.
      const int ways = IsMenuLayerList(f) ? 7 : 6;
      const int way = std::uniform_int_distribution<int>(0, ways - 1)(random);
      if (way < 6) {
        faults.push_back({{f, kDamages[way]}});
        continue;
      }
      const int lines = LineCount(soak::FileBytes(tree + "/" + f));
      faults.push_back({{f, Damage::kCutAtRecord, {},
                         std::uniform_int_distribution<int>(1, std::max(1, lines - 1))(random)}});
    }
  }
  // OZ_FAULT_LANE=i/n: this lane takes runs i, i + n, i + 2n... of the list (scripts/fault-data
  // --jobs), the same list in every lane.
  size_t lane = 0, lanes = 1;
  if (const char* text = std::getenv("OZ_FAULT_LANE")) {
    unsigned a = 0, b = 0;
    if (std::sscanf(text, "%u/%u", &a, &b) == 2 && b > 0 && a < b) lane = a, lanes = b;
  }
  // OZ_FAULT_FROM=k: the runs before k are left out, so a long run stopped part way goes on
  // where it stopped (the list is the same for the same setting and tree); OZ_FAULT_TO=l:
  // the runs from l on are left out.
  size_t from = 0, to = faults.size();
  if (const char* text = std::getenv("OZ_FAULT_FROM")) from = std::strtoul(text, nullptr, 10);
  if (const char* text = std::getenv("OZ_FAULT_TO"); text && *text)
    to = std::min<size_t>(to, std::strtoul(text, nullptr, 10));
  size_t first = lane;
  if (from > lane) first = lane + (from - lane + lanes - 1) / lanes * lanes;
  int found = 0, done = 0, reachedCount = 0;
  for (size_t i = first; i < to; i += lanes) {
    const Planned& planned = faults[i];
    const Fault& fault = planned.fault;
    const Way way = WayFor(fault.file);
    const auto start = std::chrono::steady_clock::now();
    std::string stop = "the window";
    std::string problem = Run(fault, menuWaitMs, way, &stop);
    const bool reached = stop.empty();
    if (problem.empty() && planned.mustReach && !reached)
      problem = "the game stopped short of " + stop + " on " + Name(way.route);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count();
    ++done;
    reachedCount += reached ? 1 : 0;
    std::printf("%zu %s, %s, %s%s%s%s: %s (%lld ms)\n", i, fault.file.c_str(),
                Describe(fault).c_str(), Name(way.route), reached ? "" : " (not all the way: ",
                stop.c_str(), reached ? "" : ")",
                problem.empty() ? "ok" : problem.substr(0, problem.find('\n')).c_str(), ms);
    std::fflush(stdout);
    if (!problem.empty()) {
      ++found;
      ADD_FAILURE() << fault.file << ", " << Describe(fault) << ": " << problem;
    }
  }
  std::printf("%d damaged runs (%d all the way along their routes), %d faults, %zu data files",
              done, reachedCount, found, files.size());
  if (cleanMs) std::printf(", %lld ms to the main menu undamaged", static_cast<long long>(cleanMs));
  std::printf("\n");
}

// What stands at a damaged file's name in place of the tree's file.
enum class Stand { kBytes, kNothing, kFifo, kLinkToZero, kFolder };

// Data that would leave the player a screen with no way on, or an empty map to win at
// once, stops the program at its start with status 1 and a message that names the file
// (and the control): a menu layer list whose first line places no screen, the main menu's
// Exit moved off the screen, a map that is not there, cannot be read or is cut short. The
// save is left as it was.
// A suite of its own: the lanes of scripts/fault-data each run every GameFaultData test.
class GameDataStop : public GameFaultData {};

TEST_F(GameDataStop, DataThatWouldLeaveNoWayOnOrAFreeWinStopsTheStartNamingTheFile) {
  const std::string mainMenu = "Data/data_menu/menu_mainMenu/layers_QV.txt";
  const std::string question = "Data/data_menu/menu_popup/layers_QV.txt";
  const std::string map = "Data/maps_pc/0001.map";
  using Edit = std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)>;
  const auto firstLine = [](const std::string& line) -> Edit {
    return [line](const std::vector<uint8_t>& b) { return WithFirstLine(b, line); };
  };
  struct Case {
    std::string file;
    Stand stand;
    Edit edit;            // kBytes: the tree's bytes made into the damaged file's
    std::string message;  // the stop's text after the file's name
  };
  std::vector<Case> cases;
  for (const std::string& file : {mainMenu, question}) {
    const std::string kind = file == mainMenu ? "screen" : "popup";
    const std::pair<const char*, const char*> headers[] = {
        {"9024 768 1", "9024x768"},          {"-1024 -768 1", "-1024x-768"},
        {"999999999999 768 1", "65536x768"}, {"0 0 1", "0x0"},
        {"abc def", "0x0"}};
    for (const auto& [header, size] : headers)
      cases.push_back({file, Stand::kBytes, firstLine(header),
                       "the " + kind + " is damaged: its first line gives the design size " +
                           size});
  }
  cases.push_back({mainMenu, Stand::kBytes,
                   [](const std::vector<uint8_t>& b) { return WithControlMoved(b, "Exit", 5000); },
                   "the screen's button \"Exit\" cannot be used as the player needs (it lies off "
                   "the screen at 1024x768"});
  cases.push_back({map, Stand::kNothing, {}, "the map cannot be loaded: it is missing."});
  cases.push_back({map, Stand::kFifo, {},
                   "the map cannot be loaded: it is there but cannot be read (a FIFO, not a "
                   "file)."});
  cases.push_back({map, Stand::kLinkToZero, {},
                   "the map cannot be loaded: it is there but cannot be read (not a regular "
                   "file)."});
  cases.push_back({map, Stand::kFolder, {},
                   "the map cannot be loaded: it is there but cannot be read (a folder, not a "
                   "file)."});
  cases.push_back({map, Stand::kBytes,
                   [](const std::vector<uint8_t>& b) {
                     return std::vector<uint8_t>(b.begin(), b.end() - 1);
                   },
                   "the map cannot be loaded: it is cut short"});
  cases.push_back({map, Stand::kBytes, [](const std::vector<uint8_t>&) {
                     return std::vector<uint8_t>();
                   },
                   "the map cannot be loaded: it is empty."});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + ": " + c.message);
    oztest::DemoTreeGame process(soak::ShotPrefix("game_fault_data_stop"));
    const std::string game = process.folder();
    ASSERT_TRUE(soak::LinkTree(tree, game));
    // A level-mode run at 1-1, whose map is the one damaged.
    tools::SaveImageContent save;
    save.profiles[0].name = u"Ada";
    save.profiles[0].levelWorld = save.profiles[0].previewWorld = 1;
    save.profiles[0].levelMap = save.profiles[0].previewMap = 1;
    save.profiles[0].levelLives = 3;
    ASSERT_TRUE(oztest::WritePlayer(game, save));
    const std::vector<uint8_t> saved = soak::FileBytes(game + "/Oz3_Backup_Save.dat");
    const std::string at = game + "/" + c.file;
    const std::vector<uint8_t> bytes = soak::FileBytes(tree + "/" + c.file);
    fs::remove(at);
    switch (c.stand) {
      case Stand::kBytes: {
        const std::vector<uint8_t> damaged = c.edit(bytes);
        ASSERT_NE(damaged, bytes);
        std::ofstream(at, std::ios::binary)
            .write(reinterpret_cast<const char*>(damaged.data()),
                   static_cast<std::streamsize>(damaged.size()));
        break;
      }
      case Stand::kNothing: break;
      case Stand::kFifo: ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); break;
      case Stand::kLinkToZero: fs::create_symlink("/dev/zero", at); break;
      case Stand::kFolder: fs::create_directories(at); break;
    }
    const std::string output = dir.file("stop_output");
    fs::create_directories(output);
    ASSERT_TRUE(process.StartWithOutput(output)) << process.process().Stderr();
    const bool boxed = process.CloseMessageBox("stop_box", 240);
    const std::optional<int> status = process.process().WaitForExit(30000);
    const std::string err = process.process().Stderr();
    EXPECT_TRUE(boxed) << process.process().Stdout().substr(0, 2000) << err;
    EXPECT_EQ(status, std::optional<int>(1)) << err;
    EXPECT_NE(err.find("Game: " + c.file + ": " + c.message), std::string::npos) << err;
    EXPECT_EQ(soak::SanitizerReport(err), "");
    EXPECT_EQ(soak::FileBytes(game + "/Oz3_Backup_Save.dat"), saved);
  }
}

// A crafted scene in place of the sun: a quarter of a megabyte whose 20 000 meshes all draw
// one vertex buffer, some 9 GB to load. The load refuses it naming the file, and the game
// plays on without the sun.
TEST_F(GameFaultData, ACraftedSceneTooCostlyToLoadIsRefusedAndTheGamePlaysOn) {
  Fault fault{"Data/sun.3dn", Damage::kCutToNothing,
              tools::WriteSharedRecordsScene({.meshes = 20000, .vertices = 16000})};
  ASSERT_LT(fault.replacement.size(), 300u * 1024);
  std::string stop = "the window", printed;
  EXPECT_EQ(Run(fault, 90000, WayFor(fault.file), &stop, &printed), "");
  EXPECT_EQ(stop, "") << "the game stopped short of " << stop;
  EXPECT_NE(printed.find("Load(Data/sun.3dn): the scene would build more than"), std::string::npos)
      << printed.substr(0, 4000);
}

}  // namespace
