/*
 * Writes the demo tree's menus to disk and lists their colours, names and controls from the same
 * descriptions. MenuScreenNames sets the order: MenuControlCentres and WriteMenuTree both walk it
 * and call Build for each name, so the listed controls and the written folders cover the same
 * screens. WriteMenuTree writes the settings first, then the screens, and carries one success flag
 * through all the writes.
 */
#include "tools/menu_tree_writer.h"

#include <filesystem>

#include "tools/font_writer.h"
#include "tools/menu_builder.h"

namespace tools {
namespace {

// The styles of the settings folder; fonts are relative to "Data/data_menu".
const StyleSpec kStyles[] = {
    {"normal", "fonts/menu.png", "fonts/menu.data", 0xFFF0F0F0, 0, 0, 1, 1},
    {"title", "fonts/title.png", "fonts/title.data", 0xFFFFD060, 0, 0, 1, 1},
    {"small", "fonts/small.png", "fonts/small.data", 0xFFC8D0D8, 0, 0, 1, 1},
    // The game screen's bonus notice.
    {"notice", "fonts/notice.png", "fonts/notice.data", 0xFFFFE890, 0, 0, 1, 1},
};
// Matched to kStyles by position: kStyles[1], "title", gets 40 pixels. A style added above needs
// its size at the same place here, because WriteMenuSettings reads both arrays with one index.
const int kStylePixels[] = {22, 40, 16, 26};

// The interface click, relative to the settings folder's parent as the settings name it.
constexpr const char* kPressSound = "../sounds/click2.ogg";

}  // namespace

using menus::Build;
using menus::Entries;
using menus::Menu;
using menus::ScreenEntry;

const std::vector<MenuScreenColour>& MenuScreenColours() {
  // Filled once, on the first call; later calls return the same vector, so the reference stays
  // good until the program ends.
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
  // The font paths in kStyles all start with "fonts/", so the folder is made before the loop. This
  // overload reports a filesystem error without throwing.
  std::error_code error;
  std::filesystem::create_directories(dataMenu + "/fonts", error);
  for (size_t i = 0; i < std::size(kStyles); ++i) {
    FontSpec spec;
    spec.pixelSize = kStylePixels[i];
    // The call stands left of && so that it runs even when ok is already false: one failure leaves
    // the result false but the remaining fonts are still written. WriteMenuTree treats its screens
    // the same way.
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
