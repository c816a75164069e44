#include "tools/demo_tree.h"

#include <filesystem>

#include "tools/byte_writer.h"
#include "tools/font_writer.h"
#include "tools/gameplay_sound_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/map_writer.h"
#include "tools/menu_tree_writer.h"
#include "tools/sound_writer.h"
#include "tools/world_scene_writer.h"
#include "tools/xm_writer.h"

namespace tools {

bool WriteDemoTree(const std::string& root) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return false;
  const std::string base = root + "/";
  bool ok = true;
  // The global font: the lower-case "data" folder, apart from the capitalised "Data" tree.
  ok = WriteFont(base + "data/font.png", base + "data/font.data", FontForm::kText) && ok;
  ok = WriteDemoMusic(root) && ok;
  ok = WriteInterfaceSounds(root) && ok;
  ok = WriteGameplaySounds(root) && ok;
  for (const char* code : kLanguageCodes) ok = WriteGameLanguage(root, code) && ok;
  // The language the game starts in; edit the code to switch.
  ok = WriteTextFile(base + "Data/localization/emu_lang.txt", "en\n") && ok;
  ok = BrixelData::writeAllMaps(base + "Data/maps_pc") && ok;
  ok = BrixelData::writeWorldTexts(base + "Data") && ok;
  ok = WriteWorldScenes(base + "Data") && ok;
  ok = WriteMenuTree(root) && ok;
  return ok;
}

}  // namespace tools
