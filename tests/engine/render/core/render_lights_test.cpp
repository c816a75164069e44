// Lighting through the recording device: the default light, the global ambient, the
// choice of the four lights that matter most to an item, and when they are bound again.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;
using oztest::TestModel;

class RenderLights : public CoreTest {
 protected:
  // A light whose weight is its intensity at any distance within its range.
  void AddLight(float x, float y, float z, float intensity, float range = 1000,
                float ambientShare = 0) {
    ModelLight light;
    light.ambientFactor = 0;
    light.diffuseFactor = 1;
    light.specularFactor = 0;
    light.globalAmbientFactor = ambientShare;
    light.attenuation[0] = 1;
    light.attenuation[1] = 0;
    light.attenuation[2] = 0;
    light.attenuation[3] = range;
    const float colour[3] = {intensity, 0, 0};
    core.AddLight(nullptr, oztest::Translation(x, y, z), colour, light);
  }
  // The x position bound to each enabled slot, in slot order.
  std::vector<float> BoundLightsX() const {
    std::vector<float> out;
    for (int k = 0; k < kLightSlots; ++k)
      if (core.GetLightSlot(k).enabled) out.push_back(core.GetLightSlot(k).position[0]);
    return out;
  }
  // The lights of the last 3D effect asked for.
  std::set<std::string> LightDefines() const {
    std::set<std::string> out;
    for (const std::string& d : device.effects.back().defined)
      if (d.rfind("LIGHT", 0) == 0) out.insert(d);
    return out;
  }
};

