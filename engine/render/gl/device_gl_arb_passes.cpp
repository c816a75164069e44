// The ARB-program device's pass graph: which passes a technique draws with the textures
// bound now, what every pass sets, and what of it must be sent again.
#include "engine/render/gl/device_gl_arb_passes.h"

#include <algorithm>

#include "engine/render/gl/effect_names.h"

namespace ArbEffects {
namespace {

// Follows a draw from effect handle to OpenGL-ready state. A technique handle is built from the
// effect and a name, FirstPass and NextPass walk its passes, StateOf fills in one pass's units,
// program, lighting and blending, and PlanPass compares that with a SendCache. The walk reads the
// textures in State at each step, so rebinding between steps can change the route. PlanPass marks
// state as sent when it returns, so its plan has to be carried out, in pass order. Folder effects
// bypass the graph: one handle serves as effect, technique and only pass.
constexpr int kLightmapCoordinateSet = 2;
// Stands for kNoSlot (-1) in PlanPass's packed key, where a negative half would disturb the other;
// real slots are 0 to 15, so it cannot collide.
constexpr int64_t kNoSlotKey = 0xFFFF;

bool Has(const State& s, int slot) { return s.HasTexture(slot); }

// After the base passes: self-illumination, else the environment, else done.
uint32_t Tail(const State& s) {
  // Self-illumination goes first because pass 40 leads on to 41 itself; the other order would lose
  // the glow, as 41 ends the chain.
  if (Has(s, kSelfIllumSlot)) return 40;
  if (Has(s, kEnvSlot)) return 41;
  return 0;
}

// The first pass id of a technique id; 0 with nothing to draw; -1 with no graph.
int FirstPassId(uint32_t technique, const State& s, bool dudv) {
  const bool diffuse = Has(s, kDiffuseSlot), light = Has(s, kLightmapSlot);
  switch (technique) {
    // The 2D techniques share their number with their single pass.
    case 20: case 21: case 22: case 23: case 24: case 25: case 26:
      return static_cast<int>(technique);
    case Effects::kOpaque3D:
      // A part without a diffuse texture still gets its base pass while its diffuse alpha is above
      // 0. At alpha 0 only the overlays from Tail remain.
      if (diffuse || s.diffuse[3] > 0) return light ? 32 : 31;
      return static_cast<int>(Tail(s));
    case Effects::kAlphaTested3D:
      return dudv ? 50 : light ? 35 : 33;
    case Effects::kAlphaBlended3D:
    case Effects::kAlphaBlendedDepth3D:
      if (dudv) return 51;
      if (light) return 36;
      // Pass 37 draws diffuse and glow together. A lightmap takes unit 1, so that case returned 36
      // above and gets its glow from pass 40 instead.
      return diffuse && Has(s, kSelfIllumSlot) ? 37 : 34;
    case 40: case 41: case 42: case 43: case 44: case 45:
      // Technique and pass numbers part here: technique 40 is pass 60, not the self-illumination
      // pass 40.
      return static_cast<int>(technique) + 20;
    case Effects::kShadowMap:
      return 80;
    default:
      return -1;
  }
}

uint32_t NextPassId(uint32_t pass, const State& s) {
  const bool light = Has(s, kLightmapSlot);
  switch (pass) {
    case 31: case 32: case 33: case 35: case 34: case 36:
      return Tail(s);
    // After the refraction pass comes the base pass that the technique would have begun with
    // without the dudv bit.
    case 50: return light ? 35 : 33;
    case 51: return light ? 36 : 34;
    case 37:
    case 40:
      // The glow is already drawn by either pass, so going through Tail would add it again after
      // 37 and loop forever after 40.
      return Has(s, kEnvSlot) ? 41 : 0;
    default:
      return 0;
  }
}

void Bind(const State& s, TextureUnit& unit, int slot, int set) {
  unit.slot = slot;
  unit.coordinateSet = set;
  unit.texture = s.slots[slot];
  // With an empty slot the matrix stays the identity, but the slot number is still recorded and
  // counts in PlanPass's texture key.
  if (unit.texture) VertexLighting::SamplingMatrix(s.textureMatrices[slot], unit.texture, unit.matrix);
}

// Texture units 0 and 1 of a pass.
void BindUnits(const State& s, uint32_t id, PassState& p) {
  TextureUnit& u0 = p.units[0];
  TextureUnit& u1 = p.units[1];
  switch (id) {
    case 20: case 21: case 23: case 24: case 25: case 31: case 33: case 34:
    case 60: case 61: case 62: case 63: case 64:
      Bind(s, u0, kDiffuseSlot, 0);
      break;
    case 22: case 26: case 40:
      Bind(s, u0, kSelfIllumSlot, 0);
      break;
    case 32: case 35: case 36:
      if (Has(s, kDiffuseSlot)) {
        Bind(s, u0, kDiffuseSlot, 0);
        Bind(s, u1, kLightmapSlot, kLightmapCoordinateSet);
      } else {
        // The lightmap moves down to unit 0 and unit 1 keeps kNoSlot, which ProgramColumn reads to
        // pick the double-modulate program.
        Bind(s, u0, kLightmapSlot, kLightmapCoordinateSet);
      }
      break;
    case 37:
      Bind(s, u0, kDiffuseSlot, 0);
      Bind(s, u1, kSelfIllumSlot, 0);
      break;
    case 41:
      Bind(s, u0, kEnvSlot, 0);
      u0.sphereMap = true;
      break;
    case 50: case 51: case 65:
      Bind(s, u0, id == 65 ? kDiffuseSlot : kDudvSlot, 0);
      // The grab's rows and the window's run the same way: sampled as they are.
      u1.slot = kScreenSlot;
      // Set without Bind, so the matrix stays the identity; the refraction program works out these
      // coordinates from the window position.
      u1.texture = s.slots[kScreenSlot];
      break;
    default:
      break;
  }
}

// The column of a pass's program; kNoProgram for passes without one.
int ProgramColumn(uint32_t id, const PassState& p) {
  const bool textured = p.units[0].texture != nullptr;
  switch (id) {
    // Passes that sample unit 0 draw the colour alone when it holds nothing: an unbound
    // unit would sample black.
    case 20: case 21: case 22: case 23: case 24: case 25: case 26:
    case 60: case 61: case 62: case 63: case 64:
    case 31: case 33: case 34: case 40: case 41:
      return textured ? kTexturedProgram : kColourProgram;
    case 32: case 35: case 36:
      return p.units[1].slot == kLightmapSlot ? kLightmapProgram : kDoubleModulateProgram;
    case 37: return kSelfIllumProgram;
    case 50: case 51: case 65: return kRefractionProgram;
    case 80: return kColourProgram;
    default: return kNoProgram;
  }
}

void Blend(PassState& p, uint32_t source, uint32_t destination) {
  p.blend = true;
  p.source = source;
  p.destination = destination;
}

void TwoDPass(const State& s, uint32_t id, PassState& p) {
  p.setsColour = true;
  std::copy(s.colour, s.colour + 4, p.colour);
  p.texturing = true;
  // The reference stays 0, so only fragments with zero alpha are dropped.
  p.alphaTest = id == 21;
  switch (id) {
    case 21: Blend(p, kSourceAlpha, kOneMinusSourceAlpha); break;
    case 22: Blend(p, kOne, kOne); break;
    case 23: Blend(p, kDestinationColour, kOneMinusSourceAlpha); break;
    case 24: Blend(p, kDestinationColour, kSourceColour); break;
    case 25: Blend(p, kOne, kOneMinusSourceAlpha); break;
    case 26: Blend(p, kSourceAlpha, kOne); break;
    default: break;
  }
}

void ScenePass(const State& s, Handle pass, uint32_t id, PassState& p) {
  float base[4], unlit[4];
  VertexLighting::BaseColour(s, Has(s, kDiffuseSlot), base);
  VertexLighting::UnlitColour(s, unlit);
  p.lighting = id >= 31 && id <= 37;
  if (p.lighting) {
    p.lightMask = LightMask(pass);
    // A shadow bit counts only when its light is on: lights 0001 with shadows 0011 leave 0001.
    const unsigned shadows = ShadowMask(pass) & p.lightMask;
    for (int k = 0; k < VertexLighting::kLights; ++k) {
      if (!((shadows >> k) & 1)) continue;
      ShadowProjection& shadow = p.shadows[k];
      shadow.on = true;
      shadow.texture = s.slots[kShadowMapSlot + k];
      const float* m = s.textureMatrices[kLightProjective - VertexLighting::kTextureMatrixFirst + k];
      // Transposes the matrix: row 0 takes m[0], m[4], m[8] and m[12].
      for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) shadow.planes[4 * row + c] = m[4 * c + row];
    }
  }
  // Needs lightMask set above; unlit passes arrive here with the mask 0.
  VertexLighting::LightingOf(s, base, p.lightMask, p);

