// One input as the language file, as a control-text file and as a credits file, read by the
// shell's loaders into a screen with the controls they name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_support.h"
#include "gui/gui_manager.h"
#include "gui/text_table.h"
#include "shell/language.h"
#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"

namespace {

GuiManager& Screens() {
  // Built once and kept: every input fills the same controls.
  static GuiManager* gui = [] {
    tools::ScreenWriter credits(640, 480);
    for (const char* label : {"title", "text", "thanks"})
      credits.BeginGroup(std::string("<label name=") + label + ">")
          .Layer(tools::MarkLayer("<label>", 20, 10, 260, 30))
          .EndGroup();
    const std::string folder = fuzz::ScratchDir() + "/screens/menu_credits";
    credits.Write(folder);
    std::filesystem::create_directories(fuzz::ScratchDir() + "/Data/localization");
    auto* manager = new GuiManager;
    manager->LoadScreens(folder, true);
    return manager;
  }();
  return *gui;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuiManager& gui = Screens();
  {
    fuzz::InScratchDir scratch;
    fuzz::WriteScratchFile("Data/localization/emu_lang.txt", data, size);
    (void)chooseLanguageFolder();
  }
  const std::string path = fuzz::WriteScratchFile("texts.txt", data, size);
  loadControlTexts(gui, path);
  loadCreditsFile(gui, path);
  (void)parseInt(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
