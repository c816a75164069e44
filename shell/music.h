// The shell's music: the menu tune and one tune per world.
#pragma once

#include <string>

inline constexpr const char* kMenuMusic = "Data/music/menu.xm";
// A path that names no music: it plays nothing.
inline constexpr const char* kNoWorldMusic = "WORLD_MUSIC_ERROR";

void playMusic(const std::string& path, bool loop);
void stopMusic();
// "Data/music/world<n>.xm" for worlds 1 to 4, kNoWorldMusic for any other.
std::string worldMusicPath(int world);
// Starts the world's tune, looping, unless musicWorld already names that world: then the
// tune keeps playing where it is. musicWorld is 0 while the menu tune plays.
void playWorldMusic(int world, int& musicWorld);
