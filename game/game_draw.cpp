/*
 * Works out the cameras and sends the scene to the models. takeGameCamera stores the play view,
 * updateCameraShake derives a swung copy from it, and drawScene picks between the preview orbit,
 * the intro camera and these two. It then draws the background and bricks, and outside mode 1 the
 * balls, capsules, beams, explosions, paddle and wall. Board coordinates have y downwards, so most
 * positions are negated in y on their way to a model. A missing model skips its part of the
 * picture.
 */
#include "game/game_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/math/fixed.h"
#include "engine/math/matrix.h"
#include "engine/render/irender.h"
#include "engine/render/model_handle.h"
#include "game/game.h"

namespace Brixel {

CameraView cameraFromNode(const float m[16], float fovDegrees, int viewportWidth) {
  CameraView v;
  for (int i = 0; i < 3; ++i) {
    // The matrix is stored by rows: elements 3, 7 and 11 are the position, column 0 is the viewing
    // direction and column 2 is up.
    v.eye[i] = m[4 * i + 3];
    v.target[i] = v.eye[i] + m[4 * i + 0];
    v.up[i] = m[4 * i + 2];
  }
  // The angle grows in proportion to the width: 90 degrees stay 90 at 1024 pixels and become 112.5
  // at 1280.
  v.fov = fovDegrees * static_cast<float>(viewportWidth) / 1024.0f;
  return v;
}

CameraView rotateViewZ(const CameraView& view, float s) {
  Oz3::Matrix4 r;
  r.SetRotationZ(s);
  CameraView out = view;
  auto turn = [&r](const float in[3], float o[3]) {
    Oz3::Vec3 p;
    r.TransformPoint(p, {in[0], in[1], in[2]});
    o[0] = p.x, o[1] = p.y, o[2] = p.z;
  };
  // Eye, target and up turn together about the z axis through the origin, so the whole view swings
  // round the board without being distorted.
  turn(view.eye, out.eye);
  turn(view.target, out.target);
  turn(view.up, out.up);
  return out;
}

float shakeSwing(float seconds) { return std::sin(3.0f * seconds) * 0.2f; }

void orbitCamera(float yawDegrees, float distance, float pitchDegrees, float eye[3], float up[3]) {
  // At -90 the view would run along the z axis, the cross product with (0, 0, 1) below would be
  // zero, and no up vector could be found.
  pitchDegrees = std::clamp(pitchDegrees, -89.0f, 0.0f);
  // The sine and cosine take fixed turns, cut toward zero: -55 degrees become -625 of 4096.
  auto sinOf = [](float degrees) { return Oz3::FxSin(toFixed(degrees / 360.0f)) / 4096.0f; };
  auto cosOf = [](float degrees) { return Oz3::FxCos(toFixed(degrees / 360.0f)) / 4096.0f; };
  float sp = sinOf(pitchDegrees), cp = cosOf(pitchDegrees), sy = sinOf(yawDegrees), cy = cosOf(yawDegrees);
  // (0, -1, 0) about x by the pitch, then about z by the yaw.
  float f[3] = {0, -1, 0};
  float y1 = f[1] * cp - f[2] * sp, z1 = f[1] * sp + f[2] * cp;
  f[0] = f[0] * cy - y1 * sy;
  f[1] = 0 * sy + y1 * cy;
  f[2] = z1;
  for (int i = 0; i < 3; ++i) eye[i] = f[i] * distance;
  Oz3::Vec3 fv{f[0], f[1], f[2]};
  Oz3::Vec3 side = Oz3::Cross(fv, {0, 0, 1});
  // f points from the origin to the eye, so -f is the viewing direction. With yaw and pitch 0 this
  // gives (0, 0, 1) as up.
  Oz3::Vec3 u = Oz3::Cross({-f[0], -f[1], -f[2]}, side);
  u.Normalize();
  up[0] = u.x, up[1] = u.y, up[2] = u.z;
}

float sinkAlpha(const SinkingBrick& s) {
  // A depth of 0 has nothing to fade through: it is gone at once (and 0 / 0 is no alpha).
  if (!(s.target > 0)) return 0.0f;
  return std::clamp(1.0f - s.current / s.target, 0.0f, 1.0f);
}

float laserBeamFrame(int32_t time) {
  // 20 frames over 1638, about 0.4 seconds: a time of 819 gives 2048, half way, and so frame 10.
  // The shift is done in 64 bits so that it cannot overflow.
  int64_t f = (int64_t(time) << 12) / 1638 * 20;
  return static_cast<float>(f) / 4096.0f;
}

}  // namespace Brixel

