// The program's start seen frame by frame, as a player sees it: Game on the demo tree logs
// every frame it presents (OZ_LOG_FRAMES), at both screen sizes, on a first start and on a
// start with a save. Each frame is told apart by comparing it, whole, with a still frame of
// each screen darkened by the frame's share of light. Once the loading screen has shown,
// no logo comes back: the loading bar fades out to black and the main menu fades in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/render/gl/frame_log.h"
#include "options/config.h"
#include "tests/shell/game_driver.h"
#include "tests/support/demo_player.h"
#include "tests/support/game_screen.h"
#include "tools/image_writer.h"

namespace {

namespace fs = std::filesystem;

// One presented frame, thinned as the log keeps it; frames equal to the one before share
// its pixels.
struct Frame {
  uint64_t microseconds = 0;
  int columns = 0, rows = 0;
  std::shared_ptr<const std::vector<uint8_t>> rgb;
  bool same = false;
  uint32_t At(int column, int row) const {
    const uint8_t* p = &(*rgb)[(static_cast<size_t>(row) * columns + column) * 3];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

// The frames of the log, up to the last whole record (the program may end in the middle).
std::vector<Frame> ReadFrameLog(const std::string& path) {
  std::vector<Frame> frames;
  std::ifstream in(path, std::ios::binary);
  Oz3::FrameLogHeader header{};
  while (in.read(reinterpret_cast<char*>(&header), sizeof header)) {
    if (header.magic != Oz3::kFrameLogMagic || header.step == 0) break;
    Frame frame;
    frame.microseconds = header.microseconds;
    frame.columns = static_cast<int>(header.width / header.step);
    frame.rows = static_cast<int>(header.height / header.step);
    frame.same = header.same != 0;
    if (frame.same) {
      if (frames.empty()) break;
      frame.rgb = frames.back().rgb;
    } else {
      auto rgb = std::make_shared<std::vector<uint8_t>>(
          static_cast<size_t>(frame.columns) * frame.rows * 3);
      if (!in.read(reinterpret_cast<char*>(rgb->data()), static_cast<std::streamsize>(rgb->size())))
        break;
      frame.rgb = std::move(rgb);
    }
    frames.push_back(std::move(frame));
  }
  return frames;
}

int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }
int Brightest(uint32_t rgb) {
  return std::max({Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0)});
}

// What a frame shows: a screen at a share of its light, black, or something else.
struct Seen {
  std::string what;  // a screen's folder name, "dark" or "other"
  double share = 0;  // of the screen's still frame's light
};

class StartFrames {
 public:
  StartFrames(std::vector<Frame> frames, std::pair<int, int> probe, int step)
      : frames_(std::move(frames)), column_(probe.first / step), row_(probe.second / step) {}

  // The still frame of each screen: among the frames whose probe shows its background at
  // full light, the one that stayed longest unchanged (a screen at rest, not a fade that
  // passes through the same colour).
  bool FindStills(const std::vector<std::string>& screens, std::string& missing) {
    for (const std::string& screen : screens) {
      const uint32_t rgb = oztest::ScreenColour(screen).rgb;
      int best = -1, bestRun = 0;
      for (size_t i = 0; i < frames_.size(); ++i) {
        if (frames_[i].same || !oztest::NearColour(Probe(frames_[i]), rgb)) continue;
        int run = 1;
        while (i + run < frames_.size() && frames_[i + run].same) ++run;
        if (run > bestRun) best = static_cast<int>(i), bestRun = run;
      }
      if (best < 0) {
        missing += " " + screen;
        continue;
      }
      stills_[screen] = best;
    }
    return missing.empty();
  }

