// The fixed-function device's effect model without a display: parameter handles,
// technique ids, stored values and fog, the define latches, the pass graph and the state
// each pass sets.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/fixed_passes.h"

namespace {

namespace FF = FixedFunction;

// Has a nonzero GL name because StoreTexture takes a texture without one as no texture at all. The
// tests share it and change only copies.
DeviceTexture gTexture = [] {
  DeviceTexture t;
  t.glName = 7;
  return t;
}();

// Which textures a test part has bound. Members left out of the braces are false and the opacity
// is 1, so {true} means an opaque part with a diffuse texture alone.
struct Textures {
  bool diffuse, lightmap, self, env;
  float opacity = 1;
};

FF::State StateWith(const Textures& t) {
  FF::State s;
  if (t.diffuse) FF::StoreTexture(s, FF::kDiffuseTexture, &gTexture);
  if (t.lightmap) FF::StoreTexture(s, FF::kLightmapTexture, &gTexture);
  if (t.self) FF::StoreTexture(s, FF::kSelfIllumTexture, &gTexture);
  if (t.env) FF::StoreTexture(s, FF::kEnvTexture, &gTexture);
  // The opacity travels as the alpha of the diffuse colour, which is what decides whether an
  // untextured base is drawn. Tests that store their own diffuse colour later replace it.
  const float diffuse[4] = {1, 1, 1, t.opacity};
  FF::StoreParameter(s, FF::kDiffuseColour, diffuse, 4);
  return s;
}

// Reduces the passes to their ids in drawing order, so a comparison of two lists checks the order
// as well as the choice.
std::vector<uint32_t> PassIds(uint32_t technique, const FF::State& s) {
  std::vector<uint32_t> ids;
  for (const FF::PassState& p : FF::PassesOf(technique, -1, s)) ids.push_back(p.pass);
  return ids;
}

struct GraphCase {
  const char* what;
  const char* technique;
  Textures textures;
  std::vector<uint32_t> passes;
};

TEST(FixedPassGraph, PassesFollowTheTechniqueAndTheBoundTextures) {
  // Each bound texture adds its pass after the base: with all four, main gives 31, 32, 40, 41. The
  // opaque base drops out only when it has no diffuse texture and the opacity is 0, while alpha1
  // keeps its base 33 even then. The lightmap pass depends on the base: 32 after opaque and
  // alpha-tested ones, 35 after blended ones.
  const GraphCase cases[] = {
      {"opaque, diffuse only", "main", {true, false, false, false}, {31}},
      {"lit base then the lightmap multiply", "main", {true, true, false, false}, {31, 32}},
      {"then self-illumination", "main", {true, true, true, false}, {31, 32, 40}},
      {"then the environment", "main", {true, true, true, true}, {31, 32, 40, 41}},
      {"environment without self-illumination", "add", {true, false, false, true}, {31, 41}},
      {"untextured and transparent", "main", {false, false, false, false, 0}, {}},
      {"untextured, transparent, glowing", "main", {false, false, true, false, 0}, {40}},
      {"untextured but visible", "main", {false, false, false, false, 0.5f}, {31}},
      {"any other 3D name is opaque", "chrome", {true, true, false, false}, {31, 32}},
      {"alpha-tested with a lightmap", "alpha1", {true, true, false, false}, {33, 32}},
      {"alpha-tested, transparent", "alpha1add", {false, false, false, false, 0}, {33}},
      {"alpha-blended with a lightmap", "alpha8", {true, true, true, false}, {34, 35, 40}},
      {"alpha-blended with depth writes", "alpha8ZW", {true, false, false, false}, {36}},
      {"the same with a lightmap", "alpha8addZW", {true, true, false, false}, {36, 35}},
      {"2D fill", "main2d_fill", {true}, {20}},
      {"2D alpha", "main2d", {true}, {21}},
      {"2D additive", "main2d_add", {}, {22}},
      {"2D multiply", "main2d_mul", {true}, {23}},
      {"2D multiply twice: then untextured white", "main2d_mul2", {true}, {24, 25}},
      {"2D composite", "main2d_composite", {true}, {26}},
      {"2D additive by alpha", "main2d_add_alpha", {}, {27}},
      {"particles, alpha", "particle_alpha", {true, true, true, true}, {60}},
      {"particles, additive", "particle_add", {true}, {61}},
      {"particles, multiply", "particle_mul", {true}, {62}},
      {"particles, multiply twice", "particle_mul2x", {true}, {63, 64}},
      {"particles, composite", "particle_comp", {true}, {65}},
      {"no refraction here", "particle_dudv", {true}, {}},
      {"no shadow maps here", "shadowmap", {true}, {}},
  };
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(PassIds(FF::TechniqueOf(c.technique), StateWith(c.textures)), c.passes);
  }
}

