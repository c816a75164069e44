#include "game/shape.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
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

int64_t dot64(const Vec2fx& a, const Vec2fx& b) {
  return static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.y) * b.y;
}

Vec2fx outwardNormal(const Segment& s) {
  Vec2fx e = Vec2fx(s.x1 - s.x0, s.y1 - s.y0).normalized();
  return {e.y, -e.x};
}

// A contact within the step gets a time the step takes: above 0 (a time of 0 is refused)
// and at most its end. Rounding must never move a contact that exists out of that range.
int32_t stepTime(int64_t t) { return static_cast<int32_t>(std::clamp<int64_t>(t, 1, 4096)); }

// The crossing of a with b as parameters along each (4096 = the far end), in single
// precision on the coordinates; false for parallel segments.
bool crossing(const Vec2fx& a0, const Vec2fx& a1, const Vec2fx& b0, const Vec2fx& b1, float& tA, float& tB) {
  float ax = toFloat(a1.x) - toFloat(a0.x), ay = toFloat(a1.y) - toFloat(a0.y);
  float bx = toFloat(b1.x) - toFloat(b0.x), by = toFloat(b1.y) - toFloat(b0.y);
  float den = by * ax - bx * ay;
  if (den == 0.0f) return false;
  float dy = toFloat(a0.y) - toFloat(b0.y), dx = toFloat(a0.x) - toFloat(b0.x);
  tA = (bx * dy - by * dx) / den * 4096.0f;
  tB = (ax * dy - ay * dx) / den * 4096.0f;
  return std::isfinite(tA) && std::isfinite(tB);
}

