#include "shell/data_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/file.h"
#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"
#include "gui/sub_button.h"
#include "gui/sub_list.h"
#include "gui/text_box.h"
#include "gui/text_style.h"

namespace {

constexpr const char* kUnreadable = "cannot be loaded: it is missing, empty or damaged.";

// A style without a "font" or "data" value holds the settings folder alone.
bool NamesAFile(const std::string& path) { return !path.empty() && path.back() != '/'; }

const char* UseWord(ControlUse use) {
  switch (use) {
    case ControlUse::kPress:
    case ControlUse::kFollow: return "button";
    case ControlUse::kTypeIn: return "text box";
    case ControlUse::kChoose: return "list";
  }
  return "control";
}

// What keeps the player from using the control as needed; empty when nothing does.
std::string Unusable(const Super_Control& control, const NeededControl& need) {
  if (control.hidden != 0) return "it is hidden";
  const Super_Control::Sub_Controll* implementation = control.implementation;
  switch (need.use) {
    case ControlUse::kPress:
    case ControlUse::kFollow: {
      const auto* button = dynamic_cast<const Sub_Button*>(implementation);
      if (!button) return "it is not a button";
      // A click is tested against the area when there is one, else against the face.
      const ButtonSkin& skin = button->skin;
      const int face = skin.hasImage[ButtonSkin::kArea] ? ButtonSkin::kArea : ButtonSkin::kNormal;
      const SpriteRef& image = skin.images[face];
      if (!skin.hasImage[face] || image.width < 1 || image.height < 1)
        return "it has nothing to click";
      if (need.use == ControlUse::kFollow &&
          (button->kind != Sub_Button::kButton || button->link.empty()))
        return "it leads nowhere";
      return "";
    }
    case ControlUse::kTypeIn:
      return dynamic_cast<const Sub_TextBox*>(implementation) ? "" : "it is not a text box";
    case ControlUse::kChoose: {
      const auto* list = dynamic_cast<const Sub_List*>(implementation);
      if (!list) return "it is not a list";
      const std::string collection = need.collection ? need.collection : "";
      for (const ListCollection& c : list->collections)
        if (c.name == collection && !c.items.empty()) return "";
      return "it has nothing to choose from";
    }
  }
  return "";
}

// The control's name in its screen: the path's screen part taken off.
std::string NameInScreen(const GuiScreen& screen, const std::string& control) {
  const std::string prefix = screen.shortName + "/";
  return control.compare(0, prefix.size(), prefix) == 0 ? control.substr(prefix.size()) : control;
}

}  // namespace

std::string layerListOf(const std::string& folder) { return folder + "/layers_QV.txt"; }

void stopOnDamagedFile(const std::string& file, const std::string& what) {
  // A folder removed under the running game reads as nothing at all: no file is at fault.
  struct stat here;
  if (::stat(".", &here) == 0 && here.st_nlink == 0)
    Oz3::StopWithMessage(file + ": cannot be read: the game's folder was removed while it ran.");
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

std::string lackingControl(const GuiScreen& screen, const std::vector<NeededControl>& needed,
                           const std::string& kind) {
  for (const NeededControl& need : needed) {
    if (screen.folderPath != need.folder) continue;
    const std::string base = NameInScreen(screen, need.control);
    for (int n = need.count > 0 ? 1 : 0; n <= need.count; ++n) {
      const std::string name = n > 0 ? base + std::to_string(n) : base;
      const std::string what = std::string(UseWord(need.use)) + " \"" + name + "\"";
      const Super_Control* control = screen.FindControl(name);
      if (!control)
        return "the " + kind + " lacks the " + what + " that the player needs: the file is damaged.";
      const std::string why = Unusable(*control, need);
      if (!why.empty())
        return "the " + kind + "'s " + what + " cannot be used as the player needs (" + why +
               "): the file is damaged.";
    }
  }
  return "";
}

void requireNeededControls(const GuiManager& gui, const std::vector<NeededControl>& needed) {
  std::vector<std::string> folders;
  for (const NeededControl& need : needed)
    if (std::find(folders.begin(), folders.end(), need.folder) == folders.end())
      folders.emplace_back(need.folder);
  for (const std::string& folder : folders) {
    const GuiScreen* loaded = nullptr;
    for (const GuiScreen* screen : gui.Screens())
      if (screen->folderPath == folder) loaded = screen;
    // Built without a manager, the screen touches nothing of the running one: no settings,
    // no loading screens, no resources.
    GuiScreen built;
    if (!loaded) built.Load(folder);
    const bool popup = std::find(gui.popupFolders.begin(), gui.popupFolders.end(), folder) !=
                       gui.popupFolders.end();
    const std::string lacking = lackingControl(loaded ? *loaded : built, needed,
                                               popup ? "popup" : "screen");
    if (!lacking.empty()) stopOnDamagedFile(layerListOf(folder), lacking);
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
