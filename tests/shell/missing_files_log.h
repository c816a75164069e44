// The file layer's log of files the program asked for and did not find
// (OZ_LOG_MISSING_FILES): only files that may be absent, each for its reason, may be in it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/core/file.h"

namespace oztest {

// Files asked for that may be absent, each with its reason: a path matches an entry when it
// begins with its head and ends with its tail. The demo tree ships "menu_chooseProfile", so
// the screen a failed save asks for is not among them.
struct MayBeAbsent {
  const char* head;
  const char* tail;
  const char* reason;
  bool firstStartOnly;  // a later start finds what the first one wrote
};
inline const MayBeAbsent kMayBeAbsent[] = {
    {"Oz3_Backup_Save.dat", "", "the save image: none before the first start has written it", true},
    {"config.bin", "", "the options file: none before the first start has saved it", true},
    {"unknown/", "", "the loading screen fades out by switching to \"unknown\", no screen", false},
    {"Engine/shaders/", ".txt", "the fragment-program overrides: optional, the device's own serve",
     false},
    {"Data/data_menu/", "/paths.txt", "a screen's named curves: optional beside its layer list",
     false},
    {"Data/", ".3DN.xml", "a world scene's side file: optional", false},
    {"Data/", ".3dn.xml", "the effects' and the sun's side file: optional", false},
};

inline bool AllowedMissing(const std::string& path, bool firstStart) {
  for (const MayBeAbsent& entry : kMayBeAbsent) {
    if (entry.firstStartOnly && !firstStart) continue;
    const std::string head = entry.head, tail = entry.tail;
    if (path.size() >= head.size() + tail.size() && path.compare(0, head.size(), head) == 0 &&
        path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
      return true;
  }
  return false;
}

// The environment entry that has the program log what it misses into `log`.
inline std::string MissingFilesLogSetting(const std::string& log) {
  return std::string(Oz3::kMissingFilesLogVariable) + "=" + log;
}

// The names in the log, each checked; firstStart: the program started without a save.
inline std::set<std::string> CheckMissingFiles(const std::string& log, bool firstStart) {
  std::set<std::string> missing;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) missing.insert(line);
  // The loading screen always asks for its fade-out folder: an empty log logged nothing.
  EXPECT_FALSE(missing.empty()) << log;
  for (const std::string& path : missing)
    EXPECT_TRUE(AllowedMissing(path, firstStart))
        << path << " was asked for and is not in the demo tree";
  return missing;
}

}  // namespace oztest