TEST_F(RenderLights, AFrameWithoutLightsIsLitByTheDefaultLightAtTheEye) {
  SetCamera(1, 2, 3);
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  Submit(model, mesh, 1, 2, -2);
  EndFrame();
  EXPECT_EQ(device.Value("WSlightpos[0]"), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(device.Value("light_ambient[0]"), (std::vector<float>{0.1f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(device.Value("light_diffuse[0]"), (std::vector<float>{0.6f, 0.7f, 0.6f, 1}));
  EXPECT_EQ(device.Value("light_specular[0]"), (std::vector<float>{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(device.Value("decay_equation[0]"), (std::vector<float>{0.83f, 0, 0.0065f, 1e10f}));
  EXPECT_EQ(device.Value("global_ambient"), (std::vector<float>{0.1f, 0.1f, 0.1f, 1}));
  EXPECT_EQ(LightDefines(), (std::set<std::string>{"LIGHT0"}));
  // The next frame brings its own lights, so the default one is gone.
  BeginFrame();
  AddLight(5, 0, -5, 1);
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(device.Value("WSlightpos[0]"), (std::vector<float>{5, 0, -5}));
}

TEST_F(RenderLights, TheGlobalAmbientIsTheSumOfEveryLightsShare) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  AddLight(0, 0, 0, 1, 1000, 0.25f);    // shares are colour x factor: 0.25 in red
  AddLight(0, 0, 0, 2, 0.001f, 0.25f);  // out of reach, still part of the ambient
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(device.Value("global_ambient"), (std::vector<float>{0.75f, 0, 0, 1}));
}

TEST_F(RenderLights, TheFourStrongestAreBoundInListOrder) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  AddLight(0, 0, 0, 5);
  AddLight(1, 0, 0, 1);  // the weakest of five
  AddLight(2, 0, 0, 3);
  AddLight(3, 0, 0, 9);
  AddLight(4, 0, 0, 4);
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(BoundLightsX(), (std::vector<float>{0, 2, 3, 4}));
  EXPECT_EQ(LightDefines(), (std::set<std::string>{"LIGHT0", "LIGHT1", "LIGHT2", "LIGHT3"}));
}

TEST_F(RenderLights, OfEqualWeightsForTheLastPlaceTheEarlierLightWins) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  AddLight(0, 0, 0, 5);
  AddLight(1, 0, 0, 5);
  AddLight(2, 0, 0, 5);
  AddLight(3, 0, 0, 2);
  AddLight(4, 0, 0, 2);
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(BoundLightsX(), (std::vector<float>{0, 1, 2, 3}));
}

TEST_F(RenderLights, ALightOutOfReachOfTheItemIsNotUsed) {
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"), 1.0f);
  AddLight(0, 0, -5, 1, 100);
  AddLight(10, 0, -5, 50, 8.5f);  // strongest, but 10 away: range + radius is 9.5
  AddLight(-9, 0, -5, 2, 8.0f);   // 9 away: just inside
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_EQ(BoundLightsX(), (std::vector<float>{0, -9}));

  // Every light out of reach: no light at all, the ambient alone.
  BeginFrame();
  AddLight(100, 0, 0, 1, 1);
  Submit(model, mesh, 0, 0, -5);
  EndFrame();
  EXPECT_TRUE(BoundLightsX().empty());
  EXPECT_TRUE(LightDefines().empty());

  // Unless lights reach everything.
  CRender everywhere("NO_LIGHT_CUTOFF");
  everywhere.AttachDevice(&device);
  everywhere.SetTarget(nullptr, 0, 1);
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  everywhere.SetCamera(eye, projection, view);
  ModelLight light;
  light.attenuation[3] = 1;
  const float colour[3] = {1, 1, 1};
  everywhere.AddLight(nullptr, oztest::Translation(100, 0, 0), colour, light);
  RenderItem item;
  item.model = &model.object;
  item.mesh = mesh;
  everywhere.AddModelNode(item, oztest::Translation(0, 0, -5), Matrix34::Identity(), nullptr, 0);
  everywhere.RenderFrame(true, true, false);
  EXPECT_TRUE(everywhere.GetLightSlot(0).enabled);
}

TEST_F(RenderLights, UnlitMaterialsDrawWithWhiteAmbientAndTheNextLitItemBindsAgain) {
  TestModel model(device);
  int unlit = model.AddMaterial("glow NO_LIGHT");
  model.Material(unlit).unlit = 1;
  int lit = model.AddMaterial("lit");
  int a = model.AddMesh(unlit), b = model.AddMesh(lit);
  AddLight(3, 0, -5, 1);
  Submit(model, a, 0, 0, -5);
  Submit(model, b, 0, 0, -5);
  device.ClearLog();
  EndFrame();
  // Sorted by material: the unlit one (placed first) is drawn first.
  std::vector<std::vector<float>> ambient;
  for (const auto& c : device.parameterCalls)
    if (c.name == "global_ambient") ambient.push_back(c.values);
  const std::vector<std::vector<float>> expected = {{1, 1, 1, 1}, {0, 0, 0, 1}};
  EXPECT_EQ(ambient, expected);
  EXPECT_EQ(device.ParameterSets("WSlightpos[0]"), 1);  // only for the lit item
  ASSERT_EQ(device.effects.size(), 2u);
  EXPECT_EQ(device.effects[0].defined.count("LIGHT0"), 0u);
  EXPECT_EQ(device.effects[1].defined.count("LIGHT0"), 1u);
}

TEST_F(RenderLights, ItemsThatChooseTheSameLightsBindThemOnce) {
  TestModel model(device);
  int near = model.AddMesh(model.AddMaterial("near"));  // drawn first: placed first
  int far = model.AddMesh(model.AddMaterial("far"));
  AddLight(0, 0, -5, 1, 10);
  AddLight(0, 0, -50, 1, 10);
  Submit(model, near, 0, 0, -5);
  Submit(model, near, 0.5f, 0, -5);
  Submit(model, far, 0, 0, -50);
  EndFrame();
  EXPECT_EQ(device.draws.size(), 3u);
  EXPECT_EQ(device.ParameterSets("WSlightpos[0]"), 2);
}

// Every drawn item of either list gets the lights of its own place, however the lists
// are ordered for drawing: opaque by material, translucent back to front.
TEST_F(RenderLights, EachItemOfEitherListIsLitByTheLightsAtItsPlace) {
  TestModel model(device);
  const int opaque = model.AddMesh(model.AddMaterial("a"));
  const int blended = model.AddMesh(model.AddMaterial("b", ModelMaterial::kAlphaBlended));
  const int other = model.AddMesh(model.AddMaterial("c"));
  for (int i = 0; i < 4; ++i) AddLight(10.0f * i - 15, 0, -40, 1, 0.5f);
  Submit(model, blended, -5, 0, -40, 0.5f);
  Submit(model, other, 5, 0, -40);
  Submit(model, blended, 15, 0, -40);
  Submit(model, opaque, -15, 0, -40);
  device.ClearLog();
  EndFrame();
  std::vector<float> lit;
  for (const auto& c : device.parameterCalls)
    if (c.name == "WSlightpos[0]") lit.push_back(c.values[0]);
  // Opaque by material (in the order they were added), then back to front.
  EXPECT_EQ(lit, (std::vector<float>{-15, 5, 15, -5}));
  EXPECT_EQ(device.draws.size(), 4u);
}

// Up to eight lights the four are found by counting, beyond by insertion: both keep the
// heaviest, the earlier of equal weights, none out of reach, and bind them in list order.
TEST_F(RenderLights, TheChoiceOfFourHoldsForFewAndForManyLights) {
  constexpr float kOut = -1;  // out of reach
  struct Case {
    std::vector<float> intensities;
    std::vector<float> bound;  // the chosen lights' x, which is their position in the list
  };
  const Case cases[] = {
      {{3, 3, 3, 3, 3, 3, 3, 3}, {0, 1, 2, 3}},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {4, 5, 6, 7}},
      {{kOut, 1, kOut, 2, kOut, kOut}, {1, 3}},
      {{kOut, kOut, kOut}, {}},
      {{0, 4, 0, 0, 0}, {0, 1, 2, 3}},  // no light is no weight
      {{2, 9, 2, 9, 2, 9, 2, 9, 9}, {1, 3, 5, 7}},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {8, 9, 10, 11}},
      {{kOut, kOut, kOut, kOut, kOut, kOut, kOut, kOut, 5, kOut, 6}, {8, 10}},
      {{5, 5, 5, 5, 5, 5, 5, 5, 5, 7}, {0, 1, 2, 9}},
      // Around four lanes: a lane past the last light is no light.
      {{7}, {0}},
      {{1, 2, 3, 4}, {0, 1, 2, 3}},
      {{kOut, 1, 2, 3, 4}, {1, 2, 3, 4}},
      {{1, 1, 1, 2, 2, 2, 2}, {3, 4, 5, 6}},
      {{9, kOut, kOut, kOut, 1, 2, 3, 4}, {0, 5, 6, 7}},
      // Equal weights on either side of the fourth light, and within the last four.
      {{5, 1, 1, 1, 5, 5, 5, 5}, {0, 4, 5, 6}},
      {{1, 1, 1, 1, 1, 5, 5, 5}, {0, 5, 6, 7}},
      {{2, 9, 2, 9, 9, 2, 9, 2}, {1, 3, 4, 6}},
      {{3, 3, 3, 1, 3, 3}, {0, 1, 2, 4}},
      {{1, 1, 1, 1, 4, 3, 2}, {0, 4, 5, 6}},
  };
  TestModel model(device);
  int mesh = model.AddMesh(model.AddMaterial("m"));
  for (const Case& c : cases) {
    BeginFrame();
    for (size_t i = 0; i < c.intensities.size(); ++i) {
      const bool out = c.intensities[i] == kOut;
      AddLight(static_cast<float>(i), 0, 0, out ? 50 : c.intensities[i], out ? 0.001f : 1000);
    }
    Submit(model, mesh, 0, 0, -5);
    EndFrame();
    EXPECT_EQ(BoundLightsX(), c.bound) << c.intensities.size() << " lights";
  }
}

}  // namespace
