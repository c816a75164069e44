// A small loading screen for the loading bar's tests and benchmark: a flat background, a
// continuous progress bar "progress" of 40-pixel cells across 440 pixels, short black
// fades; and a settings folder with the global fade times.
#pragma once

#include <string>

#include "tools/screen_writer.h"
#include "tools/screen_writer_controls.h"
#include "tools/byte_writer.h"

namespace shelltest {

struct LoadingScreenLayout {
  static constexpr int kWidth = 640, kHeight = 480;
  static constexpr int kBarX = 100, kBarY = 400, kBarWidth = 440, kBarHeight = 20, kCell = 40;
  static constexpr uint32_t kBackground = 0x305070FF;
  static constexpr uint32_t kBar = 0xF0C020FF;
};

// Writes root + "/menu_loading" (short name "menu_loading"); the fades take fadeSeconds.
inline bool WriteLoadingScreen(const std::string& root, float fadeSeconds = 0.15f) {
  using L = LoadingScreenLayout;
  tools::ScreenWriter w(L::kWidth, L::kHeight);
  const std::string time = std::to_string(fadeSeconds);
  w.BeginGroup("<screen fadein_time=" + time + " fadeout_time=" + time + " fadein=black fadeout=black>")
      .Layer(tools::MarkLayer("<marker>", 0, 0, 4, 4))
      .EndGroup();
  w.BeginGroup("<background name=back>")
      .Layer(tools::FlatLayer("<res=640x480>", 0, 0, L::kWidth, L::kHeight, L::kBackground))
      .Layer(tools::FlatLayer("<res=other>", 0, 0, L::kWidth, L::kHeight, L::kBackground))
      .EndGroup();
  // The file's own value is replaced by 0 when loading begins.
  w.BeginGroup("<progressbar name=progress val=0.5>")
      .Layer(tools::MarkLayer("<area>", L::kBarX, L::kBarY, L::kBarWidth, L::kBarHeight))
      .Layer(tools::FlatLayer("<object>", L::kBarX, L::kBarY, L::kCell, L::kBarHeight, L::kBar))
      .Layer(tools::MarkLayer("<next>", L::kBarX + L::kCell, L::kBarY, L::kCell, L::kBarHeight))
      .EndGroup();
  return w.Write(root + "/menu_loading");
}

// A settings folder: global black fades of the given time.
inline bool WriteLoadingSettings(const std::string& folder, float fadeSeconds = 0.15f) {
  tools::ScreenWriter w(LoadingScreenLayout::kWidth, LoadingScreenLayout::kHeight);
  const std::string time = std::to_string(fadeSeconds);
  w.BeginGroup("<global fadein_time=" + time + " fadeout_time=" + time + " fadein=black fadeout=black>")
      .Layer(tools::MarkLayer("<marker>", 0, 0, 4, 4))
      .EndGroup();
  return w.Write(folder);
}

}  // namespace shelltest
