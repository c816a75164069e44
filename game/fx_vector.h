// The board's 2D maths in 20.12 fixed point (4096 = 1.0): vectors, boxes, float helpers.
// Board units: x to the right, y downwards; angles in fixed degrees (4096 = 1 degree).
#pragma once

#include <cstdint>

namespace Brixel {

constexpr int32_t kOne = 4096;

// Float to 20.12 (or to a plain int), truncated toward zero. Values that are not finite
// give 0 and values beyond the int range stop at its ends instead of being undefined.
int32_t toFixed(float value);
int32_t truncToInt(float value);
inline float toFloat(int32_t fixed) { return static_cast<float>(fixed) / 4096.0f; }

// 20.12 product in 64 bits.
inline int32_t mulFx(int32_t a, int32_t b) {
  return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 12);
}
// (a << 12) / b without shifting a negative value; 0 when b is 0.
int32_t divFx(int64_t a, int64_t b);

struct Vec2fx {
  int32_t x = 0, y = 0;

  Vec2fx() = default;
  constexpr Vec2fx(int32_t vx, int32_t vy) : x(vx), y(vy) {}
  static Vec2fx fromFloats(float fx, float fy);

  int32_t length() const;
  int32_t angle() const;
  // A zero vector stays zero.
  void normalize();
  Vec2fx normalized() const {
    Vec2fx v = *this;
    v.normalize();
    return v;
  }
  int32_t dot(const Vec2fx& b) const;
  int32_t angleBetween(const Vec2fx& b) const { return angle() - b.angle(); }
  Vec2fx scaled(int32_t s) const { return {mulFx(x, s), mulFx(y, s)}; }
  Vec2fx scaledByFloat(float f) const { return scaled(toFixed(f)); }
  void setLength(int32_t len);
  void setAngle(int32_t degrees);
  void reflect(const Vec2fx& n);

  Vec2fx operator+(const Vec2fx& b) const { return {x + b.x, y + b.y}; }
  Vec2fx operator-(const Vec2fx& b) const { return {x - b.x, y - b.y}; }
  Vec2fx& operator+=(const Vec2fx& b) {
    x += b.x;
    y += b.y;
    return *this;
  }
  bool operator==(const Vec2fx&) const = default;
};

struct BoxF {
  float x = 0, y = 0, w = 0, h = 0;
  // b lies inside a, each bound compared with "less than or nearly equal".
  static bool contains(const BoxF& a, const BoxF& b);
};

struct BoxFx {
  int32_t x = 0, y = 0, w = 0, h = 0;
  static BoxFx fromFloats(float x, float y, float w, float h);
  // Strict on every side: boxes that only touch do not meet.
  static bool intersects(const BoxFx& a, const BoxFx& b);
  // The smallest box holding both.
  static BoxFx merged(const BoxFx& a, const BoxFx& b);
  bool operator==(const BoxFx&) const = default;
};

// |a - b| <= (|a| + |b|) * 0.0001
bool nearlyEqual(float a, float b);

}  // namespace Brixel