  // The screen whose still frame, darkened to the frame's light at the probe, matches the
  // frame at almost every point; the closest match when several do. Below a third of the
  // light the screens' shades come too close to tell apart: such a frame is "dark".
  Seen Classify(const Frame& frame) const {
    Seen seen{"other", 0};
    double bestMatch = 0;
    int brightestStill = 0;
    for (const auto& [screen, index] : stills_) {
      const Frame& still = frames_[index];
      brightestStill = std::max(brightestStill, Brightest(Probe(still)));
      if (still.columns != frame.columns || still.rows != frame.rows) continue;
      const double share =
          static_cast<double>(Brightest(Probe(frame))) / std::max(1, Brightest(Probe(still)));
      if (share < kMinShare || share > 1.05) continue;
      int matching = 0;
      for (int r = 0; r < frame.rows; ++r)
        for (int c = 0; c < frame.columns; ++c) {
          const uint32_t want = still.At(c, r), got = frame.At(c, r);
          // Rounding, and the share read from one pixel.
          bool near = true;
          for (int shift : {0, 8, 16})
            near = near && std::abs(Channel(got, shift) - share * Channel(want, shift)) <=
                               3 + 0.03 * Channel(want, shift);
          matching += near;
        }
      const double match = static_cast<double>(matching) / (frame.rows * frame.columns);
      if (match >= kMinMatch && match > bestMatch) {
        bestMatch = match;
        seen = {screen, share};
      }
    }
    if (seen.what == "other" && Brightest(Probe(frame)) < kMinShare * brightestStill)
      seen = {"dark", 0};
    return seen;
  }

  const std::vector<Frame>& frames() const { return frames_; }
  int Still(const std::string& screen) const { return stills_.at(screen); }

 private:
  // A loading bar that moves, or a greeting, leaves the rest of the screen as it was.
  static constexpr double kMinMatch = 0.97;
  static constexpr double kMinShare = 0.35;

  uint32_t Probe(const Frame& frame) const { return frame.At(column_, row_); }

