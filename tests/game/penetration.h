// How deep a ball sits in the solids of the board, in double precision, and an observer
// that checks every move of every ball against the solids it had to meet: a move may not
// end more than kSlack inside a solid, unless it started deeper in that one and went no
// deeper; and between its moves (the push-out, a capsule's effect) a body may not be put
// deeper than that into a solid than it was at the end of its last move (a brick that
// came down on it, or the paddle moved onto it, put it there). Shared by the simulation
// tests, the corner scans and the map soak.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/game.h"

namespace game_test {

// The depth of a circle (centre x, y, radius r) in a shape: r minus the distance from the
// centre to the solid, the distance counted negative inside. Segment shapes are closed
// polygons of their points (the paddle's open chain is closed along its bottom).
inline double depthIn(const Brixel::Shape& s, double x, double y, double r) {
  if (auto* c = dynamic_cast<const Brixel::CircleShape*>(&s)) {
    Brixel::Vec2fx o = c->center();
    double rc = Brixel::toFixed(c->radius()) / 4096.0;
    return r + rc - std::hypot(x - o.x / 4096.0, y - o.y / 4096.0);
  }
  const auto& segs = static_cast<const Brixel::SegmentShape&>(s).segments();
  double nearest = 1e300;
  bool in = true;
  auto edge = [&](double ax, double ay, double bx, double by) {
    double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 == 0 ? 0 : std::clamp(((x - ax) * dx + (y - ay) * dy) / l2, 0.0, 1.0);
    nearest = std::min(nearest, std::hypot(ax + t * dx - x, ay + t * dy - y));
    // Clockwise on screen (y down): the inside is on the right of each edge.
    if (dx * (y - ay) - dy * (x - ax) < 0) in = false;
  };
  for (const Brixel::Segment& g : segs) edge(g.x0 / 4096.0, g.y0 / 4096.0, g.x1 / 4096.0, g.y1 / 4096.0);
  const Brixel::Segment &first = segs.front(), &last = segs.back();
  if (last.x1 != first.x0 || last.y1 != first.y0)
    edge(last.x1 / 4096.0, last.y1 / 4096.0, first.x0 / 4096.0, first.y0 / 4096.0);
  return r + (in ? nearest : -nearest);
}

// The depth of a circle of radius r at its deepest along the straight path from a to b:
// r minus the nearest the path comes to the solid (r itself when the path crosses it).
inline double pathDepthIn(const Brixel::Shape& s, double ax, double ay, double bx, double by, double r) {
  auto pointSegment = [](double px, double py, double x0, double y0, double x1, double y1) {
    double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    double t = l2 == 0 ? 0 : std::clamp(((px - x0) * dx + (py - y0) * dy) / l2, 0.0, 1.0);
    return std::hypot(x0 + t * dx - px, y0 + t * dy - py);
  };
  if (auto* c = dynamic_cast<const Brixel::CircleShape*>(&s)) {
    Brixel::Vec2fx o = c->center();
    double rc = Brixel::toFixed(c->radius()) / 4096.0;
    return r + rc - pointSegment(o.x / 4096.0, o.y / 4096.0, ax, ay, bx, by);
  }
  double nearest = std::max(r - depthIn(s, ax, ay, r), 0.0);
  nearest = std::min(nearest, std::max(r - depthIn(s, bx, by, r), 0.0));
  const auto& segs = static_cast<const Brixel::SegmentShape&>(s).segments();
  auto cross = [](double ox, double oy, double px, double py, double qx, double qy) {
    return (px - ox) * (qy - oy) - (py - oy) * (qx - ox);
  };
  for (const Brixel::Segment& g : segs) {
    double x0 = g.x0 / 4096.0, y0 = g.y0 / 4096.0, x1 = g.x1 / 4096.0, y1 = g.y1 / 4096.0;
    double d1 = cross(x0, y0, x1, y1, ax, ay), d2 = cross(x0, y0, x1, y1, bx, by);
    double d3 = cross(ax, ay, bx, by, x0, y0), d4 = cross(ax, ay, bx, by, x1, y1);
    if (((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0))) return r;
    nearest = std::min({nearest, pointSegment(x0, y0, ax, ay, bx, by), pointSegment(x1, y1, ax, ay, bx, by)});
  }
  return r - nearest;
}

// The part of the path from a to b where the centre lies on or above the line y = top
// (the paddle's top line: below it a ball is lost, and the paddle open below lets it
// pass); false when there is none.
inline bool clipAbove(double& ax, double& ay, double& bx, double& by, double top) {
  if (ay > top && by > top) return false;
  if (ay > top) {
    ax += (bx - ax) * (ay - top) / (ay - by);
    ay = top;
  } else if (by > top) {
    bx = ax + (bx - ax) * (top - ay) / (by - ay);
    by = top;
  }
  return true;
}

// Checks every body move of a game it observes.
class PenetrationChecker : public Brixel::StepObserver {
 public:
  static constexpr double kSlack = 0.01;