  // Both blended techniques share passes 34, 36 and 37, so only the technique id kept in the
  // handle tells whether depth is written.
  const bool depthWritesOfTechnique = p.technique == Effects::kAlphaBlendedDepth3D;
  p.setsColour = true;
  std::copy(base, base + 4, p.colour);
  switch (id) {
    case 60: Blend(p, kSourceAlpha, kOneMinusSourceAlpha); break;
    case 61: Blend(p, kOne, kOne); break;
    case 62: Blend(p, kDestinationColour, kOneMinusSourceAlpha); break;
    case 63: Blend(p, kDestinationColour, kSourceColour); break;
    case 64: Blend(p, kOne, kOneMinusSourceAlpha); break;
    case 65: Blend(p, kSourceAlpha, kOneMinusSourceAlpha); break;
    case 34:
    case 36:
      p.alphaTest = true;
      Blend(p, kSourceAlpha, kOneMinusSourceAlpha);
      p.depthWrites = depthWritesOfTechnique;
      break;
    case 37:
      // The source factor is one because the self-illumination program has already multiplied the
      // lit colour by its alpha; the glow is added unscaled by the blend.
      Blend(p, kOne, kOneMinusSourceAlpha);
      p.depthWrites = depthWritesOfTechnique;
      break;
    case 33:
    case 35:
      p.alphaTest = true;
      p.alphaReference = 0.5f;
      break;
    case 40:
    case 41:
      Blend(p, kOne, kOne);
      p.depthWrites = false;
      std::copy(unlit, unlit + 4, p.colour);
      break;
    default:
      break;
  }
  if (id >= 60 && id <= 65) {
    // Particles carry their colours in their vertices.
    p.depthWrites = false;
    p.setsColour = false;
  }
  p.texturing = ((id >= 31 && id <= 36) || id == 40 || id == 41) && p.units[0].texture;
}

}  // namespace

