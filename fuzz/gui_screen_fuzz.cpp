// A menu screen built from the bytes as its "layers_QV.txt": grouping, tabs and pages, the
// screen tag, then updates with the button held, every tab page switched to, and the
// resources loaded and given back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gui/gui_manager.h"
#include "gui/gui_screen.h"
#include "gui/layers_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> bytes(data, data + size);
  LayersFile file;
  file.ParseLayers(bytes.data(), bytes.size());
  GuiManager gui;
  GuiScreen screen;
  screen.manager = &gui;
  screen.parentFolder = "fuzz-none/";
  screen.Build("fuzz-none/menu", file);
  screen.LoadResources();
  screen.state = screen.nextState = GuiScreen::kShown;
  gui.buttonState = 1;
  for (int i = 0; i < 3; ++i) screen.Update(1.0f / 60);
  for (const TabGroup& group : screen.tabGroups)
    for (const TabPage& page : group.pages) screen.SwitchTab(group.name, page.name);
  for (const auto& entry : screen.controlIndex) (void)screen.FindControl(entry.first);
  screen.StartFadeOut();
  screen.Update(0.5f);
  screen.Draw();
  screen.UnloadResources();
  return 0;
}