TEST(FixedPassGraph, TechniqueIdsComeFromTheSharedTable) {
  EXPECT_EQ(FF::TechniqueOf("main2d_composite"), 25u);
  EXPECT_EQ(FF::TechniqueOf("alpha8ZW"), 36u);
  EXPECT_EQ(FF::TechniqueOf("particle_comp"), 44u);
  // Two ids lead to no passes in different ways: particle_dudv has no technique and gives 0, while
  // shadowmap has the id 50 but nothing to draw. An unknown name gives 30 rather than 0, so a part
  // that asks for it is still drawn.
  EXPECT_EQ(FF::TechniqueOf("particle_dudv"), 0u);
  EXPECT_EQ(FF::TechniqueOf("shadowmap"), 50u);
  EXPECT_EQ(FF::TechniqueOf("no such technique"), 30u);
}

TEST(FixedParameters, NamesGiveTheDeviceHandles) {
  // The light handles go down by 4 for each light from a base of their own: WSlightpos[3] is -16 -
  // 3 * 4 = -28 and light_diffuse[2] is -48 - 2 * 4 = -56. There are four lights, so index 4 gives
  // 0, as do a missing index and characters after the bracket. The handle 0 means that the device
  // has no such parameter.
  const struct {
    const char* name;
    int32_t handle;
  } cases[] = {
      {"model_matrix", 2048},        {"diffuse", 1},
      {"lightmap", 3},               {"selfillum", 6},
      {"envmap", 10},                {"texture_matrix_dif", 1024},
      {"texture_matrix_light", 1026}, {"texture_matrix_self", 1029},
      {"color", -1},                 {"color_diffuse", -2},
      {"color_ambient", -3},         {"color_specular", -4},
      {"global_ambient", -5},        {"WSlightpos[0]", -16},
      {"WSlightpos[3]", -28},        {"light_ambient[1]", -36},
      {"light_diffuse[2]", -56},     {"light_specular[0]", -64},
      {"decay_equation[3]", -92},    {"fog", -96},
      {"fog_color", -97},            {"specular_level", -256},
      {"specular_power", -257},      {"WSlightpos[4]", 0},
      {"WSlightpos[1]x", 0},         {"light_ambient[]", 0},
      {"dudv", 0},                   {"screen_background", 0},
      {"texture_matrix_screenspace", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Handles are unsigned. The cast lets the table give those at the top of the range as small
    // negative numbers.
    EXPECT_EQ(static_cast<int32_t>(FF::ParameterHandleOf(c.name)), c.handle);
  }
  EXPECT_EQ(FF::ParameterHandleOf(nullptr), 0u);
}

TEST(FixedParameters, FogFollowsItsMode) {
  const float exponential[4] = {1, 0, 100, 0};
  // The second and third values are distances, 0 and 100 here, and the density is 5.5451775
  // divided by their sum, 100.
  FF::FogSettings fog = FF::FogFrom(exponential);
  EXPECT_EQ(fog.mode, FF::FogSettings::kExponential);
  EXPECT_FLOAT_EQ(fog.density, 0.055451775f);

  const float squared[4] = {2, 10, 10, 0};
  fog = FF::FogFrom(squared);
  EXPECT_EQ(fog.mode, FF::FogSettings::kSquaredExponential);
  // The distances add up to 10 + 10 = 20, and this mode divides by that twice: 5.5451775 / 400 is
  // about 0.01386.
  EXPECT_FLOAT_EQ(fog.density, 5.5451775f / 20 / 20);

  // 0.9 becomes 0, the linear mode, where rounding would have made it 1, the exponential one.
  // Linear fog takes its two distances as they are, without a density.
  const float linear[4] = {0.9f, 5, 50, 0};  // the mode is truncated
  fog = FF::FogFrom(linear);
  EXPECT_EQ(fog.mode, FF::FogSettings::kLinear);
  EXPECT_FLOAT_EQ(fog.start, 5);
  EXPECT_FLOAT_EQ(fog.end, 50);

  // The modes are 0, 1 and 2, so these are the nearest whole values outside on either side, and
  // both turn the fog off.
  for (float mode : {-1.0f, 3.0f}) {
    const float off[4] = {mode, 0, 100, 0};
    EXPECT_EQ(FF::FogFrom(off).mode, FF::FogSettings::kOff) << mode;
  }
}

TEST(FixedParameters, AMirroredModelMatrixTurnsTheCulledFaceUntilOneIsNot) {
  FF::State s;
  // Three rows of four, with the translation at the end of each row. A matrix mirrors when the
  // determinant of its 3x3 part is negative: it is -1 for this one and for the swapped axes, and 8
  // for the plain scale by 2.
  const float mirrored[12] = {-1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0};
  const float turned[12] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};  // x and y swapped: mirrored too
  const float plain[12] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0};
  EXPECT_EQ(FF::StoreParameter(s, FF::kModelMatrix, mirrored, 12).change, FF::Change::kMirroring);
  EXPECT_TRUE(s.mirrored);
  EXPECT_FLOAT_EQ(s.model[3], 3);
  // Still mirrored, so only the matrix counts as changed. kMirroring is reported just when the
  // state turns over, which is when the culled face has to be set anew.
  EXPECT_EQ(FF::StoreParameter(s, FF::kModelMatrix, turned, 12).change, FF::Change::kModelMatrix);
  EXPECT_TRUE(s.mirrored);
  EXPECT_EQ(FF::StoreParameter(s, FF::kModelMatrix, plain, 12).change, FF::Change::kMirroring);
  EXPECT_FALSE(s.mirrored);
}

