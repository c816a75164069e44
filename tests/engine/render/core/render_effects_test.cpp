// What the render core binds through the device's effects: the parameters it looks up,
// the 3D effect's defines, the material block and its cache, texture overrides, and the
// paths that exist only on devices with more capabilities.
#include <gtest/gtest.h>

#include <set>

#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;
using oztest::TestModel;

using RenderEffects = CoreTest;

// A handle of 0 stands for a parameter the device does not have. Two names are declared unknown up
// front, so exactly those lookups must come back as 0 while their neighbours get real handles,
// which the recording device can turn back into names.
TEST(RenderEffectsAttach, LooksUpParametersAndThe2DTechniques) {
  oztest::RecordingDevice device;
  device.unknownParameters = {"texture_matrix_screenspace", "decay_equation[2]"};
  CRender core("");
  core.AttachDevice(&device);
  const EffectParameters& p = core.Parameters();
  EXPECT_NE(p.diffuse, 0u);
  EXPECT_NE(p.color, 0u);
  EXPECT_EQ(p.textureMatrixScreenspace, 0u);
  EXPECT_EQ(p.boundingSphere, 0u);  // not asked for without the capability
  // The slot number becomes the index in the parameter's name, so slot 3 must hold the handle of
  // WSlightpos[3]. Slot 2 lacks only its decay parameter, because that one indexed name was made
  // unknown.
  EXPECT_EQ(device.ParameterName(core.GetLightSlot(3).positionParameter), "WSlightpos[3]");
  EXPECT_EQ(device.ParameterName(core.GetLightSlot(1).shadowMapParameter), "shadowmap[1]");
  EXPECT_EQ(core.GetLightSlot(2).decayParameter, 0u);
  EXPECT_EQ(device.currentTarget, nullptr);
  EXPECT_EQ(device.Count("SetRenderTarget window"), 1);
  EXPECT_EQ(device.Count("GetEffect default2d"), 1);
  for (const char* name : k2DTechniqueNames)
    EXPECT_EQ(device.Count(std::string("GetTechnique ") + name), 1) << name;
  EXPECT_EQ(device.TechniqueName(p.techniques2D[3]), "main2d_add_alpha");

  // The same core then takes a second device, and its handles must be looked up afresh:
  // boundingSphere was 0 after the first attach and is not 0 with caps at 64.
  oztest::RecordingDevice bounding;
  bounding.caps = 64;
  core.AttachDevice(&bounding);
  EXPECT_NE(core.Parameters().boundingSphere, 0u);
  EXPECT_NE(core.Parameters().boundingBox1, 0u);
}

// The whole set of defines is compared, so a superfluous define fails the test just as a missing
// one does. LIGHT0 rests on what the fixture sets up, since no light is added here.
TEST_F(RenderEffects, TheEffectsDefinesFollowTheMaterialTheMeshAndTheLights) {
  TestModel model(device);
  int m = model.AddMaterial("m");
  // A slot holds the index of a texture map, with 0 for none, so 1 marks each of these four maps
  // as present.
  for (int slot : {kSlotDiffuse, kSlotLightmap, kSlotEnvMask, kSlotNormal})
    model.Material(m).slots[slot] = 1;
  model.Material(m).twoSided = 1;
  int mesh = model.AddMesh(m);
  model.Mesh(mesh).hasColours = 1;
  model.Mesh(mesh).skinned = 1;
  device.ClearLog();
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  // Calling back() on an empty vector is undefined, so the test has to stop here if no effect was
  // requested.
  ASSERT_FALSE(device.effects.empty());
  const auto& effect = device.effects.back();
  EXPECT_EQ(effect.name, "default3d");
  const std::set<std::string> expected = {"DIFFUSEMAP", "LIGHTMAP", "ENVMASK", "NORMALMAP",
                                          "SKINNING",   "LIGHT0",   "VCOLOR",  "TWOSIDE"};
  EXPECT_EQ(effect.defined, expected);
}

