// The four worlds' scenes the game draws, made by us through the scene author: for world
// w (1-4) "W{w}_backgrounds.3DN" (the board variants, borders, surroundings, lights and the
// two camera nodes), "W{w}_elements.3DN" (one mesh per brick element on its own layer) and
// "W{w}_boards.3DN" (paddles, weapons, projectiles, balls, capsules, walls), plus the
// shared "fx.3dn" (one explosion per colour value) and "sun.3dn". Each world has its own
// palette.
#pragma once

#include <string>

#include "tools/scene_writer.h"

namespace tools {

// Frames of the tracks: the intro flight is sampled at frames 1 to 100, brick animations
// run 50 frames, the laser beam 20 and an explosion 50.
constexpr int kBackgroundFrames = 100;
constexpr int kElementFrames = 50;
constexpr int kBoardFrames = 20;
constexpr int kFxFrames = 50;
constexpr int kFxLayers = 79;  // explosion colour values 0-78

// The game camera (node "Camera002") of every world: where it looks from and at, and its
// horizontal field of view in degrees. The intro ("Camera001") ends there.
struct GameCameraPose {
  Float3 eye, target, up;
  float fovDegrees;
};
GameCameraPose GameCamera(int world);

// The board of the backgrounds scene: its top surface sits at z = 0 in scene coordinates
// (board y is scene -y), 15 wide, from the top wall down past the paddle.
constexpr float kBoardHalfWidth = 7.5f;

SceneFiles WorldBackgroundsScene(int world);
SceneFiles WorldElementsScene(int world);
SceneFiles WorldBoardsScene(int world);
SceneFiles FxScene();
SceneFiles SunScene();

// The element ids whose meshes animate (the world's trigger animations play them); the
// others are still.
bool ElementAnimates(int world, int element);

// The brick colour an element of a world has (its material), 0-1 per channel.
Float3 ElementColour(int world, int element);

// Writes the world scenes below dataDir ("Data"): data_pc/W{w}_*.3DN for the four worlds,
// fx.3dn and sun.3dn. False on any failure.
bool WriteWorldScenes(const std::string& dataDir);

}  // namespace tools
