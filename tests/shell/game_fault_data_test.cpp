// Game on a demo tree with one data file damaged: cut short or with a byte flipped. The
// game either starts and shows what it can (it then ends with status 0 on a close
// request), or stops by itself with a message that names the file; never a crash, a
// hang or a sanitizer report.
// Without settings a short fixed sample runs. OZ_FAULT_RUNS=N damages N files picked at
// random (OZ_FAULT_SEED repeats a pick), OZ_FAULT_RUNS=all every file in every way
// (scripts/fault-data).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "options/config.h"
#include "tests/shell/game_driver.h"
#include "tests/support/temp_dir.h"
#include "tools/save_image_writer.h"

namespace {

namespace fs = std::filesystem;

enum class Damage { kCutToNothing, kCutToHalf, kCutLastByte, kFlipFirst, kFlipMiddle, kFlipLast };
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
  }
  return "";
}

std::vector<uint8_t> Damaged(std::vector<uint8_t> bytes, Damage d) {
  const size_t n = bytes.size();
  switch (d) {
    case Damage::kCutToNothing: bytes.clear(); break;
    case Damage::kCutToHalf: bytes.resize(n / 2); break;
    case Damage::kCutLastByte: if (n) bytes.pop_back(); break;
    case Damage::kFlipFirst: if (n) bytes[0] ^= 0xFF; break;
    case Damage::kFlipMiddle: if (n) bytes[n / 2] ^= 0xFF; break;
    case Damage::kFlipLast: if (n) bytes[n - 1] ^= 0xFF; break;
  }
  return bytes;
}

struct Fault {
  std::string file;  // relative to the tree
  Damage damage;
};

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

  // One run on a copy of the tree (links, but the damaged file a file of its own). The
  // fault found, "" when the game behaved.
  std::string Run(const Fault& fault, int64_t menuWaitMs) {
    const std::string game = dir.file("game"), output = dir.file("output");
    fs::remove_all(game);
    fs::create_directories(output);
    if (!soak::LinkTree(tree, game)) return "the tree could not be linked";
    tools::SaveImageContent save;
    save.profiles[0].name = u"Ada";
    if (!tools::WriteSaveImage(game + "/Oz3_Backup_Save.dat", save)) return "no save image";
    ConfigManager options;
    options.config().profileSlot = 1;
    if (!options.save(game + "/config.bin")) return "no config.bin";
    if (!fault.file.empty()) {
      const std::vector<uint8_t> bytes = soak::FileBytes(tree + "/" + fault.file);
      fs::remove(game + "/" + fault.file);
      const std::vector<uint8_t> damaged = Damaged(bytes, fault.damage);
      std::ofstream(game + "/" + fault.file, std::ios::binary)
          .write(reinterpret_cast<const char*>(damaged.data()),
                 static_cast<std::streamsize>(damaged.size()));
    }
    soak::GameRun process(game, output);
    std::optional<int> status;
    bool closed = false;
    if (process.WaitForWindow(60) != 0) {
      // Up to the main menu, or what the game shows of it, then a close request.
      process.WaitForScreen("menu_mainMenu", static_cast<int>(menuWaitMs / 1000) + 1);
      status = process.WaitForExit(0);
      if (!status) {
        closed = process.RequestClose();
        status = process.WaitForExit(30000);
      }
    } else {
      status = process.WaitForExit(30000);
    }
    const std::string out = process.Stdout(), err = process.Stderr();
    const std::string report = soak::SanitizerReport(err);
    if (!report.empty()) return "sanitizer report: " + report + "\n" + err;
    if (!status)
      return "no end within the time (a hang)\n" +
             out.substr(out.size() > 2000 ? out.size() - 2000 : 0);
    if (*status >= 128) return "ended by signal " + std::to_string(*status - 128) + "\n" + err;
    if (closed && *status != 0)
      return "status " + std::to_string(*status) + " after a close request\n" + out + err;
    if (*status != 0) {
      const std::string name = fs::path(fault.file).filename().string();
      if (out.find(name) == std::string::npos && err.find(name) == std::string::npos)
        return "stopped with status " + std::to_string(*status) +
               " without naming the file\n" + out + err;
    }
    return "";
  }

  oztest::TempDir dir;
  std::string tree;
  std::vector<std::string> files;
};

TEST_F(GameFaultData, DamagedDataFilesNeverCrashHangOrReport) {
  const char* runs = std::getenv("OZ_FAULT_RUNS");
  // For a long run the undamaged tree first: it times the way to the main menu, which
  // bounds the wait for it later. The short sample waits at most 90 s (the undamaged
  // start is the soak's).
  int64_t cleanMs = 0, menuWaitMs = 90000;
  if (runs) {
    const auto begin = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"", Damage::kCutToNothing}, 120000), "");
    cleanMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - begin).count();
    menuWaitMs = std::max<int64_t>(2 * cleanMs, 20000);
  }

  std::vector<Fault> faults;
  if (!runs) {
    // A short sample: a screen's layer list, the font's glyph table, a map, the menu music.
    faults = {{"Data/data_menu/menu_mainMenu/layers_QV.txt", Damage::kCutToHalf},
              {"Data/maps_pc/0001.map", Damage::kFlipMiddle},
              {"Data/music/menu.xm", Damage::kCutToHalf}};
  } else if (std::string(runs) == "all") {
    for (const std::string& f : files)
      for (Damage d : kDamages) faults.push_back({f, d});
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
    for (int i = 0; i < count; ++i)
      faults.push_back({pool[std::uniform_int_distribution<size_t>(0, pool.size() - 1)(random)],
                        kDamages[std::uniform_int_distribution<int>(0, 5)(random)]});
  }
  int found = 0;
  for (const Fault& fault : faults) {
    const auto start = std::chrono::steady_clock::now();
    const std::string problem = Run(fault, menuWaitMs);
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start).count();
    std::printf("%s, %s: %s (%lld ms)\n", fault.file.c_str(), Name(fault.damage),
                problem.empty() ? "ok" : problem.substr(0, problem.find('\n')).c_str(), ms);
    std::fflush(stdout);
    if (!problem.empty()) {
      ++found;
      ADD_FAILURE() << fault.file << ", " << Name(fault.damage) << ": " << problem;
    }
  }
  std::printf("%zu damaged runs, %d faults, %zu data files", faults.size(), found, files.size());
  if (cleanMs) std::printf(", %lld ms to the main menu undamaged", static_cast<long long>(cleanMs));
  std::printf("\n");
}

}  // namespace
