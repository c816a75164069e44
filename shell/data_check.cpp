#include "shell/data_check.h"

#include <filesystem>
#include <system_error>

#include "engine/core/file.h"
#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"
#include "gui/text_style.h"

namespace {

constexpr const char* kUnreadable = "cannot be loaded: it is missing, empty or damaged.";

// A style without a "font" or "data" value holds the settings folder alone.
bool NamesAFile(const std::string& path) { return !path.empty() && path.back() != '/'; }

}  // namespace

std::string layerListOf(const std::string& folder) { return folder + "/layers_QV.txt"; }

void stopOnDamagedFile(const std::string& file, const std::string& what) {
  Oz3::StopWithMessage(file + ": " + what);
}

void requireDataFolder() {
  std::error_code ec;
  if (std::filesystem::is_directory("Data", ec)) return;
  const std::string here = std::filesystem::current_path(ec).string();
  Oz3::StopWithMessage("no \"Data/\" folder in " + (here.empty() ? "the working folder" : here) +
                       ": the game reads its data from \"Data/\" in the folder it is started in.");
}

void requireLoadedScreens(const GuiManager& gui) {
  for (const GuiScreen* screen : gui.Screens())
    if (screen->controls.empty())
      stopOnDamagedFile(layerListOf(screen->folderPath), std::string("the screen ") + kUnreadable);
}

void requirePopupFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    LayersFile file;
    file.Load(folder);
    if (file.layers.empty())
      stopOnDamagedFile(layerListOf(folder), std::string("the popup ") + kUnreadable);
  }
}

void requireGlobalFonts(const GuiManager& gui) {
  for (TextStyle* style : gui.globalStyles) {
    if (!NamesAFile(style->fontImageFile) && !NamesAFile(style->glyphTableFile)) continue;
    for (const std::string* file : {&style->fontImageFile, &style->glyphTableFile})
      if (!Oz3::FileExists(*file)) stopOnDamagedFile(*file, "the font file is missing.");
    if (style->font && style->font->IsReady() && style->font->GetGlyphCount() > 0) continue;
    // The font failed with both files there: its picture, or else its glyph table.
    Oz3::Bitmap picture;
    const bool pictureLoads = picture.Load(style->fontImageFile) && picture.IsReady();
    stopOnDamagedFile(pictureLoads ? style->glyphTableFile : style->fontImageFile,
                      std::string("the font ") + kUnreadable);
  }
}
