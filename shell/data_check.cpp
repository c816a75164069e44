#include "shell/data_check.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/file.h"
#include "engine/render/bitmap.h"
#include "engine/render/font.h"
#include "engine/window/window.h"
#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"
#include "gui/sprite_ref.h"
#include "gui/sub_button.h"
#include "gui/sub_list.h"
#include "gui/text_box.h"
#include "gui/text_style.h"

namespace {

// The window sizes the game runs at: a control must be on the screen at each.
constexpr struct {
  int width, height;
} kWindowSizes[] = {{1024, 768}, {1280, 720}};

// Far beyond any screen a layer list is drawn for, and short of where numbers are held.
constexpr int kDesignSizeLimit = 8192;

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

// What a snap adds to a layer's position on a screen of `size` for a design of `design`.
int64_t SnapShift(int snap, int size, int design) {
  if (snap == 1 || snap == 5) return int64_t{size} - design;
  if (snap == 2 || snap == 4) return int64_t{size / 2} - design / 2;
  return 0;
}

// Where the hit area of a control placed for `frame` stands on a window of each size the
// game runs at; empty when it lies wholly on every one.
std::string OffTheScreen(const Super_Control& control, const SpriteRef& area,
                         const SnapFrame& frame) {
  for (const auto& size : kWindowSizes) {
    const int64_t x = area.x - SnapShift(control.snapX, frame.screenWidth, frame.designWidth) +
                      SnapShift(control.snapX, size.width, frame.designWidth);
    const int64_t y = area.y - SnapShift(control.snapY, frame.screenHeight, frame.designHeight) +
                      SnapShift(control.snapY, size.height, frame.designHeight);
    if (x >= 0 && y >= 0 && x + area.width <= size.width && y + area.height <= size.height)
      continue;
    return "it lies off the screen at " + std::to_string(size.width) + "x" +
           std::to_string(size.height) + ": its area of " + std::to_string(area.width) + "x" +
           std::to_string(area.height) + " at " + std::to_string(x) + ", " + std::to_string(y);
  }
  return "";
}

// The same for an area that may be left without a size (the control then goes by others).
std::string OnTheScreenWhenSized(const Super_Control& control, const SpriteRef& area,
                                 const SnapFrame& frame) {
  return area.width < 1 || area.height < 1 ? "" : OffTheScreen(control, area, frame);
}

// What keeps the player from using the control as needed; empty when nothing does.
std::string Unusable(const Super_Control& control, const NeededControl& need,
                     const SnapFrame& frame) {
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
      if (const std::string off = OffTheScreen(control, image, frame); !off.empty()) return off;
      if (need.use == ControlUse::kFollow &&
          (button->kind != Sub_Button::kButton || button->link.empty()))
        return "it leads nowhere";
      return "";
    }
    case ControlUse::kTypeIn: {
      const auto* box = dynamic_cast<const Sub_TextBox*>(implementation);
      if (!box) return "it is not a text box";
      return OnTheScreenWhenSized(control, box->area, frame);
    }
    case ControlUse::kChoose: {
      const auto* list = dynamic_cast<const Sub_List*>(implementation);
      if (!list) return "it is not a list";
      if (const std::string off = OnTheScreenWhenSized(control, list->area, frame); !off.empty())
        return off;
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

std::string fileFault(const std::string& file) {
  struct stat named;
  if (::stat(file.c_str(), &named) != 0) {
    const int error = errno;
    struct stat link;
    if (error == ENOENT && ::lstat(file.c_str(), &link) == 0)
      return "is there but cannot be read (a link to nothing)";
    if (error == ENOENT || error == ENOTDIR) return "is missing";
    return std::string("is there but cannot be read (") + std::strerror(error) + ")";
  }
  if (S_ISDIR(named.st_mode)) return "is there but cannot be read (a folder, not a file)";
  if (S_ISFIFO(named.st_mode)) return "is there but cannot be read (a FIFO, not a file)";
  if (!S_ISREG(named.st_mode)) return "is there but cannot be read (not a regular file)";
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::string("is there but cannot be read (") + std::strerror(errno) + ")";
  char byte;
  const ssize_t got = ::read(fd, &byte, 1);
  const int error = errno;
  ::close(fd);
  if (got < 0) return std::string("is there but cannot be read (") + std::strerror(error) + ")";
  return "";
}

void stopOnUnloadedFile(const std::string& file, const std::string& kind,
                        const std::string& what) {
  const std::string fault = fileFault(file);
  const std::string why = !fault.empty() ? "it " + fault
                          : what.empty()  ? "it is empty or damaged"
                                          : what;
  stopOnDamagedFile(file, "the " + kind + " cannot be loaded: " + why + ".");
}

std::string badDesignSize(int width, int height) {
  const auto usable = [](int n) { return n >= 1 && n <= kDesignSizeLimit; };
  if (usable(width) && usable(height)) return "";
  return "its first line gives the design size " + std::to_string(width) + "x" +
         std::to_string(height) + ", where each must lie between 1 and " +
         std::to_string(kDesignSizeLimit);
}

void requireLoadedScreens(const GuiManager& gui) {
  for (const GuiScreen* screen : gui.Screens()) {
    const std::string file = layerListOf(screen->folderPath);
    if (screen->controls.empty()) stopOnUnloadedFile(file, "screen");
    const std::string size = badDesignSize(screen->designWidth, screen->designHeight);
    if (!size.empty()) stopOnDamagedFile(file, "the screen is damaged: " + size + ".");
  }
}

void requirePopupFolders(const std::vector<std::string>& folders) {
  for (const std::string& folder : folders) {
    LayersFile file;
    file.Load(folder);
    if (file.layers.empty()) stopOnUnloadedFile(layerListOf(folder), "popup");
    const std::string size = badDesignSize(file.designWidth, file.designHeight);
    if (!size.empty())
      stopOnDamagedFile(layerListOf(folder), "the popup is damaged: " + size + ".");
  }
}

std::string lackingControl(const GuiScreen& screen, const std::vector<NeededControl>& needed,
                           const std::string& kind) {
  for (const NeededControl& need : needed) {
    if (screen.folderPath != need.folder) continue;
    // Every control is placed by the design size: none lies where the layers put it.
    const std::string size = badDesignSize(screen.designWidth, screen.designHeight);
    if (!size.empty()) return "the " + kind + " is damaged: " + size + ".";
    const std::string base = NameInScreen(screen, need.control);
    for (int n = need.count > 0 ? 1 : 0; n <= need.count; ++n) {
      const std::string name = n > 0 ? base + std::to_string(n) : base;
      const std::string what = std::string(UseWord(need.use)) + " \"" + name + "\"";
      const Super_Control* control = screen.FindControl(name);
      if (!control)
        return "the " + kind + " lacks the " + what + " that the player needs: the file is damaged.";
      const std::string why = Unusable(*control, need, screen.Frame());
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
      if (!Oz3::FileExists(*file)) {
        const std::string fault = fileFault(*file);
        stopOnDamagedFile(*file, "the font file " + (fault.empty() ? "is missing" : fault) + ".");
      }
    if (style->font && style->font->IsReady() && style->font->GetGlyphCount() > 0) continue;
    // The font failed with both files there: its picture, or else its glyph table.
    Oz3::Bitmap picture;
    const bool pictureLoads = picture.Load(style->fontImageFile) && picture.IsReady();
    stopOnUnloadedFile(pictureLoads ? style->glyphTableFile : style->fontImageFile, "font");
  }
}