// Both meshes share one material, so the second item finds it already bound and two draws cost a
// single set of color_diffuse.
TEST_F(RenderEffects, AMaterialIsBoundOnceForConsecutiveItemsWithoutOverrides) {
  TestModel model(device);
  int m = model.AddMaterial("m");
  model.Material(m).diffuse[0] = 0.25f;
  model.Material(m).opacity = 0.5f;
  model.Material(m).specularPower = 30;
  int a = model.AddMesh(m), b = model.AddMesh(m);
  Submit(model, a, 0, 0, -5);
  Submit(model, b, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.ParameterSets("color_diffuse"), 1);
  // Opacity travels as the fourth component of the diffuse colour: 0.25 red and 0.5 opacity give
  // {0.25, 0, 0, 0.5}. The specular colour keeps 1 there whatever the opacity.
  EXPECT_EQ(device.Value("color_diffuse"), (std::vector<float>{0.25f, 0, 0, 0.5f}));
  EXPECT_EQ(device.Value("color_specular"), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(device.Value("specular_power"), (std::vector<float>{30}));
  // The next frame starts without a bound material.
  BeginFrame();
  Submit(model, a, 0, 0, -5);
  EndFrame();
  // The log was not cleared between the frames, so this is one set from each. A count still at 1
  // would mean the cache had outlived its frame.
  EXPECT_EQ(device.ParameterSets("color_diffuse"), 2);
}

TEST_F(RenderEffects, TexturesComeFromTheMapsAndOverridesReplaceThemForOneItem) {
  TestModel model(device);
  int m = model.AddMaterial("wall");
  DeviceTexture* own = device.MakeTexture(4, 4);
  DeviceTexture* self = device.MakeTexture(4, 4);
  DeviceTexture* zero = device.MakeTexture(1, 1);
  // Giving map 0 a real texture lets the checks tell a slot that falls back to map 0, as specular
  // does, from one that is bound to null, as envmap is.
  model.object.textureMaps[0].texture = zero;  // the "none" map, should it hold one
  model.Material(m).slots[kSlotDiffuse] = model.AddTextureMap(own);
  model.Material(m).slots[kSlotSelfIllum] = model.AddTextureMap(self);
  int mesh = model.AddMesh(m);
  CRender::Image replacement;
  replacement.texture = device.MakeTexture(8, 8);
  // An override is matched by material name and slot name; here slot_1_0 reaches the diffuse map
  // and slot_2_0 the lightmap.
  const CRender::MaterialTextureOverride overrides[] = {{"wall", "slot_1_0", &replacement},
                                                        {"wall", "slot_2_0", &replacement}};
  Submit(model, mesh, 0, 0, -5, 1, 0, overrides, 2);
  Submit(model, mesh, 0, 0, -5);  // same material, no override: sorted after or before
  EndFrame();

  // Both items bind the material: one with its overrides, one without.
  EXPECT_EQ(device.ParameterSets("color_diffuse"), 2);
  std::vector<DeviceTexture*> diffuse, lightmap, specular, envmap;
  for (const auto& t : device.textureCalls) {
    if (t.name == "diffuse") diffuse.push_back(t.texture);
    if (t.name == "lightmap") lightmap.push_back(t.texture);
    if (t.name == "specular") specular.push_back(t.texture);
    if (t.name == "envmap") envmap.push_back(t.texture);
  }
  ASSERT_EQ(diffuse.size(), 2u);
  // Either item may be drawn first, so the diffuse pair is accepted both ways round and the
  // lightmaps are counted instead of compared in order.
  EXPECT_TRUE((diffuse[0] == own && diffuse[1] == replacement.texture) ||
              (diffuse[1] == own && diffuse[0] == replacement.texture));
  // Without a map the lightmap and environment map are none, unless overridden; the
  // specular map takes map 0 like the diffuse map would.
  EXPECT_EQ(std::count(lightmap.begin(), lightmap.end(), nullptr), 1);
  EXPECT_EQ(std::count(lightmap.begin(), lightmap.end(), replacement.texture), 1);
  EXPECT_EQ(envmap, (std::vector<DeviceTexture*>{nullptr, nullptr}));
  EXPECT_EQ(specular, (std::vector<DeviceTexture*>{zero, zero}));
  EXPECT_EQ(device.BoundTexture("selfillum"), self);

  // The eight textures are bound in their fixed order.
  std::vector<std::string> order;
  for (size_t i = 0; i < 8; ++i) order.push_back(device.textureCalls[i].name);
  const std::vector<std::string> expected = {"diffuse", "lightmap",  "envmap",   "dudv",
                                             "envmask", "normalmap", "specular", "selfillum"};
  EXPECT_EQ(order, expected);
}

// Time matters to the material cache only when a map is animated. In the first frame the animated
// material is drawn twice at time 0 and the still one at times 0 and 1, which makes one bind each,
// two in all. In the second frame the animated one is drawn at times 0 and 1 and has to be bound
// twice.
TEST_F(RenderEffects, InstancesAtDifferentTimesAnimateTheirMapsApart) {
  TestModel model(device);
  int animated = model.AddMaterial("animated");
  int still = model.AddMaterial("still");
  int moving = model.AddTextureMap(device.MakeTexture(4, 4));
  model.object.textureMaps[moving].uoff = {0.0f, 0.5f, 1.0f};
  model.object.textureMaps[moving].uscl = model.object.textureMaps[moving].vscl = {1.0f};
  model.Material(animated).slots[kSlotDiffuse] = moving;
  model.Material(still).slots[kSlotDiffuse] = model.AddTextureMap(device.MakeTexture(4, 4));
  int a = model.AddMesh(animated), s = model.AddMesh(still);
  Submit(model, a, 0, 0, -5, 1, 0.0f);
  Submit(model, a, 0, 0, -5, 1, 0.0f);
  Submit(model, s, 0, 0, -5, 1, 0.0f);
  Submit(model, s, 0, 0, -5, 1, 1.0f);
  EndFrame();
  EXPECT_EQ(device.ParameterSets("texture_matrix_dif") - 1, 2);  // - the end of the scene
  BeginFrame();
  // Clearing the log here makes the counts below cover this frame alone, and puts the two items'
  // matrices first in the list.
  device.ClearLog();
  Submit(model, a, 0, 0, -5, 1, 0.0f);
  Submit(model, a, 0, 0, -5, 1, 1.0f);
  EndFrame();
  EXPECT_EQ(device.ParameterSets("color_diffuse"), 2);
  // The two draws saw different texture matrices.
  std::vector<std::vector<float>> matrices;
  for (const auto& c : device.parameterCalls)
    if (c.name == "texture_matrix_dif") matrices.push_back(c.values);
  // At least two, not exactly two, because the end of the scene sets this matrix once more.
  ASSERT_GE(matrices.size(), 2u);
  EXPECT_NE(matrices[0], matrices[1]);
}

TEST_F(RenderEffects, TheScreenSpaceMatrixIsComputedOnlyForADeviceThatHasIt) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  ASSERT_EQ(device.ParameterSets("texture_matrix_screenspace"), 1);
  // S x W takes the item's origin to the middle of the screen.
  const std::vector<float> sw = device.Value("texture_matrix_screenspace");
  // The matrix is stored row by row, so elements 3, 7 and 15 are the x, y and w of the transformed
  // origin. Dividing by w gives screen coordinates, where 0.5 is the middle.
  const float x = sw[3] / sw[15], y = sw[7] / sw[15];
  EXPECT_NEAR(x, 0.5f, 1e-6);
  EXPECT_NEAR(y, 0.5f, 1e-6);

  oztest::RecordingDevice plain;
  plain.unknownParameters = {"texture_matrix_screenspace"};
  core.AttachDevice(&plain);
  BeginFrame();
  TestModel other(plain);
  int m2 = other.AddMesh(other.AddMaterial("m"));
  Submit(other, m2, 0, 0, -5);
  EndFrame();
  // The item must still be drawn: a missing parameter skips the matrix, not the draw.
  EXPECT_EQ(plain.draws.size(), 1u);
  EXPECT_EQ(plain.ParameterSets("texture_matrix_screenspace"), 0);
}

