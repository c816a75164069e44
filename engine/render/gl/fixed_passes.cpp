// The fixed-function pass graph: which passes a technique draws with the textures bound
// now, and what every pass sets.
#include "engine/render/gl/fixed_passes.h"

#include <algorithm>

#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"

namespace FixedFunction {
namespace {

// Lightmaps come from the third texture-coordinate set, the other maps from the first.
constexpr int kLightmapCoordinateSet = 2;
constexpr int kKeepIndex = -2;

// After the base and lightmap passes: self-illumination, else the environment, else done.
Handle Tail(const State& s) {
  // Self-illumination does not displace the environment: pass 40 is followed by 41 when an
  // environment map is bound as well.
  if (s.HasTexture(kSelfIllumSlot)) return 40;
  if (s.HasTexture(kEnvSlot)) return 41;
  return 0;
}

struct PassRow {
  Handle pass;
  int textureIndex;  // kKeepIndex: the previous one
  bool texturing;    // the pass samples its texture when one is bound
  bool lighting;
  // Zero is a real reference: it drops fragments whose alpha is exactly 0, while -1 turns the test
  // off.
  float alpha;       // alpha test reference; negative: no test
  bool blend;
  Blend source, destination;
  DepthWrites depthWrites;
  // The source of the current colour: kNone leaves it alone, kBase and kUnlit are computed from
  // the state, kWhite forces white.
  enum Colour { kNone, kBase, kUnlit, kWhite } colour;
};

using B = Blend;
using D = DepthWrites;
// Blending destination colour with source colour gives 2 x source x destination, so a lightmap
// value of 0.5 leaves the picture unchanged. Passes 25 and 64 use the same blend with plain white,
// which doubles what the pass before them drew. The order of rows does not matter, but the numbers
// do: StateOf treats 31 and above as scene passes.
constexpr PassRow kRows[] = {
    // 2D.
    {20, 0, true, false, -1, false, B::kOne, B::kZero, D::kUnchanged, PassRow::kNone},
    {21, 0, true, false, 0, true, B::kSourceAlpha, B::kOneMinusSourceAlpha, D::kUnchanged, PassRow::kNone},
    {22, 5, true, false, -1, true, B::kOne, B::kOne, D::kUnchanged, PassRow::kNone},
    {23, 0, true, false, -1, true, B::kDestinationColour, B::kOneMinusSourceAlpha, D::kUnchanged, PassRow::kNone},
    {24, 0, true, false, -1, true, B::kDestinationColour, B::kOneMinusSourceAlpha, D::kUnchanged, PassRow::kNone},
    {25, kKeepIndex, false, false, -1, true, B::kDestinationColour, B::kSourceColour, D::kUnchanged, PassRow::kWhite},
    {26, 0, true, false, -1, true, B::kOne, B::kOneMinusSourceAlpha, D::kUnchanged, PassRow::kNone},
    {27, 5, true, false, -1, true, B::kSourceAlpha, B::kOne, D::kUnchanged, PassRow::kNone},
    // 3D parts.
    {31, 0, true, true, -1, false, B::kOne, B::kZero, D::kOn, PassRow::kBase},
    {32, 2, true, false, -1, true, B::kDestinationColour, B::kSourceColour, D::kOn, PassRow::kBase},
    {33, 0, true, true, 0.5f, false, B::kOne, B::kZero, D::kOn, PassRow::kBase},
    {34, 0, true, true, 0, true, B::kSourceAlpha, B::kOneMinusSourceAlpha, D::kOff, PassRow::kBase},
    {35, 2, true, false, -1, true, B::kDestinationColour, B::kSourceColour, D::kOn, PassRow::kBase},
    {36, 0, true, true, 0, true, B::kSourceAlpha, B::kOneMinusSourceAlpha, D::kOn, PassRow::kBase},
    {40, 5, true, false, -1, true, B::kOne, B::kOne, D::kOff, PassRow::kUnlit},
    {41, 9, true, false, -1, true, B::kOne, B::kOne, D::kOff, PassRow::kUnlit},
    // Particles.
    {60, 0, true, false, -1, true, B::kSourceAlpha, B::kOneMinusSourceAlpha, D::kOff, PassRow::kNone},
    {61, 0, true, false, -1, true, B::kOne, B::kOne, D::kOff, PassRow::kNone},
    {62, 0, true, false, -1, true, B::kDestinationColour, B::kOneMinusSourceAlpha, D::kOff, PassRow::kNone},
    {63, 0, true, false, -1, true, B::kDestinationColour, B::kOneMinusSourceAlpha, D::kOff, PassRow::kNone},
    {64, kKeepIndex, false, false, -1, true, B::kDestinationColour, B::kSourceColour, D::kOff, PassRow::kWhite},
    {65, 0, true, false, -1, true, B::kOne, B::kOneMinusSourceAlpha, D::kOff, PassRow::kNone},
};

// Null for a number without a row; StateOf then returns a state with little more than the fog
// colour.
const PassRow* RowOf(Handle pass) {
  for (const PassRow& row : kRows)
    if (row.pass == pass) return &row;
  return nullptr;
}

}  // namespace

Handle FirstPass(uint32_t technique, const State& s) {
  switch (technique) {
    case Effects::kMain2DFill:
    case Effects::kMain2D:
    case Effects::kMain2DAdd:
    case Effects::kMain2DMul:
    case Effects::kMain2DMul2:
      // For these techniques the id is also the number of the pass.
      return technique;
    // Technique 25 cannot use its own number, because pass 25 is the doubling pass that follows
    // 24; hence the shift by one here and in the next case.
    case Effects::kMain2DComposite: return 26;
    case Effects::kMain2DAddAlpha: return 27;
    case Effects::kOpaque3D:
      // Nothing to see of an untextured part that is wholly transparent but what glows.
      if (!s.HasTexture(kDiffuseSlot) && s.diffuse[3] <= 0) return Tail(s);
      return 31;
    case Effects::kAlphaTested3D: return 33;
    case Effects::kAlphaBlended3D: return 34;
    case Effects::kAlphaBlendedDepth3D: return 36;
    case Effects::kParticleAlpha: return 60;
    case Effects::kParticleAdd: return 61;
    case Effects::kParticleMul: return 62;
    case Effects::kParticleMul2x: return 63;
    case Effects::kParticleComp: return 65;
    default: return 0;
  }
}

// Follows the textures bound now. An opaque part with lightmap, self-illumination and environment
// runs 31, 32, 40, 41 and then 0, which ends the drawing; with none of them it is 31 alone.
Handle NextPass(Handle pass, const State& s) {
  switch (pass) {
    case 24: return 25;
    case 31:
    case 33: return s.lightmapBound ? 32 : Tail(s);
    case 34:
    case 36: return s.lightmapBound ? 35 : Tail(s);
    case 32:
    case 35: return Tail(s);
    case 40: return s.HasTexture(kEnvSlot) ? 41 : 0;
    case 63: return 64;
    default: return 0;
  }
}

PassState StateOf(Handle pass, int previousTextureIndex, const State& s) {
  PassState p;
  p.pass = pass;
  // Carried over for the rows that keep the index, so that passes 25 and 64 stay on the slot of
  // the pass before.
  p.textureIndex = previousTextureIndex;
  p.colourMaterial = s.vertexColour;
  // Three components are copied; the fourth keeps its default from PassState.
  std::copy(s.fogColour, s.fogColour + 3, p.fogColour);
  const PassRow* row = RowOf(pass);
  if (!row) return p;

  if (row->textureIndex != kKeepIndex) p.textureIndex = row->textureIndex;
  const int slot = p.textureIndex;
  // A kept index comes from the caller and may lie outside the slots, so it is checked before use.
  // An empty slot leaves the pass without texture and with texturing off.
  if (slot >= 0 && slot < kTextureSlots && s.HasTexture(slot)) {
    p.texture = s.slots[slot];
    // Passes 25 and 64 carry a texture but do not sample it, so their plain white reaches the
    // blend.
    p.texturing = row->texturing;
    VertexLighting::SamplingMatrix(s.textureMatrices[slot], p.texture, p.textureMatrix);
  }
  p.texCoordSet = slot == kLightmapSlot ? kLightmapCoordinateSet : 0;
  p.sphereMap = pass == 41;
  p.lighting = row->lighting;
  p.alphaTest = row->alpha >= 0;
  // The -1 that means no test is raised to 0, so the reference stays within OpenGL's range.
  p.alphaReference = std::max(row->alpha, 0.0f);
  p.blend = row->blend;
  p.source = row->source;
  p.destination = row->destination;
  p.depthWrites = row->depthWrites;
  // Scene passes, which include the particles, get the depth test; the 2D passes, 20 to 27, do
  // not.
  p.scene = pass >= 31;
  p.cull = p.scene && !s.twoSided;
  // These passes add to the picture with factors one and one. Ordinary fog would add its colour
  // again on top of what is already fogged; black fog merely fades the addition out.
  if (pass == 40 || pass == 41 || pass == 61) std::fill(p.fogColour, p.fogColour + 4, 0.0f);

  float base[4];
  // Asks about the diffuse slot even when this pass samples another map, so that the lightmap pass
  // starts from the same base colour as the pass beneath it.
  VertexLighting::BaseColour(s, s.HasTexture(kDiffuseSlot), base);
  switch (row->colour) {
    case PassRow::kBase:
      p.setsColour = true;
      std::copy(base, base + 4, p.colour);
      break;
    case PassRow::kUnlit:
      p.setsColour = true;
      VertexLighting::UnlitColour(s, p.colour);
      break;
    case PassRow::kWhite:
      p.setsColour = true;
      p.forcesWhite = true;
      std::fill(p.colour, p.colour + 4, 1.0f);
      break;
    case PassRow::kNone:
      break;
  }
  // Fills in the lights and material, which ApplyPass reads only when lighting is on.
  if (p.lighting) VertexLighting::LightingOf(s, base, VertexLighting::EnabledLights(s), p);
  return p;
}

std::vector<PassState> PassesOf(uint32_t technique, int textureIndex, const State& s) {
  std::vector<PassState> passes;
  // The graph has no cycles; the bound only keeps a broken table from looping.
  for (Handle pass = FirstPass(technique, s); pass && passes.size() < 8;
       pass = NextPass(pass, s)) {
    passes.push_back(StateOf(pass, textureIndex, s));
    // Handed on to the next pass: for technique 24, pass 24 sets index 0 and pass 25 keeps it.
    textureIndex = passes.back().textureIndex;
  }
  return passes;
}

}  // namespace FixedFunction