TEST(FixedParameters, ValuesAreKeptByTheirHandles) {
  FF::State s;
  const float light[4] = {1, 2, 3, 4};
  // Three values are enough for a position. The fourth is set to 1 by the store itself, so the 4
  // in the array never arrives.
  EXPECT_EQ(FF::StoreParameter(s, FF::LightHandle(FF::LightPart::kPosition, 2), light, 3).change,
            FF::Change::kLightPosition);
  EXPECT_FLOAT_EQ(s.lights[2].position[2], 3);
  EXPECT_FLOAT_EQ(s.lights[2].position[3], 1);  // a point, whatever was given
  const FF::Stored decay = FF::StoreParameter(s, FF::LightHandle(FF::LightPart::kDecay, 1), light, 4);
  EXPECT_EQ(decay.change, FF::Change::kLightDecay);
  // The result names the light as well as the kind of change, so the caller can update that one
  // light.
  EXPECT_EQ(decay.light, 1);
  FF::StoreParameter(s, FF::LightHandle(FF::LightPart::kSpecular, 3), light, 4);
  EXPECT_FLOAT_EQ(s.lights[3].specular[2], 3);
  const float white[4] = {1, 0.5f, 0.25f, 0.5f};
  EXPECT_EQ(FF::StoreParameter(s, FF::kColour, white, 4).change, FF::Change::kColour);
  EXPECT_FLOAT_EQ(s.colour[3], 0.5f);
  float matrix[16] = {};
  // Element 13 lies in the last group of four, where a texture matrix keeps its offset in v.
  matrix[13] = 0.25f;
  FF::StoreParameter(s, FF::kTextureMatrixLight, matrix, 16);
  EXPECT_FLOAT_EQ(s.textureMatrices[2][13], 0.25f);
  const float level = 3;
  FF::StoreParameter(s, FF::kSpecularLevel, &level, 1);
  EXPECT_FLOAT_EQ(s.specularLevel, 3);
  // Unknown handles, and too few values, leave everything else as it was.
  EXPECT_EQ(FF::StoreParameter(s, 0, white, 4).change, FF::Change::kNone);
  EXPECT_EQ(FF::StoreParameter(s, FF::Negative(-300), white, 4).change, FF::Change::kNone);
  FF::StoreParameter(s, FF::kColour, white, 1);
  EXPECT_FLOAT_EQ(s.colour[1], 0.5f);
}