// Whether a centre p lies beside the length of the edge offset to (a2, b2) along its unit
// normal n.
bool besideEdge(const Vec2fx& p, const Vec2fx& a2, const Vec2fx& b2, const Vec2fx& n) {
  const double along = (static_cast<double>(p.x - a2.x) * -n.y + static_cast<double>(p.y - a2.y) * n.x) / 4096.0;
  const double length = std::hypot(static_cast<double>(b2.x) - a2.x, static_cast<double>(b2.y) - a2.y);
  return along >= 0 && along <= length;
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
  const int64_t dist = rel.length();
  int64_t gap = dist - R;
  float fdx = toFloat(d.x), fdy = toFloat(d.y);
  int64_t travel2 = toFixed(fdx * fdx + fdy * fdy);
  // Out of reach of the whole step; the margin covers the rounding of both lengths, so
  // that a step ending just within reach is never turned away here.
  if (gap > 0 && travel2 + (2 * gap >> 12) + 2 < mul64(gap, gap)) return false;
  int32_t len = d.length();
  if (len == 0) return false;
  Vec2fx u = d.normalized();
  int64_t D = rel.dot(u);
  if (D < 1) return false;  // moving away or along
  out.normal = rel.normalized();
  // Touching at the start: a contact at once.
  if (dist <= R) {
    out.value = 1;
    return true;
  }
  // A step that ends within reach has met the circle, however its entry time rounds.
  const bool endsWithin = (rel - d).length() <= R;
  int64_t F = lengthSquared(rel) - mul64(D, D);
  int64_t R2 = mul64(R, R);
  if (!endsWithin && (F > R2 || R2 - F < 0)) return false;
  int64_t T = D - sqrtFx(R2 - F);
  if (!endsWithin && len < T) return false;
  out.value = stepTime(divFx(T, len));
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
  // Whether the centre lies behind every segment's own line (within the shape), and the
  // segment it lies nearest behind. Distances from an offset edge's line are dot products
  // with its unit normal, so 4096 times the distance in 20.12.
  const int64_t radiusBehind = -static_cast<int64_t>(r) * 4096;
  bool within = true;
  int64_t nearestBehind = INT64_MIN;
  Vec2fx nearestNormal;
  for (const Segment& s : segments_) {
    Vec2fx a(s.x0, s.y0), b(s.x1, s.y1);
    Vec2fx n = outwardNormal(s);
    Vec2fx off = n.scaled(r);
    Vec2fx a2 = a + off, b2 = b + off;
    const int64_t outside = dot64(p - a2, n);
    if (within) {
      if (outside > radiusBehind) {
        within = false;
      } else if (outside > nearestBehind) {
        nearestBehind = outside;
        nearestNormal = n;
      }
    }
    // An edge the body moves away from (or along) cannot stop it; a contact there at
    // the start would otherwise hide the face it meets next.
    if (dot64(n, d) < 0) {
      float tA, tB;
      int32_t t = -1;
      if (crossing(p, end, a2, b2, tA, tB) && tA >= 0.0f && tA <= 4096.0f && tB >= 0.0f && tB <= 4096.0f)
        t = stepTime(truncToInt(tA));
      else if (outside <= 4096 && outside >= radiusBehind && besideEdge(p, a2, b2, n))
        t = 1;  // already touching it (or a hair inside) and moving in
      if (t >= 0 && t < best) {
        best = t;
        normal = n;
      }
    }
    int32_t t;
    if (sweepCircleAgainstPoint(p, end, b, r, t) && t < best) {
      Vec2fx at = p + d.scaled(t);
      Vec2fx w = at - b;
      // Likewise a corner the body leaves.
      if (dot64(w, d) < 0) {
        best = t;
        normal = w.normalized();
      }
    }
  }
  // A centre within the shape (a brick came down on the body, or a push left it there)
  // meets no face from behind: it is stopped at once when it moves further in through
  // the nearest one, and otherwise leaves freely.
  if (within && !segments_.empty()) {
    if (dot64(nearestNormal, d) >= 0) return false;
    best = 1;
    normal = nearestNormal;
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
  const size_t count = segments_.size();
  const bool closed = count > 1 && segments_.back().x1 == segments_.front().x0 && segments_.back().y1 == segments_.front().y0;
  for (size_t i = 0; i < count; ++i) {
    const Segment& s = segments_[i];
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
    // The end point is the nearest part of the chain only for a centre past it along this
    // segment and short of the next one; elsewhere (a centre beside a face, or inside)
    // its depth would push the body along a corner's normal, deeper in.
    const Segment* next = i + 1 < count ? &segments_[i + 1] : closed ? &segments_[0] : nullptr;
    const bool pastEnd = dot64(w, b - a) >= 0 && (!next || dot64(w, Vec2fx(next->x1 - next->x0, next->y1 - next->y0)) <= 0);
    float fx = toFloat(w.x), fy = toFloat(w.y);
    if (pastEnd && fx * fx + fy * fy < toFloat(mulFx(r, r))) {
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
  float tA, tB;
  if (!crossing(a0, a1, b0, b1, tA, tB)) return false;
  // Range-checked in float: truncating first would let -0.9 pass as 0.
  if (!(tA >= 0.0f && tA <= 4096.0f && tB >= 0.0f && tB <= 4096.0f)) return false;
  timeAlongA = static_cast<int32_t>(tA);
  return true;
}

bool sweepCircleAgainstPoint(const Vec2fx& m0, const Vec2fx& m1, const Vec2fx& pt, int32_t r,
                             int32_t& time) {
  // The line through the motion, A x + B y + K = 0, with its products kept whole: taken
  // in 20.12 they put the distance of the point off by several units on a short motion,
  // enough to miss a corner the body grazes.
  const double A = static_cast<double>(m1.y) - m0.y;
  const double B = static_cast<double>(m0.x) - m1.x;
  const double K = static_cast<double>(m1.x) * m0.y - static_cast<double>(m0.x) * m1.y;
  const double length = std::sqrt(A * A + B * B);
  if (length == 0) return false;
  int64_t h = static_cast<int64_t>(std::fabs(A * pt.x + B * pt.y + K) / length);
  if (h > r) return false;
  Vec2fx md = m1 - m0;
  // The motion's length from the float root: three Newton steps drift by several percent
  // on the long motions of a stalled frame and put the contact up to 0.15 units late.
  int64_t L = md.length();
  if (L == 0) return false;
  Vec2fx u = md.normalized();
  int64_t D = (pt - m0).dot(u);
  // Touching at the start: a contact at once when it moves in, none when it leaves.
  if ((m0 - pt).length() <= r) {
    if (D <= 0) return false;
    time = 1;
    return true;
  }
  // Otherwise the body enters the circle of radius r round the point at D - reach along
  // the motion: a contact when the closest approach lies within the motion (an entry
  // early in a long step included), or when the motion ends within r of the point,
  // however the entry time rounds.
  const bool endsWithin = (m1 - pt).length() <= r;
  if (!endsWithin && (D < 0 || D > L)) return false;
  int64_t r2 = mul64(r, r);
  int64_t reach = sqrtFx(r2 - mul64(h, h));
  time = stepTime((D - reach) * 4096 / L);
  return true;
}

}  // namespace Brixel
