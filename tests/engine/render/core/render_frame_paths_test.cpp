// The frame's short cuts against the long way: items culled before they are sorted, light
// slots bound again only where they change, technique lookups kept for a run of items, and
// the inline affine products against the plain ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/math/matrix.h"
#include "engine/render/core/item_math.h"
#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;
using oztest::TestModel;

TEST(ItemMath, ProductsPointsAndSpheresMatchThePlainOnesBitForBit) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Matrix34> matrices = {
      Matrix34::Identity(),
      {{-0.0f, 0, -0.0f, -0.0f, 0, -0.0f, 0, 0, -0.0f, -0.0f, -0.0f, -0.0f}},  // signed zeros
      {{1e30f, -1e30f, 3, 1e-30f, 7, 1e-38f, -2, 5, 0.1f, 0.2f, 0.3f, -1e30f}},
      {{inf, 0, 0, 1, 0, -inf, 0, 2, 0, 0, nan, 3}},
      {{0.5f, -0.25f, 0.125f, -0.0f, 1.5f, 2.5f, -3.5f, 4, 1e-3f, 1e3f, -7, 0}},
  };
  unsigned seed = 29;
  for (int i = 0; i < 40; ++i) {
    Matrix34 m;
    for (float& v : m.m) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<float>(static_cast<int>(seed >> 8) % 20001 - 10000) / 997.0f;
    }
    matrices.push_back(m);
  }
  // Bit for bit, signed zeros included; but a NaN is any NaN: which of two NaNs a sum or a
  // product passes on is the compiler's choice (it may swap their operands), and an
  // optimised build chooses otherwise than the plain code's.
  auto same = [](const float* a, const float* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (std::isnan(a[i]) ? !std::isnan(b[i]) : std::memcmp(a + i, b + i, sizeof(float)) != 0) return false;
    return true;
  };
  for (size_t a = 0; a < matrices.size(); ++a) {
    for (size_t b = 0; b < matrices.size(); ++b) {
      Matrix34 plain, inline_;
      MultiplyMatrix34(plain, matrices[a], matrices[b]);
      item_math::Multiply(inline_, matrices[a], matrices[b]);
      EXPECT_TRUE(same(plain.m, inline_.m, 12)) << a << " x " << b;
    }
    // In place, as the core's world matrix is.
    Matrix34 inPlace = matrices[a], plain;
    MultiplyMatrix34(plain, matrices[a], matrices[(a + 1) % matrices.size()]);
    item_math::Multiply(inPlace, inPlace, matrices[(a + 1) % matrices.size()]);
    EXPECT_TRUE(same(plain.m, inPlace.m, 12)) << a;
    // The screen-space texture matrix: a 4x4 matrix times the item's world matrix.
    Oz3::Matrix4 s, w, plain4;
    for (int i = 0; i < 16; ++i) s.m[i] = matrices[(a + 2) % matrices.size()].m[i % 12] * (i < 12 ? 1.0f : -0.5f);
    const Matrix44 world = Matrix34To44(matrices[a]);
    std::copy(world.m, world.m + 16, w.m);
    s.Multiply(plain4, w);
    float inline4[16];
    item_math::MultiplyByAffine(s.m, matrices[a], inline4);
    EXPECT_TRUE(same(plain4.m, inline4, 16)) << a;
    // With the left factor made ready once, as the frame makes the screen-space one.
    alignas(16) float lanes[64];
    item_math::PrepareAffineLeft(s.m, lanes);
    float prepared4[16];
    item_math::MultiplyByPreparedAffine(lanes, matrices[a], prepared4);
    EXPECT_TRUE(same(plain4.m, prepared4, 16)) << a;
    const float points[][3] = {{0, 0, 0}, {-0.0f, -0.0f, -0.0f}, {1, -2, 3}, {inf, 1, 0}, {1e-40f, 2e30f, -5}};
    for (const auto& p : points) {
      float plainOut[3], inlineOut[3];
      TransformPoint34(matrices[a], p, plainOut);
      item_math::TransformPoint(matrices[a], p, inlineOut);
      EXPECT_TRUE(same(plainOut, inlineOut, 3)) << a;
      // The bounding sphere: the centre placed as a point, the radius by the longest axis
      // (a NaN length never the longest, all NaN or zero: 0).
      for (float radius : {1.0f, -0.0f, 2.5f, inf, nan}) {
        float largest = 0;
        for (int c = 0; c < 3; ++c) {
          const float x = matrices[a].m[c], y = matrices[a].m[4 + c], z = matrices[a].m[8 + c];
          largest = std::max(largest, x * x + y * y + z * z);
        }
        const float plainRadius = radius * std::sqrt(largest);
        float centre[3], sphereRadius;
        item_math::Sphere(matrices[a], p, radius, centre, sphereRadius);
        EXPECT_TRUE(same(plainOut, centre, 3)) << a;
        EXPECT_TRUE(same(&plainRadius, &sphereRadius, 1)) << a << " radius " << radius;
      }
    }
  }
}

