#include "tools/bonus_icon_writer.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "tools/font_writer.h"

namespace tools {

const std::vector<BonusKind>& BonusKinds() {
  static const std::vector<BonusKind> kinds = {
      {"three_balls", "bonus_three_balls", 0x2D6FD8FF},
      {"faster_balls", "bonus_faster_balls", 0xE0482CFF},
      {"slower_balls", "bonus_slower_balls", 0x39A9C9FF},
      {"wider_paddle", "bonus_wider_paddle", 0x2E9E44FF},
      {"narrower_paddle", "bonus_narrower_paddle", 0x7D8A2AFF},
      {"super_ball", "bonus_super_ball", 0xE8B820FF},
      {"spike_ball", "bonus_spike_ball", 0x8C8C8CFF},
      {"bomb", "bonus_bomb", 0xC8342CFF},
      {"bigger_balls", "bonus_bigger_balls", 0x8848C8FF},
      {"smaller_balls", "bonus_smaller_balls", 0xC060C0FF},
      {"rocket_launcher", "bonus_rocket_launcher", 0xD87020FF},
      {"laser", "bonus_laser", 0x30304CFF},
      {"machine_gun", "bonus_machine_gun", 0x56606CFF},
      {"magnetic_paddle", "bonus_magnet_paddle", 0x3050A8FF},
      {"normal_ball", "bonus_normal_ball", 0x6C7890FF},
      {"protective_wall", "bonus_wall", 0x8A5A34FF},
      {"camera_shake", "bonus_shake", 0x1E9A8CFF},
      {"extra_points", "bonus_score", 0xD8A018FF},
      {"next_level", "bonus_end_level", 0x20A060FF},
      {"life", "bonus_life", 0xE04A78FF},
  };
  return kinds;
}

std::string BonusIconFile(const std::string& bonus) { return "icon_" + bonus + ".png"; }

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0x141414FF, kRed = 0xE02828FF;
constexpr float kPi = std::numbers::pi_v<float>;

using Inside = std::function<bool(float u, float v)>;

// The icon's picture, drawn in coordinates from -1 to 1 across (u to the right, v down),
// each pixel from 4 x 4 samples so that edges are smooth.
class Drawing {
 public:
  explicit Drawing(int size) : picture_(size, size, 0) {}

  void Fill(uint32_t rgba, const Inside& inside) {
    const int n = picture_.width;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) {
            const float u = (2.0f * (static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f)) / static_cast<float>(n) - 1.0f;
            const float v = (2.0f * (static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f)) / static_cast<float>(n) - 1.0f;
            hits += inside(u, v) ? 1 : 0;
          }
        if (hits) Blend(x, y, rgba, static_cast<float>(hits) / 16.0f);
      }
  }

  // Letters centred on (u, v), height the font's pixel size as a share of the icon.
  void Text(const std::string& text, float u, float v, float height, uint32_t rgba) {
    FontSpec spec;
    spec.typeface = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    spec.pixelSize = std::max(6, static_cast<int>(height * static_cast<float>(picture_.width) / 2.0f));
    for (char c : text) spec.codes.push_back(static_cast<uint8_t>(c));
    const RenderedFont font = RenderFontAtlas(spec);
    if (font.cells.empty()) return;
    int width = 0;
    for (char c : text) width += CellOf(font, c).width;
    const float half = static_cast<float>(picture_.width) / 2.0f;
    int x = static_cast<int>(std::lround((u + 1.0f) * half - static_cast<float>(width) / 2.0f));
    const int y = static_cast<int>(std::lround((v + 1.0f) * half - static_cast<float>(font.lineHeight) / 2.0f));
    for (char c : text) {
      const GlyphCell& cell = CellOf(font, c);
      for (int gy = 0; gy < font.lineHeight; ++gy)
        for (int gx = 0; gx < cell.width; ++gx) {
          const float coverage = static_cast<float>(font.image.Get(cell.x + gx, cell.y + gy) & 0xFF) / 255.0f;
          if (coverage > 0.0f) Blend(x + gx, y + gy, rgba, coverage);
        }
      x += cell.width;
    }
  }

  Picture Take() { return std::move(picture_); }

 private:
  static const GlyphCell& CellOf(const RenderedFont& font, char c) {
    for (const GlyphCell& cell : font.cells)
      if (cell.code == static_cast<uint8_t>(c)) return cell;
    return font.cells.front();
  }

  // Source over what is there, the source's alpha scaled by the coverage.
  void Blend(int x, int y, uint32_t rgba, float coverage) {
    if (x < 0 || y < 0 || x >= picture_.width || y >= picture_.height) return;
    const uint32_t old = picture_.Get(x, y);
    const float a = coverage * static_cast<float>(rgba & 0xFF) / 255.0f;
    const float oldA = static_cast<float>(old & 0xFF) / 255.0f;
    const float outA = a + oldA * (1.0f - a);
    uint32_t out = static_cast<uint32_t>(std::lround(outA * 255.0f));
    for (int shift = 8; shift < 32; shift += 8) {
      const float s = static_cast<float>(rgba >> shift & 0xFF), d = static_cast<float>(old >> shift & 0xFF);
      const float c = outA > 0.0f ? (s * a + d * oldA * (1.0f - a)) / outA : 0.0f;
      out |= static_cast<uint32_t>(std::lround(std::clamp(c, 0.0f, 255.0f))) << shift;
    }
    picture_.Set(x, y, out);
  }

  Picture picture_;
};