TEST_F(RenderEffects, BoundingParametersAndBonesGoToDevicesThatTakeThem) {
  oztest::RecordingDevice bounding;
  bounding.caps = 64;
  core.AttachDevice(&bounding);
  BeginFrame();
  TestModel model(bounding);
  // The bounds radius of 2 ends up as the fourth component of bounding_sphere_os, after the centre
  // {0, 3, 0}.
  int mesh = model.AddMesh(model.AddMaterial("m"), 2.0f);
  model.Mesh(mesh).boundsCentre[1] = 3;
  model.Mesh(mesh).boxMax[0] = 4;
  model.Mesh(mesh).skinned = 1;
  model.object.boneNodes = {0, 1, 2};
  // The palette is passed without a length, so it needs an entry for each of the three bone nodes;
  // the upload is expected to count 3.
  Matrix34 palette[3] = {};
  RenderItem item;
  item.model = &model.object;
  item.mesh = mesh;
  item.bonePalette = palette;
  core.AddModelNode(item, oztest::Translation(0, 0, -5), Matrix34::Identity(), nullptr, 0);
  EndFrame();
  EXPECT_EQ(bounding.Value("bounding_sphere_os"), (std::vector<float>{0, 3, 0, 2}));
  EXPECT_EQ(bounding.Value("bounding_box_os1"), (std::vector<float>{4, 0, 0}));
  EXPECT_EQ(bounding.Count("Upload bones 3"), 1);
}

}  // namespace
