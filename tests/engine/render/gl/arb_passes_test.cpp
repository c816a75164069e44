// The ARB-program device's effect model without a display: effect, technique and pass
// handles, parameter handles, fog and custom values, the define bits, the pass graph with
// each pass's units, program and blending, the re-sending bookkeeping, the built-in
// program texts, the shader-folder reader and the folder effects' first request.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/device_gl_arb.h"
#include "engine/render/gl/device_gl_arb_passes.h"
#include "engine/render/gl/device_gl_arb_programs.h"
#include "tests/support/temp_dir.h"

namespace {

namespace AE = ArbEffects;

// A nonzero GL name is what makes a texture count as bound. Nothing here reaches a driver, so the
// number only has to differ from zero.
DeviceTexture gTexture = [] {
  DeviceTexture t;
  t.glName = 7;
  return t;
}();

// The cases fill this by position, in the order diffuse, lightmap, self-illumination, environment,
// opacity. A new field belongs at the end, or the existing rows change their meaning.
struct Bound {
  bool diffuse = false, lightmap = false, self = false, env = false;
  float opacity = 1;
};

// Builds a state through the same store functions the device uses. The dudv map and the screen
// background are bound in every case, so refraction passes appear or stay away by the effect bit
// or the technique alone.
AE::State StateWith(const Bound& b) {
  AE::State s;
  if (b.diffuse) AE::StoreTexture(s, AE::kDiffuseTexture, &gTexture);
  if (b.lightmap) AE::StoreTexture(s, AE::kLightmapTexture, &gTexture);
  if (b.self) AE::StoreTexture(s, AE::kSelfIllumTexture, &gTexture);
  if (b.env) AE::StoreTexture(s, AE::kEnvTexture, &gTexture);
  AE::StoreTexture(s, AE::kDudvTexture, &gTexture);
  AE::StoreTexture(s, AE::kScreenBackgroundTexture, &gTexture);
  const float diffuse[4] = {1, 1, 1, b.opacity};
  AE::StoreParameter(s, VertexLighting::kDiffuseColour, diffuse, 4);
  return s;
}

// The conditional binds more loosely than the bit-or, so effectBits are added to the 3D effect
// only and dropped for names starting with main2d. Particle and shadow map techniques belong to
// the 3D effect.
AE::Handle Technique(const char* name, AE::Handle effectBits = 0) {
  const bool twoD = std::strncmp(name, "main2d", 6) == 0;
  return AE::TechniqueOf(twoD ? AE::kEffect2D : AE::kEffect3D | effectBits, name);
}

std::vector<uint32_t> PassIds(AE::Handle technique, const AE::State& s) {
  std::vector<uint32_t> ids;
  for (const AE::PassState& p : AE::PassesOf(technique, s)) ids.push_back(p.id);
  return ids;
}

// Each row gives a technique, the bound textures and the exact list of passes in drawing order. A
// base pass comes first, or a refraction pass before it; glow (40) and environment (41) follow as
// passes of their own.
TEST(ArbPassGraph, PassesFollowTheTechniqueTheBoundTexturesAndTheEffect) {
  struct Case {
    const char* what;
    const char* technique;
    bool dudv;
    Bound bound;
    std::vector<uint32_t> passes;
  };
  // The base pass depends on the technique and the lightmap: 31 or 32 for opaque parts, 33 or 35
  // alpha-tested, 34 or 36 blended. Blended parts fold the glow into pass 37 only with a diffuse
  // texture, no lightmap and no refraction. An untextured opaque part with opacity 0 loses its
  // base pass, yet its glow is still drawn.
  const Case cases[] = {
      {"opaque, diffuse", "main", false, {true}, {31}},
      {"opaque with a lightmap in one pass", "main", false, {true, true}, {32}},
      {"then self-illumination", "main", false, {true, true, true}, {32, 40}},
      {"then the environment", "main", false, {true, true, true, true}, {32, 40, 41}},
      {"environment without self-illumination", "add", false, {true, false, false, true}, {31, 41}},
      {"a lightmap alone", "main", false, {false, true}, {32}},
      {"untextured and transparent", "main", false, {false, false, false, false, 0}, {}},
      {"untextured, transparent, glowing", "main", false, {false, false, true, false, 0}, {40}},
      {"untextured but visible", "main", false, {false, false, false, false, 0.5f}, {31}},
      {"any other 3D name is opaque", "chrome", false, {true}, {31}},
      {"alpha-tested", "alpha1", false, {true}, {33}},
      {"alpha-tested with a lightmap", "alpha1add", false, {true, true}, {35}},
      {"alpha-tested refraction first", "alpha1", true, {true}, {50, 33}},
      {"the same with a lightmap", "alpha1", true, {true, true, true}, {50, 35, 40}},
      {"alpha-blended", "alpha8", false, {true}, {34}},
      {"alpha-blended diffuse and glow in one pass", "alpha8", false, {true, false, true}, {37}},
      {"then the environment", "alpha8", false, {true, false, true, true}, {37, 41}},
      {"alpha-blended with a lightmap", "alpha8add", false, {true, true, true}, {36, 40}},
      {"glow without diffuse is a tail", "alpha8", false, {false, false, true}, {34, 40}},
      {"alpha-blended refraction first", "alpha8", true, {true, false, true}, {51, 34, 40}},
      {"the same with a lightmap", "alpha8ZW", true, {true, true}, {51, 36}},
      {"alpha-blended with depth writes", "alpha8ZW", false, {true}, {34}},
      {"2D fill", "main2d_fill", false, {true}, {20}},
      {"2D alpha", "main2d", false, {true}, {21}},
      {"2D additive", "main2d_add", false, {}, {22}},
      {"2D multiply", "main2d_mul", false, {true}, {23}},
      {"2D multiply twice in one pass", "main2d_mul2", false, {true}, {24}},
      {"2D composite", "main2d_composite", false, {true}, {25}},
      {"2D additive by alpha", "main2d_add_alpha", false, {}, {26}},
      {"particles, alpha", "particle_alpha", false, {true, true, true, true}, {60}},
      {"particles, additive", "particle_add", false, {true}, {61}},
      {"particles, multiply", "particle_mul", false, {true}, {62}},
      {"particles, multiply twice", "particle_mul2x", false, {true}, {63}},
      {"particles, composite", "particle_comp", false, {true}, {64}},
      {"particles, refraction", "particle_dudv", false, {true}, {65}},
      {"shadow maps", "shadowmap", false, {true}, {80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared, so a surplus pass or a changed order fails as well as a missing
    // one.
    EXPECT_EQ(PassIds(Technique(c.technique, c.dudv ? AE::kDudvBit : 0), StateWith(c.bound)),
              c.passes);
  }
}

TEST(ArbPassGraph, HandlesCarryTheEffectTheTechniqueAndThePass) {
  const AE::Handle effect = AE::kEffect3D | AE::kLightBit | AE::kVertexColourBit;
  const AE::Handle technique = AE::TechniqueOf(effect, "alpha8ZW");
  // A handle is three fields in one number: the effect bits below 4096, the technique times 4096,
  // and the pass times 1048576. The name alpha8ZW has technique number 36.
  EXPECT_EQ(technique, effect + 36u * 4096);
  const AE::State s = StateWith({true, true});
  // Diffuse with a lightmap on a blended part selects pass 36, which here happens to equal the
  // technique number; the two are separate fields.
  const AE::Handle pass = AE::FirstPass(technique, s);
  EXPECT_EQ(pass, technique + 36u * 1048576);
  EXPECT_EQ(AE::EffectBits(pass), effect);
  EXPECT_EQ(AE::TechniqueId(pass), 36u);

  EXPECT_EQ(AE::TechniqueOf(AE::kEffect2D, "main2d_add_alpha"), 2u + 26 * 4096);
  // A 2D name on the 3D effect is an opaque part.
  EXPECT_EQ(AE::TechniqueOf(AE::kEffect3D, "main2d_add"), 1u + 30 * 4096);
  // Outside the 2D family on the 2D effect, and anything on no effect, there is none.
  EXPECT_EQ(AE::TechniqueOf(AE::kEffect2D, "main"), 0u);
  EXPECT_EQ(AE::TechniqueOf(0, "main"), 0u);
  // A folder effect is its own technique and its own one pass.
  const AE::Handle folder = AE::FolderEffect(2);
  // The two lowest bits tell the kinds apart: 1 for 3D, 2 for 2D, 3 for a folder effect. The
  // folder index sits above them, so index 2 gives 4 * 2 + 3 = 11.
  EXPECT_EQ(folder, 11u);
  EXPECT_EQ(AE::TechniqueOf(folder, "main"), folder);
  EXPECT_EQ(AE::FirstPass(folder, s), folder);
  EXPECT_EQ(AE::NextPass(folder, s), 0u);

  // A result of 0 has two meanings, and this flag separates them: technique 99 does not exist and
  // sets it, while a known technique with nothing to draw must set it back to false. It still
  // holds true from the first call when the second one runs.
  bool failed = false;
  EXPECT_EQ(AE::FirstPass(AE::TechniqueHandle(AE::kEffect3D, 99), s, &failed), 0u);
  EXPECT_TRUE(failed);
  AE::FirstPass(AE::TechniqueOf(AE::kEffect3D, "main"), StateWith({false, false, false, false, 0}),
                &failed);
  EXPECT_FALSE(failed);  // nothing to draw is no failure
}

TEST(ArbParameters, NamesGiveTheDeviceHandles) {
  // Handles are written as signed numbers here because those of colours, lights and fog are
  // negative. Texture handles run from 1 to 10, their matrices start at 1024, and custom N is 2048
  // + N, so custom17 is 2065. Names that are unknown, out of range, without digits or with
  // anything else after the number give 0.
  const struct {
    const char* name;
    int32_t handle;
  } cases[] = {
      {"model_matrix", 4096},        {"diffuse", 1},
      {"dudv", 2},                   {"lightmap", 3},
      {"screen_background", 4},      {"envmap", 5},
      {"selfillum", 6},              {"shadowmap[0]", 7},
      {"shadowmap[3]", 10},          {"texture_matrix_dif", 1024},
      {"texture_matrix_dudv", 1025}, {"texture_matrix_light", 1026},
      {"texture_matrix_self", 1029}, {"light_projective[0]", 1030},
      {"light_projective[3]", 1033}, {"color", -1},
      {"global_ambient", -5},        {"WSlightpos[2]", -24},
      {"decay_equation[1]", -84},    {"fog", -96},
      {"fog_color", -97},            {"specular_power", -257},
      {"custom0", 2048},             {"custom17", 2065},
      {"custom127", 2175},           {"custom", 0},
      {"custom1x", 0},               {"custom-1", 0},
      {"custom99999999999", 0},      {"texture_matrix_screenspace", 0},
      {"shadowmap[4]", 0},           {"bones", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<int32_t>(AE::ParameterHandleOf(c.name)), c.handle);
  }
}

TEST(ArbParameters, FogIsLinearForEveryModeAndOffOtherwise) {
  // The range is closed at 0 and open at 3: 2.9 still switches the fog on, while -1 and 3 switch
  // it off.
  for (float mode : {0.0f, 1.0f, 2.0f, 2.9f, -1.0f, 3.0f}) {
    SCOPED_TRACE(mode);
    AE::State s;
    const float fog[4] = {mode, 5, 50, 0};
    const AE::Stored stored = AE::StoreParameter(s, VertexLighting::kFog, fog, 4);
    // The fog counts as stored even when the mode turns it off, since switching it off is a change
    // as well.
    EXPECT_TRUE(stored.fog);
    EXPECT_EQ(s.fogEnabled, mode >= 0 && mode < 3);
    EXPECT_FLOAT_EQ(s.fogParameters[1], 5);
    EXPECT_FLOAT_EQ(s.fogParameters[2], 50);
    // The row of programs follows.
    const std::vector<AE::PassState> passes = AE::PassesOf(Technique("main"), [&] {
      AE::State t = StateWith({true});
      AE::StoreParameter(t, VertexLighting::kFog, fog, 4);
      return t;
    }());
    ASSERT_EQ(passes.size(), 1u);
    // Fogged programs follow the seven plain ones, so the textured program is number 1 without fog
    // and 8 with it.
    EXPECT_EQ(passes[0].program, (s.fogEnabled ? 7 : 0) + AE::kTexturedProgram);
  }
}

// Every stored value reports which group it belongs to: the colour, the material, the lights, the
// mirroring or a custom number. Matrices of the texture units count as material.
TEST(ArbParameters, StoredValuesMarkWhatMustBeSentAgain) {
  AE::State s;
  const float four[4] = {0.5f, 0.25f, 1, 1};
  using VertexLighting::Change;
  EXPECT_EQ(AE::StoreParameter(s, VertexLighting::kColour, four, 4).shared.change, Change::kColour);
  EXPECT_EQ(AE::StoreParameter(s, VertexLighting::kAmbientColour, four, 4).shared.change,
            Change::kMaterial);
  EXPECT_EQ(AE::StoreParameter(s, AE::kTextureMatrixDudv, four, 4).shared.change, Change::kMaterial);
  EXPECT_EQ(AE::StoreParameter(s, VertexLighting::kGlobalAmbient, four, 4).shared.change,
            Change::kLights);
  // Light values have one handle per part and light; this one must land in lights[1] and leave the
  // group marked as lights.
  const AE::Handle diffuse1 = VertexLighting::LightHandle(VertexLighting::LightPart::kDiffuse, 1);
  EXPECT_EQ(AE::StoreParameter(s, diffuse1, four, 4).shared.change, Change::kLights);
  EXPECT_FLOAT_EQ(s.lights[1].diffuse[1], 0.25f);
  // A 3x4 matrix that negates x. Its determinant is -1, so it turns the winding of the triangles,
  // which is why the change is reported as mirroring.
  const float mirrored[12] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  EXPECT_EQ(AE::StoreParameter(s, AE::kModelMatrix, mirrored, 12).shared.change, Change::kMirroring);
  EXPECT_TRUE(s.mirrored);

  const AE::Stored custom = AE::StoreParameter(s, AE::kCustom + 5, four, 4);
  EXPECT_EQ(custom.custom, 5);
  // Custom numbers of 128 and above have a handle but reach no program.
  EXPECT_EQ(AE::StoreParameter(s, AE::kCustom + 128, four, 4).custom, -1);
  // Handle 0 is what an unknown name gives, so storing to it must change nothing and report
  // nothing to send.
  EXPECT_EQ(AE::StoreParameter(s, 0, four, 4).shared.change, Change::kNone);
}

TEST(ArbParameters, TheScreenBackgroundKeepsItsSize) {
  AE::State s;
  // A copy, so that the size set here does not leak into the texture shared by the other tests.
  DeviceTexture grab = gTexture;
  grab.width = 1024;
  grab.height = 512;
  EXPECT_TRUE(AE::StoreTexture(s, AE::kScreenBackgroundTexture, &grab));
  EXPECT_EQ(s.screenWidth, 1024);
  EXPECT_EQ(s.screenHeight, 512);
  DeviceTexture unnamed;
  // A texture without a GL name is accepted, yet its slot then counts as empty; this is how a
  // texture is taken away again.
  EXPECT_TRUE(AE::StoreTexture(s, AE::kDiffuseTexture, &unnamed));
  EXPECT_FALSE(s.HasTexture(AE::kDiffuseSlot));
  // Handle 17 lies outside the texture handles 1 to 10, so the store is refused.
  EXPECT_FALSE(AE::StoreTexture(s, 17, &gTexture));
}

TEST(ArbEffectDefines, FlagsBecomeEffectBitsAndTwoSidedFaces) {
  // One object serves both define lists in this test, because it remembers where it found the
  // names in the last list.
  AE::EffectDefines defines;
  int32_t flags[Effects::kDefineCount] = {};
  flags[Effects::LightDefine(0)] = 1;
  flags[Effects::LightDefine(2)] = 1;
  flags[Effects::LightShadowDefine(2)] = 1;
  flags[Effects::kVertexColour] = 1;
  flags[Effects::kDudv] = 1;
  flags[Effects::kTwoSided] = 1;
  flags[Effects::kDiffuseMap] = 1;  // no bit of its own
  bool twoSided = false;
  // One for the 3D effect, 4 for light 0, 4 << 2 = 16 for light 2, 64 << 2 = 256 for the shadow of
  // light 2, and 1024 and 2048 for vertex colours and refraction. Two-sided faces have no term in
  // the sum and come back through the last argument.
  EXPECT_EQ(defines.Effect3D(Effects::kDefines3D, flags, twoSided), 1u + 4 + 16 + 256 + 1024 + 2048);
  EXPECT_TRUE(twoSided);
  flags[Effects::kTwoSided] = 0;
  // The same flags with two-sided off must write false, not just leave the variable alone, since
  // it still holds true from the call above.
  defines.Effect3D(Effects::kDefines3D, flags, twoSided);
  EXPECT_FALSE(twoSided);
  // Another list is searched again rather than read at the first list's positions.
  const char* const other[] = {"LIGHT3", nullptr};
  // This list has a single flag, so reading it at positions remembered from the longer list would
  // run past its end. LIGHT3 adds 4 << 3 = 32.
  const int32_t otherFlags[] = {1};
  EXPECT_EQ(defines.Effect3D(other, otherFlags, twoSided), 1u + 32);
}

// Checks which texture slot and coordinate set each of the two units gets, and the program number,
// which is the column of the program table plus 7 when fog is on.
TEST(ArbPassState, UnitsAndProgramsOfEachPass) {
  struct Case {
    const char* what;
    const char* technique;
    bool dudv, fog;
    Bound bound;
    size_t index;  // which pass of the technique
    int slot0, set0, slot1, set1, program;
  };
  // Marks a unit the pass leaves unused; the coordinate set of such a unit is 0.
  constexpr int kNone = AE::kNoSlot;
  // The lightmap is the one texture that reads coordinate set 2, on whichever unit it lands. Fog
  // moves a program to the second row, 4 to 11 or 3 to 10, but the shadow map pass keeps program
  // 0. Untextured parts and fills still name the diffuse slot and take column 0 instead.
  const Case cases[] = {
      {"lit textured", "main", false, false, {true}, 0, AE::kDiffuseSlot, 0, kNone, 0, 1},
      {"lit untextured draws the colour", "main", false, false, {false, false, false, false, 1}, 0, AE::kDiffuseSlot, 0, kNone, 0, 0},
      {"diffuse and lightmap", "main", false, false, {true, true}, 0, AE::kDiffuseSlot, 0, AE::kLightmapSlot, 2, 4},
      {"lightmap alone, doubled", "main", false, false, {false, true}, 0, AE::kLightmapSlot, 2, kNone, 0, 5},
      {"with fog, the second row", "main", false, true, {true, true}, 0, AE::kDiffuseSlot, 0, AE::kLightmapSlot, 2, 11},
      {"glow tail", "main", false, false, {true, false, true}, 1, AE::kSelfIllumSlot, 0, kNone, 0, 1},
      {"environment tail", "main", false, true, {true, false, false, true}, 1, AE::kEnvSlot, 0, kNone, 0, 8},
      {"diffuse and glow together", "alpha8", false, false, {true, false, true}, 0, AE::kDiffuseSlot, 0, AE::kSelfIllumSlot, 0, 6},
      {"refraction over the screen", "alpha8", true, false, {true}, 0, AE::kDudvSlot, 0, AE::kScreenSlot, 0, 3},
      {"refraction with fog", "alpha1", true, true, {true}, 0, AE::kDudvSlot, 0, AE::kScreenSlot, 0, 10},
      {"particle refraction", "particle_dudv", false, false, {true}, 0, AE::kDiffuseSlot, 0, AE::kScreenSlot, 0, 3},
      {"2D additive samples the glow", "main2d_add", false, false, {true, false, true}, 0, AE::kSelfIllumSlot, 0, kNone, 0, 1},
      {"2D fill without an image", "main2d_fill", false, true, {}, 0, AE::kDiffuseSlot, 0, kNone, 0, 7},
      {"shadow maps never fog", "shadowmap", false, true, {true}, 0, kNone, 0, kNone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AE::State s = StateWith(c.bound);
    // Mode 0 switches the fog on and -1 switches it off, so every row sets it explicitly either
    // way.
    const float fog[4] = {c.fog ? 0.0f : -1.0f, 1, 10, 0};
    AE::StoreParameter(s, VertexLighting::kFog, fog, 4);
    const std::vector<AE::PassState> passes = AE::PassesOf(Technique(c.technique, c.dudv ? AE::kDudvBit : 0), s);
    // Stops before the indexing below when a technique yields fewer passes than the row expects.
    ASSERT_GT(passes.size(), c.index);
    const AE::PassState& p = passes[c.index];
    EXPECT_EQ(p.units[0].slot, c.slot0);
    EXPECT_EQ(p.units[0].coordinateSet, c.set0);
    EXPECT_EQ(p.units[1].slot, c.slot1);
    EXPECT_EQ(p.units[1].coordinateSet, c.set1);
    EXPECT_EQ(p.program, c.program);
  }
}

TEST(ArbPassState, BlendingDepthWritesAndColoursOfEachPass) {
  // Diffuse and glow without a lightmap: the opaque technique splits this into passes 31 and 40,
  // while the blended ones draw it as the single pass 37.
  AE::State s = StateWith({true, false, true});
  const float colour[4] = {1, 0.5f, 0.5f, 0.5f}, fogColour[3] = {0.2f, 0.4f, 0.6f};
  AE::StoreParameter(s, VertexLighting::kColour, colour, 4);
  AE::StoreParameter(s, VertexLighting::kFogColour, fogColour, 3);

  struct Case {
    const char* technique;
    size_t index;
    uint32_t pass;
    bool blend;
    uint32_t source, destination;
    bool depthWrites, alphaTest;
    float alphaReference;
  };
  // Both blended techniques use pass 37 and differ only in depth writes, so those follow the
  // technique and not the pass number. The blended base uses factor one for its source, which fits
  // colours already multiplied by alpha. The 2D alpha technique keeps its alpha test on with a
  // reference of 0.
  const Case cases[] = {
      {"main", 0, 31, false, AE::kOne, AE::kZero, true, false, 0},
      {"main", 1, 40, true, AE::kOne, AE::kOne, false, false, 0},
      {"alpha1", 0, 33, false, AE::kOne, AE::kZero, true, true, 0.5f},
      {"alpha8", 0, 37, true, AE::kOne, AE::kOneMinusSourceAlpha, false, false, 0},
      {"alpha8ZW", 0, 37, true, AE::kOne, AE::kOneMinusSourceAlpha, true, false, 0},
      {"particle_mul2x", 0, 63, true, AE::kDestinationColour, AE::kSourceColour, false, false, 0},
      {"main2d_mul2", 0, 24, true, AE::kDestinationColour, AE::kSourceColour, true, false, 0},
      {"main2d", 0, 21, true, AE::kSourceAlpha, AE::kOneMinusSourceAlpha, true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.technique) + " " + std::to_string(c.pass));
    const std::vector<AE::PassState> passes = AE::PassesOf(Technique(c.technique), s);
    ASSERT_GT(passes.size(), c.index);
    const AE::PassState& p = passes[c.index];
    EXPECT_EQ(p.id, c.pass);
    EXPECT_EQ(p.blend, c.blend);
    // The factors have no effect while blending is off, so they are compared only for passes that
    // blend.
    if (c.blend) {
      EXPECT_EQ(p.source, c.source);
      EXPECT_EQ(p.destination, c.destination);
    }
    EXPECT_EQ(p.depthWrites, c.depthWrites);
    EXPECT_EQ(p.alphaTest, c.alphaTest);
    EXPECT_FLOAT_EQ(p.alphaReference, c.alphaReference);
  }

  const std::vector<AE::PassState> main = AE::PassesOf(Technique("main"), s);
  ASSERT_EQ(main.size(), 2u);
  // The lit base pass takes the colour over a diffuse texture and the fog colour; the glow
  // adds the colour premultiplied and fogs to black.
  EXPECT_TRUE(main[0].lighting);
  EXPECT_TRUE(main[0].depthTest);
  EXPECT_TRUE(main[0].cull);
  EXPECT_FLOAT_EQ(main[0].colour[1], 0.5f);
  EXPECT_FLOAT_EQ(main[0].materialDiffuse[3], 0.5f);
  EXPECT_FLOAT_EQ(main[0].fogColour[2], 0.6f);
  EXPECT_FALSE(main[1].lighting);
  // The stored colour (1, 0.5, 0.5, 0.5) with its first three parts multiplied by the alpha of
  // 0.5.
  const float unlit[4] = {0.5f, 0.25f, 0.25f, 0.5f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(main[1].colour[i], unlit[i]) << i;
  // The glow is added to a base that has already been fogged. Fading it to black lets distant glow
  // add nothing, where the real fog colour would be added a second time.
  for (float f : main[1].fogColour) EXPECT_FLOAT_EQ(f, 0);

  // 2D passes draw the colour as given, without depth test or culling.
  const AE::PassState twoD = AE::PassesOf(Technique("main2d_fill"), s)[0];
  EXPECT_FALSE(twoD.depthTest);
  EXPECT_FALSE(twoD.cull);
  EXPECT_FLOAT_EQ(twoD.colour[3], 0.5f);
  // Two-sided parts are not culled; shadow maps never.
  s.twoSided = true;
  EXPECT_FALSE(AE::PassesOf(Technique("main"), s)[0].cull);
}

// Follows one light and its shadow from the stored values and the effect bits into the pass,
// including a shadow bit without its light and an unlit pass of the same effect.
TEST(ArbPassState, LitPassesTakeTheEffectsLightsAndShadows) {
  AE::State s = StateWith({true});
  const float white[3] = {1, 1, 1};
  AE::StoreParameter(s, VertexLighting::LightHandle(VertexLighting::LightPart::kDiffuse, 1), white, 3);
  // The matrix is stored by columns, while the planes are its rows. Element 4 is column 1 of row
  // 0, so it must arrive as the second number of plane 0.
  float projective[16] = {};
  projective[4] = 2;  // column 1, row 0
  AE::StoreParameter(s, AE::kLightProjective + 1, projective, 16);
  AE::StoreTexture(s, AE::kShadowMapTexture + 1, &gTexture);
  const AE::Handle effect = AE::kEffect3D | AE::kLightBit << 1 | AE::kLightShadowBit << 1 |
                            AE::kLightShadowBit << 3;  // a shadow without its light is no shadow
  const AE::PassState p = AE::PassesOf(AE::TechniqueOf(effect, "main"), s)[0];
  // Bit 1 alone is set, for light 1, so the mask is 2.
  EXPECT_EQ(p.lightMask, 2u);
  EXPECT_FALSE(p.lights[0].on);
  EXPECT_TRUE(p.lights[1].on);
  EXPECT_FLOAT_EQ(p.lights[1].diffuse[0], 1);
  EXPECT_TRUE(p.shadows[1].on);
  EXPECT_EQ(p.shadows[1].texture, &gTexture);
  EXPECT_FLOAT_EQ(p.shadows[1].planes[1], 2);  // plane 0 is row 0
  EXPECT_FALSE(p.shadows[3].on);
  // Unlit passes of the same effect light nothing.
  AE::StoreTexture(s, AE::kSelfIllumTexture, &gTexture);
  const AE::PassState glow = AE::PassesOf(AE::TechniqueOf(effect, "main"), s)[1];
  EXPECT_FALSE(glow.lighting);
  EXPECT_FALSE(glow.lights[1].on);
}

// PlanPass compares a pass with the cache and also updates the cache, so each step here depends on
// the ones before it and the order of the calls must stay.
TEST(ArbSendCache, UnchangedStateIsNotSentAgain) {
  AE::State s = StateWith({true, true});
  AE::SendCache cache;
  const AE::Handle lit = AE::TechniqueOf(AE::kEffect3D | AE::kLightBit, "main");
  const AE::PassState base = AE::PassesOf(lit, s)[0];

  // An empty cache knows nothing, so the first plan has to send everything.
  AE::SendPlan plan = AE::PlanPass(cache, base);
  EXPECT_TRUE(plan.environment);
  EXPECT_TRUE(plan.bindTextures);
  EXPECT_TRUE(plan.sendLights);
  EXPECT_TRUE(plan.fullMaterial);

  plan = AE::PlanPass(cache, base);  // the same part again
  EXPECT_FALSE(plan.environment);
  EXPECT_FALSE(plan.bindTextures);
  EXPECT_FALSE(plan.sendLights);
  // The lights are unchanged, so they are not sent again; the plan asks instead for the remembered
  // ones to be enabled.
  EXPECT_TRUE(plan.enableRemembered);
  EXPECT_FALSE(plan.fullMaterial);

  // A material value or texture set in between sends the material and binds again.
  cache.materialDirty = true;
  plan = AE::PlanPass(cache, base);
  EXPECT_TRUE(plan.bindTextures);
  EXPECT_TRUE(plan.fullMaterial);
  EXPECT_FALSE(plan.sendLights);

  // Another set of lights, or vertex colours, sends the lights again.
  const AE::PassState twoLights =
      AE::PassesOf(AE::TechniqueOf(AE::kEffect3D | AE::kLightBit | AE::kLightBit << 1, "main"), s)[0];
  plan = AE::PlanPass(cache, twoLights);
  EXPECT_TRUE(plan.sendLights);
  // The mask of the lights last sent, bits 0 and 1 for the two lights.
  EXPECT_EQ(cache.rememberedLights, 3u);
  EXPECT_FALSE(plan.bindTextures);
  const AE::PassState coloured =
      AE::PassesOf(AE::TechniqueOf(AE::kEffect3D | AE::kLightBit | AE::kLightBit << 1 | AE::kVertexColourBit, "main"), s)[0];
  plan = AE::PlanPass(cache, coloured);
  // The lights are the same two as before; the vertex colour bit alone makes the plan send lights
  // and material and bind the textures again.
  EXPECT_TRUE(plan.sendLights);
  EXPECT_TRUE(plan.fullMaterial);
  EXPECT_TRUE(plan.bindTextures);

  // Other units bind again; 2D passes neither light nor use up a dirty material.
  const AE::PassState quad = AE::PassesOf(Technique("main2d"), s)[0];
  cache.materialDirty = true;
  plan = AE::PlanPass(cache, quad);
  EXPECT_TRUE(plan.bindTextures);
  EXPECT_FALSE(plan.sendLights);
  EXPECT_FALSE(plan.fullMaterial);
  // If the 2D pass cleared the flag, the next lit pass would draw with the old material, so the
  // change has to wait for a pass that uses it.
  EXPECT_TRUE(cache.materialDirty);

  // After a reset nothing counts as sent, so even a pass planned before is sent in full again.
  cache.Reset();
  EXPECT_TRUE(AE::PlanPass(cache, base).environment);
}

TEST(ArbPrograms, BuiltInTextsAreTwoRowsOfSeven) {
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 7; ++column) {
      SCOPED_TRACE(ArbPrograms::OverrideFileName(row, column));
      const std::string text = ArbPrograms::BuiltInText(row, column);
      // Searching backwards from position 0 can match only at the start of the text, which makes
      // this a test for the header.
      EXPECT_EQ(text.rfind("!!ARBfp1.0\n", 0), 0u);
      EXPECT_EQ(text.substr(text.size() - 4), "END\n");
      // The fog row reads the fog's environment, except refraction, whose screen is fogged.
      const bool fogged = text.find("program.env[3]") != std::string::npos;
      // Column 3 is refraction, which must not read the fog values even in the fog row.
      EXPECT_EQ(fogged, row == 1 && column != 3);
      // Three columns sample a second texture: 3 for refraction, 4 for diffuse with lightmap and 6
      // for diffuse with glow.
      EXPECT_EQ(text.find("texture[1]") != std::string::npos, column == 3 || column == 4 || column == 6);
    }
  }
  EXPECT_EQ(ArbPrograms::OverrideFileName(1, 6), "1_6.txt");
  // A row or column outside the table gives an empty text and not a neighbouring program.
  EXPECT_TRUE(ArbPrograms::BuiltInText(2, 0).empty());
  EXPECT_TRUE(ArbPrograms::BuiltInText(0, 7).empty());
}

TEST(ArbShaderFolder, TheReaderTakesWholeFilesWithinItsBound) {
  oztest::TempDir dir;
  const std::string folder = dir.path().string();
  std::string text;
  EXPECT_EQ(ArbPrograms::ReadShaderText(folder, "0_1.txt", text), ArbPrograms::ReadResult::kMissing);

  std::ofstream(dir.file("empty.txt")).close();
  EXPECT_EQ(ArbPrograms::ReadShaderText(folder, "empty.txt", text), ArbPrograms::ReadResult::kEmpty);

  // A line far longer than any line buffer comes out whole, line ends kept.
  const std::string program = "!!ARBfp1.0\n# " + std::string(5000, 'x') + "\nMOV result.color, fragment.color;\nEND\n";
  // Binary mode writes the line ends as they are, so the text read back can be compared byte for
  // byte.
  std::ofstream(dir.file("long_line.txt"), std::ios::binary) << program;
  EXPECT_EQ(ArbPrograms::ReadShaderText(folder, "long_line.txt", text), ArbPrograms::ReadResult::kRead);
  EXPECT_EQ(text, program);

  // One byte above the limit. The string still holds the program read before, so the empty check
  // that follows proves that a refused file clears it.
  std::ofstream(dir.file("huge.txt"), std::ios::binary) << std::string(ArbPrograms::kMaxTextSize + 1, '#');
  EXPECT_EQ(ArbPrograms::ReadShaderText(folder, "huge.txt", text), ArbPrograms::ReadResult::kTooLong);
  EXPECT_TRUE(text.empty());
  // Exactly the limit is still accepted, so the bound is inclusive.
  std::ofstream(dir.file("limit.txt"), std::ios::binary) << std::string(ArbPrograms::kMaxTextSize, '#');
  EXPECT_EQ(ArbPrograms::ReadShaderText(folder, "limit.txt", text), ArbPrograms::ReadResult::kRead);
}

TEST(ArbShaderFolder, EffectDescriptorsAreThreeIntegers) {
  bool blend = false;
  uint32_t source = 0, destination = 0;
  // The three integers are the blend switch, the source factor and the destination factor. Any
  // white space separates them, and a line end after the last is not needed, as the second
  // descriptor shows.
  EXPECT_TRUE(ArbPrograms::ParseEffectDescriptor("1 770 771\n", blend, source, destination));
  EXPECT_TRUE(blend);
  EXPECT_EQ(source, 770u);
  EXPECT_EQ(destination, 771u);
  EXPECT_TRUE(ArbPrograms::ParseEffectDescriptor("0\n1\n0", blend, source, destination));
  EXPECT_FALSE(blend);
  EXPECT_FALSE(ArbPrograms::ParseEffectDescriptor("1 770", blend, source, destination));
  // The failed parse had already met a 770 but left the outputs alone: the source is still the 1
  // from the descriptor before.
  EXPECT_EQ(source, 1u);
}

TEST(ArbFolderEffects, AnEffectThatDoesNotLoadIsAskedForOnceAndFailsEveryTime) {
  oztest::TempDir dir;
  // Only the descriptor exists. Without the two program files loading stops after it, before any
  // program would have to reach the driver, so no display is needed.
  std::ofstream(dir.file("glass.mat")) << "1 770 771\n";
  Device_GL_arb device("", dir.path().string());
  int32_t flags[Effects::kDefineCount] = {};
  testing::internal::CaptureStdout();
  EXPECT_EQ(device.GetEffect(Effects::kDefines3D, flags, "glass"), 0u);
  EXPECT_EQ(device.GetEffect(Effects::kDefines3D, flags, "glass"), 0u);
  const std::string out = testing::internal::GetCapturedStdout();
  // The first request logs the attempt, the accepted descriptor and the failure; the second logs
  // the failure alone, which shows that the failed name was remembered and its files were not read
  // again.
  EXPECT_EQ(out, "Trying to load glass\nglass: descriptor ok\nGetEffect Failed\nGetEffect Failed\n");

  EXPECT_EQ(device.GetEffect(Effects::kDefines3D, flags, Effects::k2D), 2u);
  // Without a define list the 2D effect is returned whatever the name, so the failed folder effect
  // is not consulted.
  EXPECT_EQ(device.GetEffect(nullptr, nullptr, "glass"), 2u);
  EXPECT_EQ(device.GetEffect(Effects::kDefines3D, flags, Effects::k3D), 1u);
  testing::internal::CaptureStdout();
  EXPECT_EQ(device.GetTechnique(0, "main"), 0u);
  EXPECT_EQ(device.GetPass(AE::TechniqueHandle(AE::kEffect3D, 7)), 0u);
  // Handles are printed in hexadecimal: technique 7 on the 3D effect is 7 * 4096 + 1, which is
  // 7001.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetTechnique(0) Failed\nGetPass(7001) Failed\n");
}

}  // namespace
