// The four light slots the render core binds for each drawn item: the devices light with
// at most four lights, chosen per item from the frame's lights by weight.
#pragma once

#include <cstdint>

inline constexpr int kLightSlots = 4;

struct LightSlot {
  using Handle = uint32_t;

  uint8_t enabled = 0;    // in use for the current item
  uint8_t shadow = 0;     // the bound light casts shadows; nothing submits one that does
  uint8_t projector = 0;  // never set
  float position[3] = {};
  float ambient[4] = {};  // alpha 1
  float diffuse[4] = {};
  float specular[4] = {};
  // "WSlightpos[k]", "light_ambient[k]", "light_diffuse[k]", "light_specular[k]",
  // "decay_equation[k]", and three looked up but never set: "light_projective[k]",
  // "shadowmap[k]", "projector[k]".
  Handle positionParameter = 0, ambientParameter = 0, diffuseParameter = 0, specularParameter = 0,
         decayParameter = 0, projectiveParameter = 0, shadowMapParameter = 0,
         projectorParameter = 0;
};

// What of the slots chooses the 3D effect's light defines, as bits 3 to 14: enabled,
// shadow and projector of slot k at bits 3 + 3k, 4 + 3k and 5 + 3k.
inline uint32_t SlotKey(const LightSlot (&slots)[kLightSlots]) {
  uint32_t key = 0;
  for (int k = 0; k < kLightSlots; ++k) {
    const LightSlot& slot = slots[k];
    key |= (slot.enabled ? 8u : 0u) << (3 * k);
    key |= (slot.enabled && slot.shadow ? 16u : 0u) << (3 * k);
    key |= (slot.enabled && slot.projector ? 32u : 0u) << (3 * k);
  }
  return key;
}
