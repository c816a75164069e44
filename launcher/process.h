// The launcher's own path and the start of the game beside it. Free of GTK.
#pragma once

#include <string>

// The running launcher's full path, read from /proc/self/exe; empty when it cannot be read.
std::string LauncherPath();

// The game program in the launcher's folder: everything up to and including the last "/"
// of the launcher's path, then "Game"; empty when the path has no folder.
std::string GameProgramPath(const std::string& launcherPath);

// Starts the program at path with no arguments (its path as the only argument word), the
// launcher's environment, working directory and standard input, output and error (no
// other descriptor), and does not wait for it. An empty path starts nothing. Returns
// whether it started; callers may ignore it.
bool StartProgram(const std::string& path);
