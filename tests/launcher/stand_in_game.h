// A stand-in for the game program in the launcher's tests: a shell script that records
// each start beside itself and then stays alive, as the same process, for half a minute.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace oztest {

// One start of the stand-in game, as it recorded it.
struct GameStart {
  pid_t pid = 0;
  std::string program;     // its $0
  std::string workingDir;  // its working directory
  int argumentCount = -1;
};

// Writes the executable script at path.
void WriteStandInGame(const std::filesystem::path& path);

// The starts recorded by a stand-in game in folder, oldest first.
std::vector<GameStart> ReadGameStarts(const std::filesystem::path& folder);

}  // namespace oztest