Handle TechniqueOf(Handle effect, const char* name) {
  // Must come first: a folder handle has both low bits set and would pass the 2D and 3D tests
  // below.
  if (IsFolderEffect(effect)) return effect;
  const uint32_t id = Effects::TechniqueIdOf(name);
  if (effect & kEffect2D) {
    if (id < Effects::kMain2DFill || id > Effects::kMain2DAddAlpha) return 0;
    return TechniqueHandle(effect, id);
  }
  if (effect & kEffect3D) {
    // The 2D names are not 3D techniques: any such name is an opaque part here.
    const uint32_t id3D = id < Effects::kOpaque3D ? Effects::kOpaque3D : id;
    return TechniqueHandle(effect, id3D);
  }
  return 0;
}

// A result of 0 has two meanings, told apart by `failed`: false for nothing to draw, true for a
// technique without a graph.
Handle FirstPass(Handle technique, const State& s, bool* failed) {
  if (failed) *failed = false;
  if (IsFolderEffect(technique)) return technique;
  const int id = FirstPassId(TechniqueId(technique), s, (technique & kDudvBit) != 0);
  if (id < 0) {
    if (failed) *failed = true;
    return 0;
  }
  return id ? PassHandle(technique & 0xFFFFF, static_cast<uint32_t>(id)) : 0;
}