using Brixel::Ball;
using Brixel::Brick;

namespace {

// The division is done in double, because a float cannot hold a large count together with its
// fraction.
float frameOf(int64_t fixed) { return static_cast<float>(static_cast<double>(fixed) / 4096.0); }

}  // namespace

void game_Brixel_Base::takeGameCamera() {
  if (!worldBackgrounds) return;
  int width = 1024, height = 0;
  float aspect = 1;
  if (Oz3::gRender) Oz3::gRender->GetViewport(width, height, aspect);
  float m[16], fov = 90;
  // The play view is frame 1 of Camera002; drawScene takes the intro flight from Camera001 with
  // introProgress as the frame.
  worldBackgrounds->GetCamera(1.0f, "Camera002", m, &fov, 0);
  view.game = Brixel::cameraFromNode(m, fov, width);
  view.shaken = view.game;
}

void game_Brixel_Base::updateCameraShake(int32_t dt) {
  if (!cameraShake) return;
  view.shakeTime += dt;
  float s = Brixel::shakeSwing(Brixel::toFloat(view.shakeTime));
  // A request to stop waits until the swing is close to its middle, so going back to the still
  // view makes no visible jump.
  if (view.shakeStopRequested && std::fabs(s) < 0.03f) {
    cameraShake = false;
    view.shakeStopRequested = false;
    view.shakeTime = 0;
    view.shaken = view.game;
    return;
  }
  view.shaken = Brixel::rotateViewZ(view.game, s);
}

void game_Brixel_Base::setOrbitCamera(float yaw, float distance, float pitch) {
  view.orbitYaw = yaw;
  view.orbitDistance = distance;
  view.orbitPitch = std::clamp(pitch, -89.0f, 0.0f);
  Brixel::orbitCamera(yaw, distance, pitch, view.orbitEye, view.orbitUp);
}

void game_Brixel_Base::drawScene(int mode) {
  view.drawCalls = 0;
  if (Oz3::gRender) {
    if (previewMode) {
      const float* e = view.orbitEye;
      const float* u = view.orbitUp;
      Oz3::gRender->SetCameraLookAtFloats(e[0], e[1], e[2], 0, 2.0f, 0, u[0], u[1], u[2], 55.0f, 0.15f);
    } else {
      Brixel::CameraView c = cameraShake ? view.shaken : view.game;
      if (introProgress < 100.0f && worldBackgrounds) {
        int width = 1024, height = 0;
        float aspect = 1;
        Oz3::gRender->GetViewport(width, height, aspect);
        float m[16], fov = 90;
        worldBackgrounds->GetCamera(introProgress, "Camera001", m, &fov, 0);
        c = Brixel::cameraFromNode(m, fov, width);
      }
      Oz3::gRender->SetCameraLookAt(c.eye, c.target, c.up, c.fov, 0.15f, 0.1f, 3000.0f);
    }
  }
  // Only frames that reach a device are drawn; the headless player's output stays clean.
  if (Oz3::gRender) std::printf("anim frame: %f\n", frameOf(animTime));
  if (worldBackgrounds) {
    worldBackgrounds->DrawAt(0, 0, -0.01f, 0, 0, 0, std::fmod(frameOf(animTime), 100.0f), boardMask.layers(), 1,
                             1, 1, 1, 1);
    ++view.drawCalls;
  }
  drawBricks();
  // Mode 1, used for the preview, ends with the background and the bricks.
  if (mode == 1) return;
  drawBalls();
  drawCapsules();
  drawLaserBeams();
  drawExplosions();
  if (worldBoards && paddle) {
    Brixel::Vec2fx c = paddle->shape->center();
    float x = Brixel::toFloat(c.x), y = 0.1f - Brixel::toFloat(c.y);
    worldBoards->DrawAt(x, y, 0, 0, 0, 0, 0, paddle->mask.layers(), 1, 1, 1, 1, 1);
    ++view.drawCalls;
    // One weapon at most is shown on the paddle; if several flags are set, the rocket comes before
    // the laser and the laser before the machine gun.
    int weapon = rocketArmed ? 6 : laserArmed ? 8 : machineGunArmed ? 10 : -1;
    if (weapon >= 0) {
      Brixel::PartMask m(weapon);
      worldBoards->DrawAt(x, y, 0, 0, 0, 0, 0, m.layers(), 1, 1, 1, 1, 1);
      ++view.drawCalls;
    }
  }
  if (worldBoards && wallActive && wallBrick) {
    Brixel::Vec2fx c = wallBrick->shape->center();
    worldBoards->DrawAt(Brixel::toFloat(c.x), -Brixel::toFloat(c.y), wallBrick->z, 0, 0, 0, frameOf(animTime),
                        wallBrick->mask.layers(), 1, 1, 1, 1, 1);
    ++view.drawCalls;
  }
}