class RenderFramePaths : public CoreTest {
 protected:
  // A light whose weight falls with distance, reaching everything.
  void AddLight(float x, float y, float z, float intensity) {
    ModelLight light;
    light.ambientFactor = 0.25f;
    light.diffuseFactor = 1;
    light.specularFactor = 0.5f;
    light.globalAmbientFactor = 0.1f;
    light.attenuation[0] = 1;
    light.attenuation[1] = 0.5f;
    light.attenuation[2] = 0;
    light.attenuation[3] = 1000;
    const float colour[3] = {intensity, intensity / 2, x};
    core.AddLight(nullptr, oztest::Translation(x, y, z), colour, light);
  }

  // What was bound for each draw, by the part drawn: the global ambient, and every value
  // of the light slots the draw's effect lights.
  using Bound = std::map<std::string, std::vector<float>>;
  std::map<DataBuffer*, Bound> BoundAtEachDraw() const {
    std::map<DataBuffer*, Bound> out;
    std::map<std::string, std::vector<float>> values;
    std::string effect;
    size_t parameter = 0, draw = 0;
    for (const std::string& call : device.calls) {
      if (call.rfind("Set ", 0) == 0) {
        const auto& set = device.parameterCalls.at(parameter++);
        values[set.name] = set.values;
      } else if (call.rfind("GetEffect default3d", 0) == 0) {
        effect = call + " ";
      } else if (call == "DrawBuffers") {
        Bound bound;
        bound["global_ambient"] = values["global_ambient"];
        for (int k = 0; k < kLightSlots; ++k) {
          const std::string slot = "[" + std::to_string(k) + "]";
          if (effect.find(" LIGHT" + std::to_string(k) + " ") == std::string::npos) continue;
          for (const char* name : {"WSlightpos", "light_ambient", "light_diffuse",
                                   "light_specular", "decay_equation"})
            bound[name + slot] = values[name + slot];
        }
        out[device.draws.at(draw++).indices] = bound;
      }
    }
    return out;
  }
};

// Every third item lies behind the camera: the drawn ones are all the others, once each,
// opaque ones grouped by material and model and in submission order within a group,
// translucent ones back to front and in submission order at one distance.
TEST_F(RenderFramePaths, CulledItemsLeaveTheOthersInTheirGroupsAndOrder) {
  TestModel first(device), second(device);
  const int materials[3] = {first.AddMaterial("a"), first.AddMaterial("b"), second.AddMaterial("c")};
  const int glass = first.AddMaterial("glass", ModelMaterial::kAlphaBlended);
  struct Submitted {
    TestModel* model;
    int mesh;
    float z;
    bool visible;
  };
  std::vector<Submitted> opaque, translucent;
  for (int i = 0; i < 301; ++i) {
    TestModel& model = i % 5 == 2 ? second : first;
    const bool visible = i % 3 != 1;
    const float z = visible ? -5.0f : 50.0f;
    opaque.push_back({&model, model.AddMesh(i % 5 == 2 ? materials[2] : materials[i % 2]), z, visible});
    translucent.push_back({&first, first.AddMesh(glass), visible ? -2.0f - (i * 7) % 4 : 40.0f, visible});
  }
  for (size_t i = 0; i < opaque.size(); ++i) {
    Submit(*opaque[i].model, opaque[i].mesh, 0, 0, opaque[i].z);
    Submit(*translucent[i].model, translucent[i].mesh, 0, 0, translucent[i].z);
  }
  EndFrame();
  const std::vector<DataBuffer*> drawn = DrawnParts();
  auto find = [](const std::vector<Submitted>& list, DataBuffer* buffer) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].model->PartBuffer(list[i].mesh) == buffer) return static_cast<int>(i);
    return -1;
  };
  const size_t visible = static_cast<size_t>(
      std::count_if(opaque.begin(), opaque.end(), [](const Submitted& s) { return s.visible; }));
  ASSERT_EQ(drawn.size(), 2 * visible);
  std::vector<int> seen(opaque.size(), 0);
  std::vector<std::pair<const TestModel*, const ModelMaterial*>> groups;
  int last = -1;
  for (size_t k = 0; k < visible; ++k) {
    const int i = find(opaque, drawn[k]);
    ASSERT_GE(i, 0) << k;
    EXPECT_TRUE(opaque[i].visible) << i;
    ++seen[i];
    const TestModel* model = opaque[i].model;
    const auto group = std::make_pair(
        model, &model->object.materials[model->object.meshes[opaque[i].mesh].parts[0].material]);
    if (groups.empty() || groups.back() != group) {
      EXPECT_EQ(std::count(groups.begin(), groups.end(), group), 0) << k;
      groups.push_back(group);
    } else {
      EXPECT_GT(i, last) << k;
    }
    last = i;
  }
  EXPECT_EQ(groups.size(), 3u);
  for (size_t i = 0; i < opaque.size(); ++i) EXPECT_EQ(seen[i], opaque[i].visible ? 1 : 0) << i;
  int before = -1;
  for (size_t k = visible; k < drawn.size(); ++k) {
    const int now = find(translucent, drawn[k]);
    ASSERT_GE(now, 0) << k;
    EXPECT_TRUE(translucent[now].visible) << now;
    if (before >= 0) {
      EXPECT_GE(translucent[now].z, translucent[before].z) << k;
      if (translucent[now].z == translucent[before].z) {
        EXPECT_GT(now, before) << k;
      }
    }
    before = now;
  }
}

