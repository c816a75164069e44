/*
 * Passes tunes to the engine's player and picks a world's tune by number.
 */
#include "shell/music.h"

#include "engine/sound/sound.h"
#include "game/format.h"

void playMusic(const std::string& path, bool loop) { Oz3::PlayMusic(path, loop); }

void stopMusic() { Oz3::StopMusic(); }

std::string worldMusicPath(int world) {
  if (world < 1 || world > 4) return kNoWorldMusic;
  return "Data/music/world" + intToString(world) + ".xm";
}

void playWorldMusic(int world, int& musicWorld) {
  if (world == musicWorld) return;
  // Stored for an invalid world too, so asking for it again returns above.
  musicWorld = world;
  stopMusic();
  playMusic(worldMusicPath(world), true);
}
