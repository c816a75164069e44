// What the game's drawing keeps between frames: the cameras (the game camera taken from the
// backgrounds scene, its shaken copy, the thumbnail orbit); the laser beam record; and the small computations behind the draws, apart so that they test without a device.
#pragma once

#include <cstdint>
#include <vector>

namespace Brixel {

struct SinkingBrick;

struct CameraView {
  float eye[3] = {0, 0, 0};
  float target[3] = {0, 0, -1};
  float up[3] = {0, 1, 0};
  float fov = 90.0f;  // vertical, degrees
};

// A laser shot: a column at the paddle's x (20.12) that burns through the board after a
// delay and shows for a while; time in seconds since the shot (20.12).
struct LaserBeam {
  int32_t x = 0;
  int32_t time = 0;
  bool fired = false;  // the column has done its damage
};

struct DrawState {
  CameraView game;    // "Camera002" at frame 1, as taken at reset
  CameraView shaken;  // the game camera swung by the shake
  int32_t shakeTime = 0;
  bool shakeStopRequested = false;
  float orbitEye[3] = {0, 0, 1};
  float orbitUp[3] = {0, 1, 0};
  float orbitYaw = 0, orbitPitch = 0, orbitDistance = 0;
  int drawCalls = 0;  // model draws of the last drawn frame
};

// A camera node as Oz3::Model::GetCamera gives it (rows of -Z, X, Y and the position):
// the eye from the last column, the target one unit along the first, up the third; the
// field of view scaled by viewport width / 1024.
CameraView cameraFromNode(const float m[16], float fovDegrees, int viewportWidth);
// The view turned about the scene's z axis by s radians (eye, target and up as points).
CameraView rotateViewZ(const CameraView& view, float s);
// The shake's swing after time seconds: sin(3 t) x 0.2 radians.
float shakeSwing(float seconds);
// The orbit camera's eye and up for yaw and pitch (degrees, pitch held to -89..0) at a
// distance from the centre.
void orbitCamera(float yawDegrees, float distance, float pitchDegrees, float eye[3], float up[3]);
// The alpha a sinking brick is drawn with: 1 at the start, 0 at its depth; a depth of 0 is
// sunk at once.
float sinkAlpha(const SinkingBrick& sink);
// The laser beam's frame after time (20.12 seconds): 20 frames over 0.4 seconds, as a
// float frame of the boards scene.
float laserBeamFrame(int32_t time);

}  // namespace Brixel