// Items that share some of their four lights with the item before: what each draw sees
// bound is what it sees drawn alone, where every slot is bound afresh; unlit materials in
// between take the white ambient and leave no slot behind.
TEST_F(RenderFramePaths, LightSlotsBoundAgainOnlyWhereTheyChangeHoldWhatEachItemChose) {
  TestModel model(device);
  struct Placed {
    int mesh;
    float x;
  };
  std::vector<Placed> items;
  for (int i = 0; i < 24; ++i) {
    // One material per item, unlit every fifth, so that the draw order is the submission
    // order's grouping by material and each item chooses its own lights.
    const int material = model.AddMaterial("m" + std::to_string(i));
    model.Material(material).unlit = i % 5 == 4;
    items.push_back({model.AddMesh(material), static_cast<float>((i * 7) % 13) - 6.0f});
  }
  auto lights = [&] {
    for (int l = 0; l < 7; ++l) AddLight(2.0f * l - 6, 1, -6, 1.0f + 0.1f * l);
  };
  lights();
  for (const Placed& p : items) Submit(model, p.mesh, p.x, 0, -6);
  device.ClearLog();
  EndFrame();
  ASSERT_EQ(device.draws.size(), items.size());
  const std::map<DataBuffer*, Bound> together = BoundAtEachDraw();
  int partial = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    BeginFrame();
    lights();
    Submit(model, items[i].mesh, items[i].x, 0, -6);
    device.ClearLog();
    EndFrame();
    const std::map<DataBuffer*, Bound> alone = BoundAtEachDraw();
    ASSERT_EQ(alone.size(), 1u);
    DataBuffer* part = model.PartBuffer(items[i].mesh);
    ASSERT_EQ(together.count(part), 1u);
    EXPECT_EQ(together.at(part), alone.at(part));
    partial += together.at(part).size() > 1;
  }
  EXPECT_GT(partial, 10);  // most items are lit
}