TEST(FixedParameters, TexturesWithoutANameClearTheirSlot) {
  FF::State s;
  DeviceTexture unnamed;
  EXPECT_TRUE(FF::StoreTexture(s, FF::kLightmapTexture, &gTexture));
  EXPECT_TRUE(s.lightmapBound);
  // True means that the handle is a texture handle, not that something is bound: the slot has just
  // been emptied. Both the pointer and the bound flag must go, since the flag decides whether the
  // lightmap pass is drawn.
  EXPECT_TRUE(FF::StoreTexture(s, FF::kLightmapTexture, &unnamed));
  EXPECT_FALSE(s.lightmapBound);
  EXPECT_EQ(s.slots[FF::kLightmapSlot], nullptr);
  // Texture handles run from 1 to 16, so 16 is the last one accepted, and 0 and 17 are refused.
  EXPECT_TRUE(FF::StoreTexture(s, 16, &gTexture));
  EXPECT_FALSE(FF::StoreTexture(s, 17, &gTexture));
  EXPECT_FALSE(FF::StoreTexture(s, 0, &gTexture));
}

TEST(FixedParameters, The3DEffectsDefinesLatchLightsColoursAndSides) {
  FF::State s;
  FF::EffectLatch latch;
  // One flag for each name in the define list, at the same position. The latch finds a name's
  // position in the list and reads the flag there.
  int32_t flags[Effects::kDefineCount] = {};
  flags[Effects::LightDefine(1)] = 1;
  flags[Effects::LightDefine(3)] = 1;
  flags[Effects::kVertexColour] = 1;
  latch.Latch(s, Effects::kDefines3D, flags, Effects::k3D);
  EXPECT_FALSE(s.lights[0].enabled);
  EXPECT_TRUE(s.lights[1].enabled);
  EXPECT_TRUE(s.lights[3].enabled);
  EXPECT_TRUE(s.vertexColour);
  EXPECT_FALSE(s.twoSided);

  // The 2D effect and calls without both lists keep the latches.
  int32_t none[Effects::kDefineCount] = {};
  // All flags are 0 here, so if any of these three calls were latched, light 1 would go off and
  // the check below would fail.
  latch.Latch(s, Effects::kDefines3D, none, Effects::k2D);
  latch.Latch(s, nullptr, none, Effects::k3D);
  latch.Latch(s, Effects::kDefines3D, nullptr, Effects::k3D);
  EXPECT_TRUE(s.lights[1].enabled);

  // Another list is searched again.
  const char* const other[] = {"TWOSIDE", "LIGHT0", nullptr};
  // TWOSIDE is now at position 0 and LIGHT0 at 1, so positions remembered from the first list
  // would read the wrong flags. What the new list doesn't name goes off: light 1 and the vertex
  // colour were on until this call.
  const int32_t otherFlags[] = {1, 1};
  latch.Latch(s, other, otherFlags, "mine");
  EXPECT_TRUE(s.twoSided);
  EXPECT_TRUE(s.lights[0].enabled);
  EXPECT_FALSE(s.lights[1].enabled);
  EXPECT_FALSE(s.vertexColour);
}

