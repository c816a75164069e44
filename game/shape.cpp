#include "game/shape.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "engine/math/fixed.h"

namespace Brixel {

namespace {

int64_t mul64(int64_t a, int64_t b) { return (a * b) >> 12; }

// Square root of a 20.12 value held in 64 bits; the engine's root takes 32-bit input.
int32_t sqrtFx(int64_t v) {
  if (v <= 0) return Oz3::FxSqrt(0);
  if (v > INT32_MAX) v = INT32_MAX;
  return Oz3::FxSqrt(static_cast<int32_t>(v));
}

int32_t clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// |v|^2 through the float length, as the sweep measures it.
int64_t lengthSquared(const Vec2fx& v) {
  int64_t l = v.length();
  return mul64(l, l);
}

Vec2fx outwardNormal(const Segment& s) {
  Vec2fx e = Vec2fx(s.x1 - s.x0, s.y1 - s.y0).normalized();
  return {e.y, -e.x};
}

}  // namespace

BoxFx bodyBox(const Vec2fx& p, int32_t r) {
  int32_t d = mulFx(r, 8192);
  return {p.x - r, p.y - r, d, d};
}

bool CircleShape::sweep(const Vec2fx& p, int32_t r, const Vec2fx& d, Contact& out) const {
  Vec2fx c = center();
  Vec2fx rel = c - p;
  int64_t R = static_cast<int64_t>(r) + toFixed(r_);
  int64_t gap = static_cast<int64_t>(rel.length()) - R;
  float fdx = toFloat(d.x), fdy = toFloat(d.y);
  int64_t travel2 = toFixed(fdx * fdx + fdy * fdy);
  if (travel2 < mul64(gap, gap)) return false;
  Vec2fx u = d.normalized();
  int64_t D = rel.dot(u);
  if (D < 1) return false;
  int64_t F = lengthSquared(rel) - mul64(D, D);
  int64_t R2 = mul64(R, R);
  if (F > R2 || R2 - F < 0) return false;
  int64_t T = D - sqrtFx(R2 - F);
  int32_t len = d.length();
  if (len < T || len == 0) return false;
  out.value = divFx(T, len);
  out.normal = rel.normalized();
  return true;
}

bool CircleShape::overlap(const Vec2fx& p, int32_t r, Contact& out) const {
  if (!BoxFx::intersects(bodyBox(p, r), box())) return false;
  Vec2fx c = center();
  Vec2fx w = p - c;
  int64_t R = static_cast<int64_t>(r) + toFixed(r_);
  float fx = toFloat(w.x), fy = toFloat(w.y);
  int64_t w2 = toFixed(fx * fx + fy * fy);
  if (w2 >= mul64(R, R)) return false;
  out.value = clamp32(R - w.length());
  out.normal = w.normalized();
  return true;
}

SegmentShape::SegmentShape(const BoxF& rect)
    : cx_(rect.x + rect.w / 2),
      cy_(rect.y + rect.h / 2),
      minX_(rect.x),
      minY_(rect.y),
      maxX_(rect.x + rect.w),
      maxY_(rect.y + rect.h),
      box_(rect) {
  int32_t x0 = toFixed(rect.x), y0 = toFixed(rect.y);
  int32_t x1 = toFixed(rect.x + rect.w), y1 = toFixed(rect.y + rect.h);
  segments_ = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

SegmentShape::SegmentShape(float cx, float cy, const std::vector<Vec2fx>& points)
    : cx_(cx), cy_(cy), minX_(FLT_MAX), minY_(FLT_MAX), maxX_(-FLT_MAX), maxY_(-FLT_MAX) {
  for (size_t i = 0; i + 1 < points.size(); ++i)
    addSegment({points[i].x, points[i].y, points[i + 1].x, points[i + 1].y});
}

void SegmentShape::addSegment(const Segment& s) {
  segments_.push_back(s);
  for (auto [x, y] : {std::pair{s.x0, s.y0}, std::pair{s.x1, s.y1}}) {
    float fx = toFloat(x), fy = toFloat(y);
    if (fx < minX_) minX_ = fx;
    if (fy < minY_) minY_ = fy;
    if (fx > maxX_) maxX_ = fx;
    if (fy > maxY_) maxY_ = fy;
  }
  box_ = {minX_, minY_, maxX_ - minX_, maxY_ - minY_};
}

void SegmentShape::translate(float dx, float dy) {
  cx_ += dx;
  cy_ += dy;
  box_.x += dx;
  box_.y += dy;
  minX_ += dx;
  maxX_ += dx;
  minY_ += dy;
  maxY_ += dy;
  int32_t ix = toFixed(dx), iy = toFixed(dy);
  for (Segment& s : segments_) {
    s.x0 += ix;
    s.x1 += ix;
    s.y0 += iy;
    s.y1 += iy;
  }
}

bool SegmentShape::sweep(const Vec2fx& p, int32_t r, const Vec2fx& d, Contact& out) const {
  int32_t best = 8192;
  Vec2fx normal;
  Vec2fx end = p + d;
  for (const Segment& s : segments_) {
    Vec2fx a(s.x0, s.y0), b(s.x1, s.y1);
    Vec2fx n = outwardNormal(s);
    // An edge the body moves away from (or along) cannot stop it; a contact there at
    // time 0 would otherwise hide the face it meets next.
    if (static_cast<int64_t>(n.x) * d.x + static_cast<int64_t>(n.y) * d.y < 0) {
      Vec2fx off = n.scaled(r);
      int32_t t;
      if (intersectSegments(p, end, a + off, b + off, t) && t < best) {
        best = t;
        normal = n;
      }
    }
    int32_t t;
    if (sweepCircleAgainstPoint(p, end, b, r, t) && t < best) {
      Vec2fx at = p + d.scaled(t);
      Vec2fx w = at - b;
      // Likewise a corner the body leaves.
      if (static_cast<int64_t>(w.x) * d.x + static_cast<int64_t>(w.y) * d.y < 0) {
        best = t;
        normal = w.normalized();
      }
    }
  }
  if (best >= 8192) return false;
  out.normal = normal;
  out.value = best;
  return true;
}

bool SegmentShape::overlap(const Vec2fx& p, int32_t r, Contact& out) const {
  if (!BoxFx::intersects(bodyBox(p, r), box())) return false;
  int64_t best = 1879048192;
  Vec2fx normal;
  for (const Segment& s : segments_) {
    Vec2fx a(s.x0, s.y0), b(s.x1, s.y1);
    Vec2fx e = (b - a).normalized();
    Vec2fx n(e.y, -e.x);
    Vec2fx off = n.scaled(r);
    Vec2fx a2 = a + off, b2 = b + off;
    int64_t side = mul64(static_cast<int64_t>(p.y) - a2.y, static_cast<int64_t>(b2.x) - a2.x) -
                   mul64(static_cast<int64_t>(p.x) - a2.x, static_cast<int64_t>(b2.y) - a2.y);
    if (side <= 0) return false;
    float t = toFloat(p.x - a2.x) * toFloat(e.x) + toFloat(p.y - a2.y) * toFloat(e.y);
    if (t >= 0 && t <= toFloat((b2 - a2).length())) {
      Vec2fx foot = a2 + Vec2fx::fromFloats(toFloat(e.x) * t, toFloat(e.y) * t);
      int64_t depth = (foot - p).length();
      if (depth < best) {
        best = depth;
        normal = n;
      }
    }
    Vec2fx w = p - b;
    float fx = toFloat(w.x), fy = toFloat(w.y);
    if (fx * fx + fy * fy < toFloat(mulFx(r, r))) {
      int64_t depth = static_cast<int64_t>(r) - w.length();
      if (depth < best) {
        best = depth;
        normal = w.normalized();
      }
    }
  }
  if (best >= 1879048192) return false;
  out.normal = normal;
  out.value = clamp32(best);
  return true;
}

bool intersectSegments(const Vec2fx& a0, const Vec2fx& a1, const Vec2fx& b0, const Vec2fx& b1,
                       int32_t& timeAlongA) {
  float ax = toFloat(a1.x) - toFloat(a0.x), ay = toFloat(a1.y) - toFloat(a0.y);
  float bx = toFloat(b1.x) - toFloat(b0.x), by = toFloat(b1.y) - toFloat(b0.y);
  float den = by * ax - bx * ay;
  if (den == 0.0f) return false;  // parallel
  float dy = toFloat(a0.y) - toFloat(b0.y), dx = toFloat(a0.x) - toFloat(b0.x);
  float tA = (bx * dy - by * dx) / den * 4096.0f;
  float tB = (ax * dy - ay * dx) / den * 4096.0f;
  // Range-checked in float: truncating first would let -0.9 pass as 0.
  if (!(tA >= 0.0f && tA <= 4096.0f && tB >= 0.0f && tB <= 4096.0f)) return false;
  int32_t iA = static_cast<int32_t>(tA), iB = static_cast<int32_t>(tB);
  if (iA < 0 || iA > 4096 || iB < 0 || iB > 4096) return false;
  timeAlongA = iA;
  return true;
}

bool sweepCircleAgainstPoint(const Vec2fx& m0, const Vec2fx& m1, const Vec2fx& pt, int32_t r,
                             int32_t& time) {
  Vec2fx md = m1 - m0;
  // The motion's length from the float root: three Newton steps drift by several percent
  // on the long motions of a stalled frame and put the contact up to 0.15 units late.
  int64_t L = md.length();
  if (L == 0) return false;
  Vec2fx u = md.normalized();
  int64_t A = static_cast<int64_t>(m1.y) - m0.y;
  int64_t B = static_cast<int64_t>(m0.x) - m1.x;
  int64_t K = mul64(m1.x, m0.y) - mul64(m0.x, m1.y);
  int64_t dist = std::llabs(mul64(A, pt.x) + mul64(B, pt.y) + K);
  int64_t h = (dist * 4096) / L;
  if (h > r) return false;
  int64_t D = (pt - m0).dot(u);
  int64_t r2 = mul64(r, r);
  int64_t reach = sqrtFx(r2 - mul64(h, h));
  // Touching at the start: time 0. Otherwise the body enters the circle of radius r
  // round the point at D - reach along the motion; a contact when that lies inside it.
  // (Testing only D >= r and D <= L - r, or an end within r of the point, misses a body
  // that clips the point early in a long step, with its closest approach near the start.)
  if ((m0 - pt).length() <= r) {
    time = 0;
    return true;
  }
  int64_t enter = D - reach;
  if (enter < 0 || enter > L) return false;
  time = clamp32(enter * 4096 / L);
  return true;
}

}  // namespace Brixel