// The lights of every item, opaque or blended, lit or not, are the ones the plain rule
// picks (the four heaviest within reach, the earlier of equal weights, bound in list
// order), whether the frame has four lights or fewer, five to eight, or more.
TEST_F(RenderFramePaths, EachItemIsLitByTheFourHeaviestLightsInReachWhateverTheirNumber) {
  struct Placed {
    int mesh;
    float x, y, z;
    bool unlit;
  };
  for (int lightCount : {1, 3, 4, 5, 7, 8, 9, 12}) {
    SCOPED_TRACE(lightCount);
    TestModel model(device);
    std::vector<Placed> items;
    for (int i = 0; i < 14; ++i) {
      const int material = model.AddMaterial(
          "m" + std::to_string(i), i % 3 == 2 ? ModelMaterial::kAlphaBlended : ModelMaterial::kOpaque);
      model.Material(material).unlit = i % 5 == 4;
      items.push_back({model.AddMesh(material), static_cast<float>((i * 5) % 11) - 5.0f,
                       static_cast<float>(i % 4) - 1.5f, -8.0f - static_cast<float>(i % 6),
                       i % 5 == 4});
    }
    BeginFrame();
    for (int l = 0; l < lightCount; ++l) {
      ModelLight light;
      light.ambientFactor = 0.25f;
      light.specularFactor = 0.5f;
      light.attenuation[0] = 1;
      light.attenuation[1] = 0.25f + 0.05f * static_cast<float>(l % 3);
      light.attenuation[2] = 0.01f;
      // Every fourth reaches only near it; lights 1 and 2 are one light twice.
      light.attenuation[3] = l % 4 == 3 ? 2.0f : 1000.0f;
      const int at = l == 2 ? 1 : l;
      const float colour[3] = {1.0f + 0.1f * static_cast<float>(at % 5), 0.5f, 0.25f};
      core.AddLight(nullptr,
                    oztest::Translation(3.0f * static_cast<float>(at % 5) - 6.0f,
                                        static_cast<float>(at % 3) - 1.0f,
                                        -6.0f - 2.0f * static_cast<float>(at % 4)),
                    colour, light);
    }
    const std::vector<LightRecord> lights = core.Lights();
    for (const Placed& p : items) Submit(model, p.mesh, p.x, p.y, p.z);
    device.ClearLog();
    EndFrame();
    ASSERT_EQ(device.draws.size(), items.size());
    const std::map<DataBuffer*, Bound> bound = BoundAtEachDraw();
    int lit = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      SCOPED_TRACE(i);
      const Placed& p = items[i];
      // The plain rule, one light at a time.
      float weights[kLightSlots] = {-10, -11, -12, -13};
      int chosen[kLightSlots] = {-1, -1, -1, -1};
      for (int l = 0; l < lightCount; ++l) {
        const LightRecord& light = lights[l];
        const float dx = p.x - light.world.m[3], dy = p.y - light.world.m[7],
                    dz = p.z - light.world.m[11];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const float* a = light.attenuation;
        const float w = d <= a[3] + 1.0f ? light.intensity / (a[0] + a[1] * d + a[2] * d * d) : -1;
        int k = kLightSlots;
        while (k > 0 && w > weights[k - 1]) --k;
        if (k == kLightSlots) continue;
        for (int j = kLightSlots - 1; j > k; --j) weights[j] = weights[j - 1], chosen[j] = chosen[j - 1];
        weights[k] = w, chosen[k] = l;
      }
      int count = std::min(lightCount, kLightSlots);
      for (int k = 0; k < count; ++k)
        if (weights[k] < 0) count = k;
      std::sort(chosen, chosen + count);
      Bound expected;
      expected["global_ambient"] = p.unlit ? std::vector<float>{1, 1, 1, 1}
                                           : std::vector<float>(core.GetGlobalAmbient(),
                                                                core.GetGlobalAmbient() + 4);
      for (int k = 0; !p.unlit && k < count; ++k) {
        const LightRecord& light = lights[chosen[k]];
        const std::string slot = "[" + std::to_string(k) + "]";
        expected["WSlightpos" + slot] = {light.world.m[3], light.world.m[7], light.world.m[11]};
        expected["light_ambient" + slot] = {light.ambient[0], light.ambient[1], light.ambient[2], 1};
        expected["light_diffuse" + slot] = {light.diffuse[0], light.diffuse[1], light.diffuse[2], 1};
        expected["light_specular" + slot] = {light.specular[0], light.specular[1],
                                             light.specular[2], 1};
        expected["decay_equation" + slot] = {light.attenuation, light.attenuation + 4};
      }
      const DataBuffer* part = model.PartBuffer(p.mesh);
      ASSERT_EQ(bound.count(const_cast<DataBuffer*>(part)), 1u);
      EXPECT_EQ(bound.at(const_cast<DataBuffer*>(part)), expected);
      lit += count > 0;
    }
    EXPECT_GT(lit, 6);
  }
}

// Items of one effect alternate between techniques, one of which the device lacks: each is
// drawn with its own, and the missing one draws nothing however often it is asked.
TEST_F(RenderFramePaths, EachItemIsDrawnWithItsOwnTechnique) {
  TestModel model(device);
  // The same defines, so the same effect: a blended material ("alpha8") and an opaque one
  // drawn half transparent ("alpha8ZW"), both in the translucent list.
  const int blended = model.AddMaterial("blended", ModelMaterial::kAlphaBlended);
  const int opaque = model.AddMaterial("opaque");
  device.passCounts["alpha8"] = 2;
  device.missingTechniques.insert("alpha8ZW");
  std::vector<int> meshes;
  for (int i = 0; i < 8; ++i) {
    meshes.push_back(model.AddMesh(i % 2 ? opaque : blended));
    // Far to near: drawn alternating.
    Submit(model, meshes.back(), 0, 0, -20.0f + i, 0.5f);
  }
  EndFrame();
  ASSERT_EQ(device.draws.size(), 8u);  // four blended items, two passes each
  for (size_t d = 0; d < device.draws.size(); ++d) {
    EXPECT_EQ(device.draws[d].indices, model.PartBuffer(meshes[2 * (d / 2)])) << d;
    EXPECT_EQ(device.TechniqueName(device.draws[d].pass / 16), "alpha8") << d;
  }
  EXPECT_EQ(device.Count("GetTechnique alpha8ZW"), 4);
}

}  // namespace
