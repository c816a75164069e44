/*
 * Carries out the vector and box arithmetic of the board, mostly by going to float and back. Every
 * float result returns through toFixed, so it is cut toward zero and held at the ends of the int
 * range. Angles are kept in fixed degrees but are divided by 360 into turns before the sine and
 * cosine calls.
 */
#include "game/fx_vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/fixed.h"

namespace Brixel {

int32_t truncToInt(float value) {
  if (!std::isfinite(value)) return 0;
  // 2^31 is exact in float; anything at or past it is out of range.
  if (value >= 2147483648.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(value);
}

int32_t toFixed(float value) { return truncToInt(value * 4096.0f); }

int32_t divFx(int64_t a, int64_t b) {
  if (b == 0) return 0;
  // The quotient is cut toward zero before the clamp: 1 over 3 gives 1365, about 0.333.
  int64_t q = (a * 4096) / b;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

Vec2fx Vec2fx::fromFloats(float fx, float fy) { return {toFixed(fx), toFixed(fy)}; }

int32_t Vec2fx::length() const {
  float fx = toFloat(x), fy = toFloat(y);
  return toFixed(std::sqrt(fx * fx + fy * fy));
}

int32_t Vec2fx::angle() const {
  if (x == 0 && y == 0) return 0;
  // With y pointing down, positive angles turn clockwise on screen: (0, 4096) gives 368640, which
  // is 90 degrees.
  return toFixed(std::atan2(toFloat(y), toFloat(x)) * 57.2957763671875f);
}

void Vec2fx::normalize() {
  int32_t len = length();
  if (len == 0) return;
  float l = toFloat(len);
  x = toFixed(toFloat(x) / l);
  y = toFixed(toFloat(y) / l);
}

int32_t Vec2fx::dot(const Vec2fx& b) const {
  return toFixed(toFloat(x) * toFloat(b.x) + toFloat(y) * toFloat(b.y));
}

void Vec2fx::setLength(int32_t len) {
  // 90 degrees, 368640, becomes 1024, a quarter of a turn. A zero vector has angle 0, so it grows
  // along positive x.
  int32_t turns = angle() / 360;
  x = mulFx(Oz3::FxCos(turns), len);
  y = mulFx(Oz3::FxSin(turns), len);
}

void Vec2fx::setAngle(int32_t degrees) {
  int32_t len = length();
  int32_t turns = degrees / 360;
  x = mulFx(Oz3::FxCos(turns), len);
  y = mulFx(Oz3::FxSin(turns), len);
}

void Vec2fx::reflect(const Vec2fx& n) {
  int32_t d = dot(n);
  // 8192 is 2.0, so this is v - 2(v.n)n, which keeps the length only when n has length 1.
  x -= mulFx(mulFx(n.x, d), 8192);
  y -= mulFx(mulFx(n.y, d), 8192);
}

// The tolerance is relative: 0 is near 0, but not near any other ordinary value, however small.
bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= (std::fabs(a) + std::fabs(b)) * 0.0001f; }

namespace {
bool lessOrNear(float a, float b) { return a < b || nearlyEqual(a, b); }
}  // namespace

bool BoxF::contains(const BoxF& a, const BoxF& b) {
  return lessOrNear(a.x, b.x) && lessOrNear(a.y, b.y) && lessOrNear(b.x + b.w, a.x + a.w) &&
         lessOrNear(b.y + b.h, a.y + a.h);
}

BoxFx BoxFx::fromFloats(float x, float y, float w, float h) {
  return {toFixed(x), toFixed(y), toFixed(w), toFixed(h)};
}

bool BoxFx::intersects(const BoxFx& a, const BoxFx& b) {
  // 64-bit sums: a box near the top of the range must not wrap round.
  auto end = [](int32_t p, int32_t s) { return static_cast<int64_t>(p) + s; };
  return a.x < end(b.x, b.w) && b.x < end(a.x, a.w) && a.y < end(b.y, b.h) && b.y < end(a.y, a.h);
}

BoxFx BoxFx::merged(const BoxFx& a, const BoxFx& b) {
  int32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  int32_t x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace Brixel
