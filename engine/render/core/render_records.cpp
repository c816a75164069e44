// The rules that build queue records: colour bytes, override slot codes, technique and
// list by blend class, particle vertex colours.
#include "engine/render/core/render_records.h"

#include <charconv>
#include <cstring>

#include "engine/render/scene/material_library.h"

void ColorToBytes(const float colour[4], uint8_t out[4]) {
  for (int i = 0; i < 4; ++i) {
    // Clamped first: keeping only the low 8 bits would turn 1.5 into 126. Not a number
    // counts as 0.
    const float c = colour[i] > 1.0f ? 1.0f : (colour[i] > 0.0f ? colour[i] : 0.0f);
    out[i] = static_cast<uint8_t>(static_cast<int>(c * 255.0f));
  }
}

namespace {

// One "%d" of the scanf family: blanks, an optional sign, digits. False, with the text
// and value untouched, when there is no number or it does not fit.
bool ScanInt(const char*& text, int& value) {
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '+' && p[1] != '-') ++p;  // from_chars takes no plus sign
  const char* end = p + std::strlen(p);
  int v = 0;
  const auto [next, error] = std::from_chars(p, end, v);
  if (error != std::errc()) return false;
  value = v;
  text = next;
  return true;
}

}  // namespace

int32_t OverrideSlotCode(const char* slot) {
  int a = 1, b = 0;
  static constexpr char kPrefix[] = "slot_";
  if (slot && std::strncmp(slot, kPrefix, sizeof kPrefix - 1) == 0) {
    const char* p = slot + sizeof kPrefix - 1;
    if (ScanInt(p, a) && *p == '_') {
      ++p;
      ScanInt(p, b);
    }
  }
  // Wrapping arithmetic: an absurd channel gives a code the binding ignores.
  return static_cast<int32_t>(static_cast<uint32_t>(a) * 256u + static_cast<uint32_t>(b));
}

static_assert(ModelMaterial::kOpaque == 0 && ModelMaterial::kAlphaTested == 1 &&
              ModelMaterial::kAlphaBlended == 2);

void ParticleVertexColour(int mode, const float colour[4], float out[4]) {
  const float r = colour[0], g = colour[1], b = colour[2], a = colour[3];
  switch (mode) {
    case 2:
    case 7:  // drawn additively like mode 2
      out[0] = r * a, out[1] = g * a, out[2] = b * a, out[3] = 1.0f;
      return;
    case 3:
    case 5:
      out[0] = r * a, out[1] = g * a, out[2] = b * a, out[3] = a;
      return;
    case 4:
      out[0] = 0.5f * r * a, out[1] = 0.5f * g * a, out[2] = 0.5f * b * a, out[3] = a;
      return;
    case 6:
      out[0] = out[1] = out[2] = 1.0f, out[3] = a;
      return;
    default:
      out[0] = r, out[1] = g, out[2] = b, out[3] = a;
      return;
  }
}