// Shapes, each a test of a point.
Inside Disc(float cu, float cv, float r) {
  return [=](float u, float v) { return (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r; };
}
Inside Box(float u0, float v0, float u1, float v1) {
  return [=](float u, float v) { return u >= u0 && u <= u1 && v >= v0 && v <= v1; };
}
Inside RoundBox(float u0, float v0, float u1, float v1, float r) {
  return [=](float u, float v) {
    const float cu = std::clamp(u, u0 + r, u1 - r), cv = std::clamp(v, v0 + r, v1 - r);
    return u >= u0 && u <= u1 && v >= v0 && v <= v1 && (u - cu) * (u - cu) + (v - cv) * (v - cv) <= r * r;
  };
}
Inside Triangle(float au, float av, float bu, float bv, float cu, float cv) {
  return [=](float u, float v) {
    const float d1 = (u - bu) * (av - bv) - (au - bu) * (v - bv);
    const float d2 = (u - cu) * (bv - cv) - (bu - cu) * (v - cv);
    const float d3 = (u - au) * (cv - av) - (cu - au) * (v - av);
    const bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
}
// A stroke from a to b, half as wide as given, with round ends.
Inside Stroke(float au, float av, float bu, float bv, float half) {
  return [=](float u, float v) {
    const float du = bu - au, dv = bv - av;
    const float t = std::clamp(((u - au) * du + (v - av) * dv) / (du * du + dv * dv), 0.0f, 1.0f);
    const float pu = au + t * du - u, pv = av + t * dv - v;
    return pu * pu + pv * pv <= half * half;
  };
}
// A star of the given points, its tips at r1 and its notches at r0, the first tip up.
Inside Star(float cu, float cv, float r0, float r1, int points) {
  return [=](float u, float v) {
    const float du = u - cu, dv = v - cv;
    const float r = std::sqrt(du * du + dv * dv);
    const float sector = 2.0f * kPi / static_cast<float>(points);
    float a = std::atan2(du, -dv);  // 0 straight up
    a = std::fmod(a + 2.0f * kPi + sector / 2.0f, sector) - sector / 2.0f;
    // Straight edges from tip to notch: the radius there, over the angle from the tip.
    const float t = std::fabs(a) / (sector / 2.0f);
    return r <= r1 * r0 / (r0 + (r1 - r0) * t);
  };
}
// A chevron pointing up (or down) with its tip at (cu, cv).
Inside Chevron(float cu, float cv, float w, float h, bool down) {
  const float s = down ? -1.0f : 1.0f;
  const Inside left = Stroke(cu - w, cv + s * h, cu, cv, 0.11f), right = Stroke(cu, cv, cu + w, cv + s * h, 0.11f);
  return [=](float u, float v) { return left(u, v) || right(u, v); };
}
// A horizontal arrow from u0 to u1 (pointing to u1) at height v.
Inside Arrow(float u0, float u1, float v) {
  const float dir = u1 > u0 ? 1.0f : -1.0f;
  const Inside shaft = Box(std::min(u0, u1 - dir * 0.2f), v - 0.06f, std::max(u0, u1 - dir * 0.2f), v + 0.06f);
  const Inside head = Triangle(u1, v, u1 - dir * 0.26f, v - 0.18f, u1 - dir * 0.26f, v + 0.18f);
  return [=](float u, float vv) { return shaft(u, vv) || head(u, vv); };
}

void DrawSymbol(Drawing& d, int type) {
  switch (type) {
    case 1:  // three balls
      for (const auto& [u, v] : {std::pair{0.0f, -0.36f}, {-0.38f, 0.3f}, {0.38f, 0.3f}}) d.Fill(kWhite, Disc(u, v, 0.27f));
      break;
    case 2:  // faster: a ball under two chevrons up
      d.Fill(kWhite, Disc(0.0f, 0.42f, 0.26f));
      d.Fill(kWhite, Chevron(0.0f, -0.62f, 0.42f, 0.3f, false));
      d.Fill(kWhite, Chevron(0.0f, -0.28f, 0.42f, 0.3f, false));
      break;
    case 3:  // slower: a ball over two chevrons down
      d.Fill(kWhite, Disc(0.0f, -0.42f, 0.26f));
      d.Fill(kWhite, Chevron(0.0f, 0.28f, 0.42f, 0.3f, true));
      d.Fill(kWhite, Chevron(0.0f, 0.62f, 0.42f, 0.3f, true));
      break;
    case 4:  // wider paddle: a long bar, arrows out
      d.Fill(kWhite, RoundBox(-0.62f, 0.2f, 0.62f, 0.44f, 0.1f));
      d.Fill(kWhite, Arrow(-0.15f, -0.78f, -0.3f));
      d.Fill(kWhite, Arrow(0.15f, 0.78f, -0.3f));
      break;
    case 5:  // narrower paddle: a short bar, arrows in
      d.Fill(kWhite, RoundBox(-0.26f, 0.2f, 0.26f, 0.44f, 0.1f));
      d.Fill(kWhite, Arrow(-0.8f, -0.14f, -0.3f));
      d.Fill(kWhite, Arrow(0.8f, 0.14f, -0.3f));
      break;
    case 6:  // super ball: a star on a ball
      d.Fill(kWhite, Disc(0.0f, 0.0f, 0.62f));
      d.Fill(0xE8A010FF, Star(0.0f, 0.04f, 0.2f, 0.5f, 5));
      break;
    case 7:  // spike ball: a ball of twelve spikes
      d.Fill(kWhite, Star(0.0f, 0.0f, 0.42f, 0.78f, 12));
      d.Fill(0x606060FF, Disc(0.0f, 0.0f, 0.3f));
      break;
    case 8:  // bomb: a black ball with a burning fuse
      d.Fill(kBlack, Disc(-0.08f, 0.16f, 0.52f));
      d.Fill(kBlack, Box(0.12f, -0.5f, 0.34f, -0.24f));
      d.Fill(0xF0E0C0FF, Stroke(0.23f, -0.5f, 0.46f, -0.7f, 0.05f));
      d.Fill(0xFFE040FF, Star(0.52f, -0.74f, 0.07f, 0.2f, 6));
      d.Fill(0x80808080, Disc(-0.26f, -0.02f, 0.12f));  // the shine
      break;
    case 9:  // bigger balls: a big ball and a plus
      d.Fill(kWhite, Disc(-0.12f, 0.12f, 0.56f));
      d.Fill(0x8848C8FF, Box(-0.36f, 0.06f, 0.12f, 0.18f));
      d.Fill(0x8848C8FF, Box(-0.18f, -0.12f, -0.06f, 0.36f));
      break;
    case 10:  // smaller balls: a small ball and a minus
      d.Fill(kWhite, Disc(0.0f, 0.28f, 0.24f));
      d.Fill(kWhite, Box(-0.42f, -0.5f, 0.42f, -0.32f));
      break;
    case 11:  // rocket launcher: a rocket flying up
      d.Fill(kWhite, RoundBox(-0.17f, -0.36f, 0.17f, 0.42f, 0.05f));
      d.Fill(kWhite, Triangle(0.0f, -0.82f, -0.17f, -0.36f, 0.17f, -0.36f));
      d.Fill(kWhite, Triangle(-0.17f, 0.1f, -0.44f, 0.5f, -0.17f, 0.42f));
      d.Fill(kWhite, Triangle(0.17f, 0.1f, 0.44f, 0.5f, 0.17f, 0.42f));
      d.Fill(0xFFD040FF, Triangle(-0.12f, 0.46f, 0.12f, 0.46f, 0.0f, 0.84f));
      break;
    case 12:  // laser: a beam from an emitter
      d.Fill(0xFF5050A0, Box(-0.16f, -0.86f, 0.16f, 0.3f));
      d.Fill(0xFFC0C0FF, Box(-0.06f, -0.86f, 0.06f, 0.3f));
      d.Fill(kWhite, RoundBox(-0.36f, 0.3f, 0.36f, 0.72f, 0.1f));
      break;
    case 13:  // machine gun: three bullets
      for (float u : {-0.46f, 0.0f, 0.46f}) {
        d.Fill(0xF0C040FF, RoundBox(u - 0.14f, -0.3f, u + 0.14f, 0.6f, 0.04f));
        d.Fill(0xF0C040FF, Disc(u, -0.3f, 0.14f));
        d.Fill(0xC08020FF, Box(u - 0.14f, 0.44f, u + 0.14f, 0.6f));
      }
      break;
    case 14:  // magnetic paddle: a horseshoe magnet
      d.Fill(kRed, [](float u, float v) { return v >= -0.1f && (u * u + v * v) >= 0.2f * 0.2f && (u * u + v * v) <= 0.6f * 0.6f; });
      d.Fill(kRed, Box(-0.6f, -0.56f, -0.2f, -0.1f));
      d.Fill(kRed, Box(0.2f, -0.56f, 0.6f, -0.1f));
      d.Fill(kWhite, Box(-0.6f, -0.82f, -0.2f, -0.56f));
      d.Fill(kWhite, Box(0.2f, -0.82f, 0.6f, -0.56f));
      break;
    case 15:  // normal ball: one plain ball
      d.Fill(kWhite, Disc(0.0f, 0.0f, 0.46f));
      break;
    case 16:  // protective wall: three courses of bricks
      for (int row = 0; row < 3; ++row) {
        const float v0 = -0.5f + 0.36f * static_cast<float>(row);
        const float shift = row % 2 ? 0.25f : 0.0f;
        for (float u0 = -0.78f - shift; u0 < 0.78f; u0 += 0.52f)
          d.Fill(0xF0D8C0FF, Box(std::max(u0 + 0.03f, -0.78f), v0, std::min(u0 + 0.49f, 0.78f), v0 + 0.3f));
      }
      break;
    case 17:  // camera shake: a screen between shaking lines
      d.Fill(kWhite, [](float u, float v) {
        return std::fabs(u) <= 0.4f && std::fabs(v) <= 0.32f && !(std::fabs(u) <= 0.28f && std::fabs(v) <= 0.2f);
      });
      for (float side : {-1.0f, 1.0f}) {
        d.Fill(kWhite, Stroke(side * 0.58f, -0.4f, side * 0.72f, -0.2f, 0.05f));
        d.Fill(kWhite, Stroke(side * 0.72f, -0.2f, side * 0.58f, 0.0f, 0.05f));
        d.Fill(kWhite, Stroke(side * 0.58f, 0.0f, side * 0.72f, 0.2f, 0.05f));
        d.Fill(kWhite, Stroke(side * 0.72f, 0.2f, side * 0.58f, 0.4f, 0.05f));
      }
      break;
    case 18:  // extra points: the hundred they give
      d.Text("+100", 0.0f, 0.0f, 0.64f, kWhite);
      break;
    case 19:  // next level: an arrow to a bar
      d.Fill(kWhite, Triangle(-0.6f, -0.5f, -0.6f, 0.5f, 0.2f, 0.0f));
      d.Fill(kWhite, Box(0.34f, -0.5f, 0.54f, 0.5f));
      break;
    case 20:  // life: a heart
      d.Fill(kWhite, [](float u, float v) {
        const float x = u / 0.56f, y = -(v + 0.1f) / 0.56f;
        const float a = x * x + y * y - 1.0f;
        return a * a * a - x * x * y * y * y <= 0.0f;
      });
      break;
    default: break;
  }
}

}  // namespace

Picture BonusIcon(int type, int size) {
  if (type < 1 || type > static_cast<int>(BonusKinds().size()) || size <= 0) return Picture();
  const uint32_t tile = BonusKinds()[static_cast<size_t>(type - 1)].tile;
  Drawing d(size);
  // The rim a shade darker than the tile, so that the icon stands out on any board.
  uint32_t rim = 0xFF;
  for (int shift = 8; shift < 32; shift += 8) rim |= ((tile >> shift & 0xFF) * 3 / 5) << shift;
  d.Fill(rim, RoundBox(-1.0f, -1.0f, 1.0f, 1.0f, 0.3f));
  d.Fill(tile, RoundBox(-0.9f, -0.9f, 0.9f, 0.9f, 0.22f));
  DrawSymbol(d, type);
  return d.Take();
}

}  // namespace tools
