// Collision shapes of the solid things on the board, and the two queries the simulation
// asks of them for a moving circle: the first contact within a step and the overlap depth.
#pragma once

#include <memory>
#include <vector>

#include "game/fx_vector.h"

namespace Brixel {

struct Contact {
  Vec2fx normal;
  int32_t value = 0;  // time (0 to 4096 of the step) for a sweep, depth for an overlap
};

// The box of a moving circle: (x - r, y - r, 2r, 2r).
BoxFx bodyBox(const Vec2fx& p, int32_t r);

class Shape {
 public:
  virtual ~Shape() = default;
  virtual std::unique_ptr<Shape> clone() const = 0;
  virtual Vec2fx center() const = 0;
  // First contact of a circle at p with radius r moving by d within the step.
  virtual bool sweep(const Vec2fx& p, int32_t r, const Vec2fx& d, Contact& out) const = 0;
  // How deep a resting circle sits inside; the normal points out of the shape.
  virtual bool overlap(const Vec2fx& p, int32_t r, Contact& out) const = 0;
  BoxFx box() const {
    BoxF f = floatBox();
    return BoxFx::fromFloats(f.x, f.y, f.w, f.h);
  }
  virtual BoxF floatBox() const = 0;
  virtual void translate(float dx, float dy) = 0;
};

class CircleShape final : public Shape {
 public:
  CircleShape(float cx, float cy, float r) : cx_(cx), cy_(cy), r_(r) {}
  std::unique_ptr<Shape> clone() const override { return std::make_unique<CircleShape>(*this); }
  Vec2fx center() const override { return Vec2fx::fromFloats(cx_, cy_); }
  bool sweep(const Vec2fx& p, int32_t r, const Vec2fx& d, Contact& out) const override;
  bool overlap(const Vec2fx& p, int32_t r, Contact& out) const override;
  BoxF floatBox() const override { return {cx_ - r_, cy_ - r_, 2 * r_, 2 * r_}; }
  void translate(float dx, float dy) override {
    cx_ += dx;
    cy_ += dy;
  }
  float radius() const { return r_; }

 private:
  float cx_, cy_, r_;
};

struct Segment {
  int32_t x0, y0, x1, y1;
};

// A chain of one-sided segments; each is solid on the side of its outward normal
// (e.y, -e.x), so closed shapes wind clockwise on screen.
class SegmentShape final : public Shape {
 public:
  explicit SegmentShape(const BoxF& rect);
  SegmentShape(float cx, float cy, const std::vector<Vec2fx>& points);
  std::unique_ptr<Shape> clone() const override { return std::make_unique<SegmentShape>(*this); }
  Vec2fx center() const override { return Vec2fx::fromFloats(cx_, cy_); }
  bool sweep(const Vec2fx& p, int32_t r, const Vec2fx& d, Contact& out) const override;
  bool overlap(const Vec2fx& p, int32_t r, Contact& out) const override;
  BoxF floatBox() const override { return box_; }
  void translate(float dx, float dy) override;
  void addSegment(const Segment& s);
  const std::vector<Segment>& segments() const { return segments_; }

 private:
  float cx_ = 0, cy_ = 0;
  std::vector<Segment> segments_;
  float minX_, minY_, maxX_, maxY_;
  BoxF box_;
};

// Crossing of two segments: the parameter along a (0 to 4096), or false when they do not
// cross or are parallel.
bool intersectSegments(const Vec2fx& a0, const Vec2fx& a1, const Vec2fx& b0, const Vec2fx& b1,
                       int32_t& timeAlongA);
// First contact of a circle of radius r moving from m0 to m1 with the point pt.
bool sweepCircleAgainstPoint(const Vec2fx& m0, const Vec2fx& m1, const Vec2fx& pt, int32_t r,
                             int32_t& time);

}  // namespace Brixel
