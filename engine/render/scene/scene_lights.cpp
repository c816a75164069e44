// A scene light as the model keeps it: colour track, attenuation, projection, and the
// factors and fog its node's name sets.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/render/scene/scene_load_steps.h"

namespace {

// Numbers after a marker in a light node's name.
float NumberAt(const std::string& text, size_t pos) {
  // strtod stops at the first character that can't continue the number, so further markers may
  // follow it directly; text that is no number gives 0.
  return static_cast<float>(std::strtod(text.c_str() + pos, nullptr));
}

// A tail shorter than the marker compares unequal, so matching near the end is fine, but pos must
// not exceed the text's size or compare throws.
bool At(const std::string& text, size_t pos, const char* marker) {
  return text.compare(pos, std::strlen(marker), marker) == 0;
}

// Tries the markers at each position from left to right, so a repeated marker's last value wins.
// Fields without a marker keep what they had.
void ScanLightName(const std::string& name, ModelLight& light) {
  bool fog = false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (At(name, i, "!glo=")) light.globalAmbientFactor = NumberAt(name, i + 5);
    if (At(name, i, "!amb=")) light.ambientFactor = NumberAt(name, i + 5);
    if (At(name, i, "!dif=")) light.diffuseFactor = NumberAt(name, i + 5);
    if (At(name, i, "!spc=")) light.specularFactor = NumberAt(name, i + 5);
    // Zeroes the factors read so far: "!amb=2!fog" ends with ambient 0, "!fog!amb=2" with 2.
    if (At(name, i, "!fog")) {
      fog = true;
      light.ambientFactor = light.diffuseFactor = light.specularFactor = 0;
      light.globalAmbientFactor = 0;
      light.fog[0] = 0;
      light.fog[1] = 0;
      light.fog[2] = 100.0f;
      light.fog[3] = 0;
    }
    if (!fog) continue;
    if (At(name, i, "min=")) light.fog[1] = NumberAt(name, i + 4);
    if (At(name, i, "max=")) light.fog[2] = NumberAt(name, i + 4);
    if (At(name, i, "type=lin")) light.fog[0] = 0;
    if (At(name, i, "type=exp")) light.fog[0] = 1;
    // "type=exp" matches here as well, so this test has to come after it.
    if (At(name, i, "type=exp2")) light.fog[0] = 2;
  }
}

}  // namespace

ModelLight scene_load::BuildLight(const SceneLight& s, const std::string& nodeName, ModelArena* arena) {
  ModelLight light(arena);
  // A lone colour is spread over the multiplier keys, and below a lone multiplier over the colour
  // keys. Otherwise they pair up to the shorter list: 3 colours and 5 multipliers give 3 keys.
  if (s.color.size() == 1) {
    for (float m : s.multiply) light.colour.push_back({s.color[0][0] * m, s.color[0][1] * m, s.color[0][2] * m});
  } else if (s.multiply.size() == 1) {
    float m = s.multiply[0];
    for (const Float3& c : s.color) light.colour.push_back({c[0] * m, c[1] * m, c[2] * m});
  } else {
    size_t n = std::min(s.color.size(), s.multiply.size());
    for (size_t i = 0; i < n; ++i) {
      float m = s.multiply[i];
      light.colour.push_back({s.color[i][0] * m, s.color[i][1] * m, s.color[i][2] * m});
    }
  }
  // Reached when either list is empty; the track always has at least one key.
  if (light.colour.empty()) light.colour.push_back({1, 1, 1});

  float* att = light.attenuation;  // constant, linear, quadratic, range
  bool ranged = s.decay_inv != 0 && !s.far_atten_start.empty() && !s.far_atten_end.empty();
  float a = ranged ? s.far_atten_start[0] : 0, b = ranged ? s.far_atten_end[0] : 0;
  // Any finite range of some length gives an attenuation (a start at 0 included); an
  // empty or non-finite one, or one whose factors overflow, keeps the defaults.
  float r = 0, linear = 0, constant = 0;
  bool attenuated = false;
  if (ranged && std::isfinite(a) && std::isfinite(b) && a != b) {
    // constant + linear * distance is 1 at a and r at b, with r capped at 32. For a = 10, b = 50:
    // r = 5, linear = 4 / 40 = 0.1, constant = 0. A start at 0 with a positive end takes 32,
    // avoiding the division.
    r = b < 32 * a ? b / a : 32;
    linear = (r - 1) / (b - a);
    constant = 1 - linear * a;
    attenuated = std::isfinite(r) && std::isfinite(linear) && std::isfinite(constant);
  }
  if (attenuated) {
    att[2] = 0;
    att[1] = linear;
    att[0] = constant;
    att[3] = b;
    std::printf("light %f %f %f %f %f %f\n", a, b, r, att[2], att[1], att[0]);
  } else {
    std::printf("light %f %f %f\n", att[2], att[1], att[0]);
  }
  if (s.shadows != 0 && s.is_spot != 0 && !s.angle_big.empty() && s.aspect != 0) {
    light.projector = 1;
    // Cotangent of half the angle, given in degrees: 90 gives 1.
    float f = static_cast<float>(1.0 / std::tan(s.angle_big[0] * 3.14159265358979323846 / 180 * 0.5));
    std::memset(light.projection, 0, sizeof light.projection);
    light.projection[0] = f / s.aspect;
    light.projection[5] = f;
    light.projection[10] = -1.002004f;
    light.projection[11] = -2.004008f;
    light.projection[14] = -1.0f;
  }
  ScanLightName(nodeName, light);
  return light;
}