Handle NextPass(Handle pass, const State& s) {
  if (IsFolderEffect(pass)) return 0;
  const uint32_t next = NextPassId(PassId(pass), s);
  // The mask removes the old pass id, since PassHandle adds: without it, going from 31 to 40 would
  // give 71.
  return next ? PassHandle(pass & 0xFFFFF, next) : 0;
}

PassState StateOf(Handle pass, const State& s) {
  PassState p;
  p.pass = pass;
  if (IsFolderEffect(pass)) return p;
  const uint32_t id = PassId(pass);
  p.id = id;
  p.technique = TechniqueId(pass);
  p.twoD = id >= 20 && id < 30;
  p.vertexColour = (pass & kVertexColourBit) != 0;
  // Lights fill the low four bits and shadows the high four: LIGHT0 with LIGHT0_SHADOW is 4 + 64,
  // which gives 17.
  p.lightBits = (EffectBits(pass) >> 2) & 0xFF;
  BindUnits(s, id, p);
  // Depends on BindUnits having run, as the choice looks at what the units hold.
  const int column = ProgramColumn(id, p);
  if (column != kNoProgram) {
    // The shadow-map pass draws its colour without fog.
    const bool fogged = s.fogEnabled && id != 80;
    // Fog selects the second row: the lightmap program with fog is 7 + 4 = 11.
    p.program = (fogged ? kProgramColumns : 0) + column;
  }
  // Passes 40, 41 and 61 add to the picture, so their fog colour stays black: fully fogged, they
  // add nothing instead of adding the fog colour again.
  if (id != 40 && id != 41 && id != 61) std::copy(s.fogColour, s.fogColour + 3, p.fogColour);
  p.depthTest = id >= 30;
  p.cull = id >= 30 && id != 80 && !s.twoSided;
  if (p.twoD)
    TwoDPass(s, id, p);
  else if (id >= 30)
    ScenePass(s, pass, id, p);
  return p;
}

std::vector<PassState> PassesOf(Handle technique, const State& s) {
  std::vector<PassState> passes;
  // The graph has no cycles; the bound only keeps a broken table from looping.
  for (Handle pass = FirstPass(technique, s); pass && passes.size() < 8;
       pass = NextPass(pass, s))
    passes.push_back(StateOf(pass, s));
  return passes;
}

SendPlan PlanPass(SendCache& cache, const PassState& p) {
  SendPlan plan;
  plan.environment = cache.environmentDirty;
  cache.environmentDirty = false;

  if (cache.vertexColour != static_cast<int>(p.vertexColour)) {
    // Both are marked because the vertex-colour bit switches colour material on ambient and
    // diffuse.
    cache.materialDirty = cache.lightsDirty = true;
    cache.vertexColour = p.vertexColour;
  }
  if (cache.lightBits != static_cast<int>(p.lightBits)) {
    cache.lightsDirty = true;
    cache.lightBits = static_cast<int>(p.lightBits);
  }

  auto slotKey = [](const TextureUnit& u) -> int64_t { return u.slot == kNoSlot ? kNoSlotKey : u.slot; };
  // Diffuse with lightmap gives 2 x 65536 + 0 = 131072. An empty unit 1 gives 4294901760 or more,
  // which is why the key has 64 bits.
  const int64_t key = slotKey(p.units[1]) * 65536 + slotKey(p.units[0]);
  // The key holds slot numbers, not textures, so another texture in the same slot goes unnoticed
  // unless materialDirty is set. This has to be read before the flag is cleared below.
  plan.bindTextures = key != cache.textureKey || cache.materialDirty;
  cache.textureKey = key;

  // 2D passes leave the material and light flags standing for the next 3D pass.
  if (p.id >= 30) {
    if (p.lighting) {
      // Only a lit pass clears this flag, so a change seen during unlit passes waits until lights
      // are next used.
      if (cache.lightsDirty) {
        plan.sendLights = true;
        cache.rememberedLights = p.lightMask;
        cache.lightsDirty = false;
      } else {
        plan.enableRemembered = true;
      }
    }
    plan.fullMaterial = cache.materialDirty;
    cache.materialDirty = false;
  }
  return plan;
}

}  // namespace ArbEffects