  std::vector<Frame> frames_;
  int column_, row_;
  std::map<std::string, int> stills_;
};

void WriteFramePicture(const Frame& frame, const std::string& path) {
  tools::Picture picture(frame.columns, frame.rows);
  for (int r = 0; r < frame.rows; ++r)
    for (int c = 0; c < frame.columns; ++c) picture.Set(c, r, frame.At(c, r) << 8 | 0xFF);
  tools::WritePicture(path, picture);
}

struct StartCase {
  const char* name;
  int width, height;
  bool firstStart;  // no save image: its message shows between the logos and the loading
};
void PrintTo(const StartCase& run, std::ostream* out) { *out << run.name; }

class GameStartFrames : public testing::TestWithParam<StartCase> {};

TEST_P(GameStartFrames, AfterTheLoadingScreenNoLogoFrameIsPresented) {
  const StartCase& run = GetParam();
  const bool wide = run.width == oztest::DemoTreeGame::kWideWidth;
  const std::string shots = soak::ShotPrefix(std::string("start_frames_") + run.name);
  oztest::DemoTreeGame game{shots};
  ASSERT_TRUE(game.WriteTree());
  if (run.firstStart) {
    ConfigManager options;
    options.config().resolution = wide ? 1 : 0;
    ASSERT_TRUE(options.save(game.File("config.bin")));
  } else {
    ASSERT_TRUE(oztest::WritePlayer(game.folder(), oztest::OnePlayer(),
                                    [&](BrixelConfig& c) { c.resolution = wide ? 1 : 0; }));
  }
  const std::string log = game.File("frames.bin");
  ASSERT_TRUE(game.Start({std::string(Oz3::kFrameLogVariable) + "=" + log}))
      << game.process().Stderr();
  game.SetWide(wide);
  ASSERT_TRUE(game.WaitForScreen("menu_mainMenu", "main_menu", 120))
      << game.Hex() << game.process().Stdout();
  // The main menu at rest for a while: its still frame.
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ASSERT_TRUE(oztest::GameProcess::RequestClose(game.window()));
  EXPECT_EQ(game.process().WaitForExit(30000), std::optional<int>(0));
  EXPECT_EQ(soak::SanitizerReport(game.process().Stderr()), "");
  EXPECT_EQ(game.process().Stdout().find("FIRST START") != std::string::npos, run.firstStart);

  StartFrames start(ReadFrameLog(log), game.Probe(oztest::ScreenColour("logo1")),
                    Oz3::kFrameLogStep);
  const std::vector<Frame>& frames = start.frames();
  ASSERT_GT(frames.size(), 100u);
  for (const Frame& frame : frames) {
    ASSERT_EQ(frame.columns, run.width / Oz3::kFrameLogStep);
    ASSERT_EQ(frame.rows, run.height / Oz3::kFrameLogStep);
  }
  std::vector<std::string> screens = {"logo1", "logo2", "menu_loading", "menu_mainMenu"};
  if (run.firstStart) screens.push_back("menu_saveCommunicate");
  std::string missing;
  ASSERT_TRUE(start.FindStills(screens, missing)) << "never at rest:" << missing;

  std::vector<Seen> seen;
  for (const Frame& frame : frames) seen.push_back(start.Classify(frame));
  // The trail: one line per run of frames alike, with its first frame's time; each run's
  // first frame is kept as a picture.
  const std::string folder = std::string(OZ_BINARY_DIR) + "/tests/shell/";
  std::string trail;
  for (size_t i = 0; i < seen.size();) {
    WriteFramePicture(frames[i], folder + shots + "frame_" + std::to_string(i) + "_" +
                                     seen[i].what + ".png");
    size_t end = i;
    while (end < seen.size() && seen[end].what == seen[i].what) ++end;
    char line[160];
    std::snprintf(line, sizeof line, "frame %zu +%.1f ms: %s x%zu (light %.2f to %.2f)\n", i,
                  (frames[i].microseconds - frames[0].microseconds) / 1000.0, seen[i].what.c_str(),
                  end - i, seen[i].share, seen[end - 1].share);
    trail += line;
    i = end;
  }
  std::ofstream(folder + shots + "frames.txt") << trail;

  const auto first = [&](const std::string& what, size_t from = 0) {
    for (size_t i = from; i < seen.size(); ++i)
      if (seen[i].what == what) return i;
    return seen.size();
  };
  const size_t logo1 = first("logo1"), logo2 = first("logo2"), loading = first("menu_loading");
  const size_t menu = first("menu_mainMenu", loading);
  ASSERT_LT(loading, seen.size()) << trail;
  ASSERT_LT(menu, seen.size()) << trail;
  EXPECT_LT(logo1, logo2) << trail;
  EXPECT_LT(logo2, loading) << trail;
  if (run.firstStart) {
    const size_t message = first("menu_saveCommunicate");
    EXPECT_LT(logo2, message) << trail;
    EXPECT_LT(message, loading) << trail;
  } else {
    EXPECT_EQ(first("menu_saveCommunicate"), seen.size()) << trail;
  }

  // From the loading screen's first frame on: the loading screen, the dark between the
  // fades, the main menu; never a logo, nor anything else.
  for (size_t i = loading; i < seen.size(); ++i) {
    const std::string& what = seen[i].what;
    if (what == "menu_loading" || what == "dark" || what == "menu_mainMenu") continue;
    ADD_FAILURE() << "frame " << i << " after the loading screen shows " << what << " at "
                  << seen[i].share << " of its light\n"
                  << trail;
    break;
  }
  // The main menu still fades in: its first frames are darker than its still frame.
  EXPECT_LT(seen[menu].share, 0.9) << trail;
  EXPECT_GT(start.Still("menu_mainMenu"), static_cast<int>(menu)) << trail;
}

INSTANTIATE_TEST_SUITE_P(
    Starts, GameStartFrames,
    testing::Values(StartCase{"FirstStartAt1024x768", 1024, 768, true},
                    StartCase{"FirstStartAt1280x720", 1280, 720, true},
                    StartCase{"WithASaveAt1024x768", 1024, 768, false},
                    StartCase{"WithASaveAt1280x720", 1280, 720, false}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
