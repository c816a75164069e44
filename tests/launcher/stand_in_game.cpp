// The stand-in game script and its record "game-starts".
#include "tests/launcher/stand_in_game.h"

#include <fstream>
#include <sstream>

namespace oztest {

namespace {

// One line "pid|program|working folder|argument count" per start, appended in one write.
const char kScript[] =
    "#!/bin/sh\n"
    "printf '%s|%s|%s|%s\\n' \"$$\" \"$0\" \"$(pwd)\" \"$#\" >> \"$(dirname \"$0\")/game-starts\"\n"
    "exec sleep 30\n";

}  // namespace

void WriteStandInGame(const std::filesystem::path& path) {
  std::ofstream(path) << kScript;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::vector<GameStart> ReadGameStarts(const std::filesystem::path& folder) {
  std::vector<GameStart> starts;
  std::ifstream in(folder / "game-starts");
  for (std::string line; std::getline(in, line);) {
    // A line still being written has no line end yet and is read next time.
    if (in.eof()) break;
    std::istringstream fields(line);
    std::string pid, count;
    GameStart start;
    std::getline(fields, pid, '|');
    std::getline(fields, start.program, '|');
    std::getline(fields, start.workingDir, '|');
    std::getline(fields, count);
    start.pid = static_cast<pid_t>(std::atoi(pid.c_str()));
    start.argumentCount = count.empty() ? -1 : std::atoi(count.c_str());
    starts.push_back(start);
  }
  return starts;
}

}  // namespace oztest