TEST(FixedPassState, TheLitBaseAndLightmapPassesSetWhatTheyDraw) {
  FF::State s = StateWith({true, true, false, false});
  const float colour[4] = {0.5f, 1, 1, 1}, ambient[3] = {0.1f, 0.2f, 0.3f},
              specular[3] = {1, 0.5f, 0}, level = 2, power = 30, global[3] = {0.4f, 0.4f, 0.4f},
              fog[3] = {0.2f, 0.3f, 0.4f};
  FF::StoreParameter(s, FF::kColour, colour, 4);
  FF::StoreParameter(s, FF::kAmbientColour, ambient, 3);
  FF::StoreParameter(s, FF::kSpecularColour, specular, 3);
  FF::StoreParameter(s, FF::kSpecularLevel, &level, 1);
  FF::StoreParameter(s, FF::kSpecularPower, &power, 1);
  FF::StoreParameter(s, FF::kGlobalAmbient, global, 3);
  FF::StoreParameter(s, FF::kFogColour, fog, 3);
  FF::StoreParameter(s, FF::LightHandle(FF::LightPart::kDiffuse, 2), colour, 4);
  // Switched on directly, without the latch. Light 0 is left off to show that each light keeps its
  // own state.
  s.lights[2].enabled = true;

  const std::vector<FF::PassState> passes = FF::PassesOf(FF::TechniqueOf("main"), -1, s);
  ASSERT_EQ(passes.size(), 2u);
  const FF::PassState& base = passes[0];
  EXPECT_EQ(base.textureIndex, FF::kDiffuseSlot);
  EXPECT_TRUE(base.texturing);
  EXPECT_EQ(base.texCoordSet, 0);
  EXPECT_TRUE(base.lighting);
  EXPECT_FALSE(base.blend);
  EXPECT_FALSE(base.alphaTest);
  EXPECT_EQ(base.depthWrites, FF::DepthWrites::kOn);
  EXPECT_TRUE(base.scene);
  EXPECT_TRUE(base.cull);
  // With a diffuse texture the colour alone is the base colour.
  EXPECT_FLOAT_EQ(base.colour[0], 0.5f);
  EXPECT_FLOAT_EQ(base.materialDiffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(base.materialAmbient[2], 0.3f);
  // Only three values were stored for the ambient colour, so the alpha has to be filled in as 1.
  EXPECT_FLOAT_EQ(base.materialAmbient[3], 1);
  // The specular colour is multiplied by the level: 1 * 2 = 2 and 0.5 * 2 = 1. The first result is
  // above 1 and isn't clamped here.
  EXPECT_FLOAT_EQ(base.materialSpecular[0], 2);
  EXPECT_FLOAT_EQ(base.materialSpecular[1], 1);
  EXPECT_FLOAT_EQ(base.shininess, 30);
  EXPECT_FLOAT_EQ(base.sceneAmbient[1], 0.4f);
  EXPECT_FALSE(base.lights[0].on);
  EXPECT_TRUE(base.lights[2].on);
  EXPECT_FLOAT_EQ(base.lights[2].diffuse[0], 0.5f);
  EXPECT_FLOAT_EQ(base.lights[2].diffuse[3], 1);
  EXPECT_FLOAT_EQ(base.fogColour[2], 0.4f);

  const FF::PassState& lightmap = passes[1];
  EXPECT_EQ(lightmap.textureIndex, FF::kLightmapSlot);
  EXPECT_EQ(lightmap.texCoordSet, 2);
  EXPECT_FALSE(lightmap.lighting);
  EXPECT_TRUE(lightmap.blend);
  // The source times the destination plus the destination times the source gives twice their
  // product. A lightmap value of 0.5 therefore leaves the base as it is, and brighter ones lighten
  // it.
  EXPECT_EQ(lightmap.source, FF::Blend::kDestinationColour);
  EXPECT_EQ(lightmap.destination, FF::Blend::kSourceColour);
}

TEST(FixedPassState, UntexturedPartsTakeTheMaterialColourAndGlowPremultiplied) {
  FF::State s = StateWith({false, false, true, false, 0.5f});
  const float colour[4] = {1, 0.5f, 1, 0.5f}, diffuse[4] = {0.5f, 0.5f, 1, 0.5f};
  FF::StoreParameter(s, FF::kColour, colour, 4);
  // Replaces the diffuse colour that StateWith stored. Its alpha isn't 0, so the base pass is
  // drawn even without a diffuse texture.
  FF::StoreParameter(s, FF::kDiffuseColour, diffuse, 4);
  s.twoSided = true;
  const std::vector<FF::PassState> passes = FF::PassesOf(FF::TechniqueOf("main"), -1, s);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_FALSE(passes[0].texturing);  // the diffuse slot is empty
  EXPECT_FALSE(passes[0].cull);       // two-sided
  // Without a diffuse texture the base is the colour times the diffuse colour, alpha included: 0.5
  // * 0.5 = 0.25 in the second and in the last component.
  const float base[4] = {0.5f, 0.25f, 1, 0.25f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(passes[0].colour[i], base[i]) << i;
  const FF::PassState& glow = passes[1];
  EXPECT_EQ(glow.pass, 40u);
  EXPECT_EQ(glow.textureIndex, FF::kSelfIllumSlot);
  EXPECT_EQ(glow.depthWrites, FF::DepthWrites::kOff);
  // The glow leaves out the diffuse colour and multiplies red, green and blue by the colour's own
  // alpha of 0.5, so 1, 0.5, 1 become 0.5, 0.25, 0.5. The alpha itself stays 0.5.
  const float unlit[4] = {0.5f, 0.25f, 0.5f, 0.5f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(glow.colour[i], unlit[i]) << i;
  // Fading to black takes the glow away with distance. With the real fog colour, the pass would
  // add the fog a second time over the base.
  for (float f : glow.fogColour) EXPECT_FLOAT_EQ(f, 0);  // additive passes fog to black
}

TEST(FixedPassState, WhitePassesKeepThePreviousTextureAndDrawUntextured) {
  FF::State s = StateWith({true});
  const std::vector<FF::PassState> passes = FF::PassesOf(FF::TechniqueOf("main2d_mul2"), -1, s);
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_TRUE(passes[0].texturing);
  EXPECT_FALSE(passes[0].forcesWhite);
  // 2D passes leave the depth writes as they find them and take no scene settings, unlike the
  // opaque base pass, which turns the writes on.
  EXPECT_EQ(passes[0].depthWrites, FF::DepthWrites::kUnchanged);
  EXPECT_FALSE(passes[0].scene);
  // The index stays at the diffuse slot although nothing is sampled, so the white pass doesn't
  // cause a change of texture. Its white comes from the forced colour alone.
  EXPECT_EQ(passes[1].textureIndex, FF::kDiffuseSlot);
  EXPECT_FALSE(passes[1].texturing);
  EXPECT_TRUE(passes[1].forcesWhite);
  for (float c : passes[1].colour) EXPECT_FLOAT_EQ(c, 1);
  // A white pass reached first keeps whatever index came before.
  EXPECT_EQ(FF::StateOf(64, 9, s).textureIndex, 9);
}

TEST(FixedPassState, EnvironmentPassesGenerateSphereCoordinates) {
  FF::State s = StateWith({true, false, false, true});
  // The pass names its own slot, so the index 0 given as the one before it has no effect on the
  // result.
  const FF::PassState env = FF::StateOf(41, 0, s);
  EXPECT_EQ(env.textureIndex, FF::kEnvSlot);
  EXPECT_TRUE(env.sphereMap);
  EXPECT_TRUE(env.texturing);
  EXPECT_FALSE(FF::StateOf(31, 0, s).sphereMap);
}

TEST(FixedPassState, AFlippedTextureIsReadUpsideDown) {
  FF::State s;
  // A copy, so that the shared texture stays unflipped. It keeps the GL name, without which the
  // slot would be empty.
  DeviceTexture flipped = gTexture;
  flipped.flipped = 1;
  FF::StoreTexture(s, FF::kDiffuseTexture, &flipped);
  // Scale about the centre and an offset, as texture animation gives.
  const float animated[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0.5f, 0.25f, 0, 1};
  FF::StoreParameter(s, FF::kTextureMatrixDif, animated, 16);
  const FF::PassState p = FF::StateOf(21, -1, s);
  // (u, v) to (2u + 0.5, 1 - (3v + 0.25)).
  const float expected[16] = {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 1, 0, 0.5f, 0.75f, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(p.textureMatrix[i], expected[i]) << i;

  // The stored matrix was never altered, as the turn is worked out each time from the texture in
  // the slot. Binding an unflipped texture is enough to bring the scale of 3 back.
  FF::StoreTexture(s, FF::kDiffuseTexture, &gTexture);
  EXPECT_FLOAT_EQ(FF::StateOf(21, -1, s).textureMatrix[5], 3);
}

TEST(FixedPassState, PassesWithoutARowChangeNothing) {
  FF::State s = StateWith({true});
  // No pass has the id 99. The result keeps the index it was given and leaves the rest off, even
  // though a diffuse texture is bound.
  const FF::PassState p = FF::StateOf(99, 5, s);
  EXPECT_EQ(p.textureIndex, 5);
  EXPECT_FALSE(p.texturing);
  EXPECT_FALSE(p.blend);
  EXPECT_FALSE(p.setsColour);
  // Technique 0 is what a name without a technique gives, and it must draw nothing whatever is
  // bound.
  EXPECT_TRUE(FF::PassesOf(0, -1, s).empty());
}

}  // namespace