  void beforeMove(const game_Brixel_Base& g) override {
    entries.clear();
    const int32_t paddleTop = g.paddle ? g.paddle->shape->center().y : 0;
    for (const Brixel::Ball* b : g.bodies) {
      if (b->type != 0 || b->stuck || (g.ended && !b->projectile)) continue;
      Entry e{b, {}, {}};
      const double r = b->radius / 4096.0, x = b->p.x / 4096.0, y = b->p.y / 4096.0;
      auto last = lastEnd.find(b);
      const bool moved = last != lastEnd.end() && !(last->second == b->p);
      for (const Brixel::Brick* k : g.liveBricks) {
        if (!k->inPlane()) continue;
        // The paddle is open below: a ball whose centre has passed its top line is lost.
        if (k == g.paddle && (b->projectile || b->p.y > paddleTop)) continue;
        if (g.superBall && !k->nonTarget) continue;
        const double depth = depthIn(*k->shape, x, y, r);
        e.bricks.push_back(k);
        e.startDepth.push_back(depth);
        if (moved && depth > kSlack) {
          const double before = depthIn(*k->shape, last->second.x / 4096.0, last->second.y / 4096.0, r);
          if (depth > std::max(before, kSlack) + 1e-6) {
            ++pushedIn;
            report(g, *b, k, last->second, "was put", depth, before);
          }
        }
      }
      entries.push_back(std::move(e));
    }
  }

  void report(const game_Brixel_Base& g, const Brixel::Ball& b, const Brixel::Brick* k, const Brixel::Vec2fx& from,
              const char* what, double depth, double start) {
    if (++faults > 5) return;
    std::ostringstream m;
    m << "ball from " << from.x / 4096.0 << "," << from.y / 4096.0 << " to " << b.p.x / 4096.0 << "," << b.p.y / 4096.0
      << " r " << b.radius / 4096.0 << " v " << b.v.x / 4096.0 << "," << b.v.y / 4096.0 << " " << what << " " << depth
      << " inside brick " << k->index << (k == g.paddle ? " (the paddle)" : "") << " (it was " << start << ")";
    reports.push_back(m.str());
  }

  void afterMove(const game_Brixel_Base& g) override {
    lastEnd.clear();
    for (const Brixel::Ball* b : g.bodies) lastEnd[b] = b->p;
    for (const Entry& e : entries) {
      if (std::find(g.bodies.begin(), g.bodies.end(), e.body) == g.bodies.end()) continue;
      const double r = e.body->radius / 4096.0, x = e.body->p.x / 4096.0, y = e.body->p.y / 4096.0;
      ++moves;
      for (size_t i = 0; i < e.bricks.size(); ++i) {
        const Brixel::Brick* k = e.bricks[i];
        double ax = e.body->prev.x / 4096.0, ay = e.body->prev.y / 4096.0, bx = x, by = y;
        if (k == g.paddle && !clipAbove(ax, ay, bx, by, k->shape->center().y / 4096.0)) continue;
        const double end = depthIn(*k->shape, bx, by, r);
        worst = std::max(worst, end);
        if (e.startDepth[i] > kSlack) {
          ++startedInside;
          if (end <= kSlack || end <= e.startDepth[i] + 1e-6) continue;
        } else {
          // Started clear: not through it either.
          const double depth = std::max(end, pathDepthIn(*k->shape, ax, ay, bx, by, r));
          if (depth <= kSlack) continue;
          report(g, *e.body, k, e.body->prev, "passes", depth, e.startDepth[i]);
          continue;
        }
        const double depth = end;
        report(g, *e.body, e.bricks[i], e.body->prev, "ends", depth, e.startDepth[i]);
      }
    }
  }

  struct Entry {
    const Brixel::Ball* body;
    std::vector<const Brixel::Brick*> bricks;
    std::vector<double> startDepth;
  };
  std::vector<Entry> entries;
  std::map<const Brixel::Ball*, Brixel::Vec2fx> lastEnd;  // where each body's last move ended
  long moves = 0, faults = 0, startedInside = 0, pushedIn = 0;
  double worst = -1e300;
  std::vector<std::string> reports;
};

}  // namespace game_test