void game_Brixel_Base::drawBricks() {
  if (!worldElements) return;
  auto draw = [this](const Brick* b, float alpha) {
    float frame = frameOf(animTime);
    // A brick with a trigger animation follows that animation's own frame and rests at 0 while
    // idle; the others share the game's running time.
    if (b->triggerAnim) frame = b->triggerAnim->active && b->animating ? Brixel::toFloat(b->triggerAnim->frame) : 0.0f;
    Brixel::Vec2fx c = b->shape->center();
    worldElements->DrawAt(Brixel::toFloat(c.x), -Brixel::toFloat(c.y), b->z, 0, 0, b->angle, frame, b->mask.layers(),
                          alpha, 1, 1, 1, 1);
    ++view.drawCalls;
  };
  for (const Brick* b : liveBricks)
    if (b && !b->nonTarget && b->shape) draw(b, 1.0f);
  for (const Brixel::SinkingBrick& s : sinkingAnims) {
    float alpha = Brixel::sinkAlpha(s);
    if (s.brick && s.brick->shape && alpha > 0) draw(s.brick, alpha);
  }
}

void game_Brixel_Base::drawBalls() {
  if (!worldBoards) return;
  constexpr float kRadians = 3.14159265f / 180.0f;
  for (const Ball* b : bodies) {
    if (b->type != 0) continue;
    // Lifted by its radius, a ball rests on the plane z = 0 instead of being cut by it.
    float height = b->projectile ? 0.0f : Brixel::toFloat(b->radius);
    Oz3::Matrix4 m;
    m.SetTranslation(Brixel::toFloat(b->p.x), -Brixel::toFloat(b->p.y), height);
    if (!b->projectile) {
      Oz3::Matrix4 turn, roll;
      // The angle is negated because y is flipped for drawing. The roll is multiplied in last, so
      // it acts in the ball's own frame before the turn to its heading.
      turn.SetRotationZ(-Brixel::toFloat(b->v.angle()) * kRadians);
      roll.SetRotationX(Brixel::toFloat(b->spin) * kRadians);
      m.MultiplyAssign(turn);
      m.MultiplyAssign(roll);
    }
    worldBoards->Draw(m.m, 0, b->mask.layers(), 1, 1, 1, 1, 1);
    ++view.drawCalls;
  }
}

void game_Brixel_Base::drawCapsules() {
  if (!worldBoards) return;
  for (const Ball* c : capsules) {
    worldBoards->DrawAt(Brixel::toFloat(c->p.x), -Brixel::toFloat(c->p.y), 0.01f, 0, 0, 0, 0, c->mask.layers(), 1, 1,
                        1, 1, 1);
    ++view.drawCalls;
  }
}

void game_Brixel_Base::drawLaserBeams() {
  if (!worldBoards || !paddle) return;
  const Brixel::PartMask beam(part("weapon_laser_ammo"));
  float y = -Brixel::toFloat(paddle->shape->center().y);
  for (const Brixel::LaserBeam& b : laserBeams) {
    // A beam keeps its own x, but its y is the paddle's present one, so it moves with the paddle
    // up and down only.
    worldBoards->DrawAt(Brixel::toFloat(b.x), y, 0, 0, 0, 0, Brixel::laserBeamFrame(b.time), beam.layers(), 1, 1, 1,
                        1, 1);
    ++view.drawCalls;
  }
}

void game_Brixel_Base::drawExplosions() {
  if (!fxModel) return;
  for (const Brixel::Explosion& e : explosions) {
    if (!e.active) continue;
    // Here y is not negated, unlike for balls and capsules: spawnExplosion must be given a
    // position with y already pointing up.
    fxModel->DrawAt(Brixel::toFloat(e.x), Brixel::toFloat(e.y), Brixel::toFloat(e.z), 0, 0, Brixel::toFloat(e.angle),
                    Brixel::toFloat(e.frame), e.mask.layers(), 1, 1, 1, 1, 1);
    ++view.drawCalls;
  }
}
