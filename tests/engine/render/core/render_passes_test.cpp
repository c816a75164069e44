// The passes after the scene's items, through the recording device: the particle pass
// (order, runs, techniques, user counts), the screen grab and its budget, and the 2D
// overlay (runs, batching, placement, techniques, 16-bit splitting, projection).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/engine/render/core/core_support.h"

namespace {

using oztest::CoreTest;

class ParticlePass : public CoreTest {
 protected:
  // A unit square facing the camera at depth z, x to the right by dx.
  void Particle(CRender::Image& image, int mode, float z, float dx = 0,
                const float colour[4] = kWhite) {
    const float corners[12] = {dx - 1, -1, z, dx + 1, -1, z, dx + 1, 1, z, dx - 1, 1, z};
    ++image.users;  // as the image's draw does
    if (!core.AddParticle(&image, mode, corners, colour)) --image.users;
  }
  // The quads a draw reaches, in index order.
  static std::vector<uint32_t> QuadsOf(const oztest::RecordingDevice::DrawCall& d) {
    std::vector<uint32_t> quads;
    for (size_t i = 0; i < d.indexList.size(); i += 6) quads.push_back(d.indexList[i] / 4);
    return quads;
  }
  static constexpr float kWhite[4] = {1, 1, 1, 1};
};

TEST_F(ParticlePass, QuadsAreDrawnBackToFrontInRunsOfOneImageAndMode) {
  CRender::Image a, b;
  a.texture = device.MakeTexture(2, 2);
  b.texture = device.MakeTexture(2, 2);
  Particle(a, 1, -5);    // quad 0
  Particle(a, 1, -20);   // quad 1
  Particle(a, 1, -10);   // quad 2
  Particle(b, 1, -15);   // quad 3: between the far ones
  Particle(a, 1, 10);    // quad 4: behind the camera
  Particle(a, 2, -12);   // quad 5: another mode
  EndFrame();

  // Far to near: 1 (a) | 3 (b) | 5 (a, additive) | 2, 0 (a).
  ASSERT_EQ(device.draws.size(), 4u);
  EXPECT_EQ(QuadsOf(device.draws[0]), (std::vector<uint32_t>{1}));
  EXPECT_EQ(QuadsOf(device.draws[1]), (std::vector<uint32_t>{3}));
  EXPECT_EQ(QuadsOf(device.draws[2]), (std::vector<uint32_t>{5}));
  EXPECT_EQ(QuadsOf(device.draws[3]), (std::vector<uint32_t>{2, 0}));
  EXPECT_EQ(device.draws[0].textures.at("diffuse"), a.texture);
  EXPECT_EQ(device.draws[1].textures.at("diffuse"), b.texture);
  const auto& d = device.draws[3];
  EXPECT_EQ(d.indexBits, 32);
  EXPECT_EQ(d.indexList, (std::vector<uint32_t>{8, 9, 10, 10, 11, 8, 0, 1, 2, 2, 3, 0}));
  // The streams reach the quads' own positions, colours and texture coordinates.
  ASSERT_EQ(d.vertices.at(VertexElement::kPosition).size(), 3u * 12);
  EXPECT_FLOAT_EQ(d.vertices.at(VertexElement::kPosition)[3 * 8 + 2], -10);
  EXPECT_FLOAT_EQ(d.vertices.at(VertexElement::kColour)[4 * 8], 255);
  EXPECT_FLOAT_EQ(d.vertices.at(VertexElement::kTexCoord)[2 * 9 + 1], 1);
  // Every particle held its image until the pass had drawn it, the culled one too.
  EXPECT_EQ(a.users, 0);
  EXPECT_EQ(b.users, 0);
  EXPECT_TRUE(core.ParticleKeys().empty());
}

TEST_F(ParticlePass, BlendModesChooseTheirTechniqueDefinesAndState) {
  CRender::Image image;
  image.texture = device.MakeTexture(2, 2);
  const struct {
    int mode;
    const char* technique;
    const char* define;  // or null
  } cases[] = {{1, "particle_alpha", "DIFFUSEMAP"}, {2, "particle_add", "SELFILLUM_MAP"},
               {3, "particle_mul", nullptr},        {4, "particle_mul2x", nullptr},
               {5, "particle_comp", nullptr},       {7, "particle_add", "SELFILLUM_MAP"}};
  const float fog[4] = {1, 0, 100, 0}, fogColour[3] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    BeginFrame();
    core.SetFog(fog, fogColour);
    Particle(image, c.mode, -5);
    device.ClearLog();
    EndFrame();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.Count(std::string("GetTechnique ") + c.technique), 1);
    ASSERT_FALSE(device.effects.empty());
    const auto& effect = device.effects.back();
    EXPECT_EQ(effect.name, "default3d");
    EXPECT_EQ(effect.defined.size(), c.define ? 1u : 0u);
    if (c.define) {
      EXPECT_EQ(effect.defined.count(c.define), 1u);
    }
    // Particles are unlit, untinted, in the scene's fog, with only their image bound.
    EXPECT_EQ(device.Value("fog"), (std::vector<float>{1, 0, 100, 0}));
    EXPECT_EQ(device.Value("global_ambient"), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(device.Value("color_diffuse"), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(device.Value("model_matrix"),
              (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
    EXPECT_EQ(device.BoundTexture("selfillum"), nullptr);
    EXPECT_EQ(device.BoundTexture("lightmap"), nullptr);
  }
}

TEST_F(ParticlePass, ModesWithoutATechniqueDrawNothing) {
  CRender::Image image;
  image.texture = device.MakeTexture(2, 2);
  Particle(image, 0, -5);
  EXPECT_EQ(image.users, 0);  // nothing was queued
  Particle(image, 8, -5);
  fflush(stdout);
  testing::internal::CaptureStdout();
  EndFrame();
  fflush(stdout);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("Invalid blend for particle (8)\n"),
            std::string::npos);
  EXPECT_TRUE(device.draws.empty());
  EXPECT_EQ(image.users, 0);

  // Refraction needs "dudv" and "screen_background" of the device.
  oztest::RecordingDevice plain;
  plain.unknownParameters = {"dudv", "screen_background"};
  CRender other("");
  other.AttachDevice(&plain);
  other.SetTarget(nullptr, 0, 1);
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  other.SetCamera(eye, projection, view);
  const float corners[12] = {-1, -1, -5, 1, -1, -5, 1, 1, -5, -1, 1, -5};
  ++image.users;
  other.AddParticle(&image, 6, corners, kWhite);
  other.RenderFrame(true, true, true);
  EXPECT_TRUE(plain.draws.empty());
  EXPECT_TRUE(plain.grabCopies.empty());
  EXPECT_EQ(image.users, 0);
}

TEST_F(ParticlePass, AFrameWithoutATargetStillReleasesTheParticles) {
  CRender::Image image;
  image.texture = device.MakeTexture(2, 2);
  EndFrame();
  Particle(image, 1, -5);  // between frames
  core.RenderFrame(true, true, true);
  EXPECT_TRUE(device.draws.empty());
  EXPECT_EQ(image.users, 0);
  EXPECT_TRUE(core.Particles().empty());
}

TEST_F(ParticlePass, RefractionGrabsTheScreenTwiceAFrameAtMost) {
  CRender::Image a, b, c;
  for (CRender::Image* image : {&a, &b, &c}) image->texture = device.MakeTexture(2, 2);
  Particle(a, 6, -30);
  Particle(b, 6, -20);
  Particle(c, 6, -10);
  EndFrame();
  EXPECT_EQ(core.GetGrabsThisFrame(), 2);
  ASSERT_EQ(device.grabCopies.size(), 2u);
  DeviceTexture* grab = core.GetGrabTexture();
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(device.grabCopies[0], grab);
  EXPECT_EQ(device.grabCopies[1], grab);
  EXPECT_EQ(device.BoundTexture("screen_background"), grab);
  EXPECT_EQ(device.draws.size(), 3u);  // the third reuses the second grab
  // The window is 640 x 480: the grab is the powers of two that hold it.
  EXPECT_EQ(grab->width, 1024);
  EXPECT_EQ(grab->height, 512);

  // The next frame's budget starts again, and the texture stays.
  BeginFrame();
  Particle(a, 6, -30);
  EndFrame();
  EXPECT_EQ(core.GetGrabsThisFrame(), 1);
  EXPECT_EQ(device.grabCopies.size(), 3u);
  EXPECT_EQ(core.GetGrabTexture(), grab);
}

TEST_F(CoreTest, TheGrabTextureOnlyGrows) {
  DeviceTexture* grab = nullptr;
  int w = 0, h = 0;
  EXPECT_TRUE(core.EnsureGrabTexture(300, 200, grab, w, h));
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 256);
  DeviceTexture* first = grab;
  EXPECT_FALSE(core.EnsureGrabTexture(512, 100, grab, w, h));
  EXPECT_EQ(grab, first);
  EXPECT_EQ(w, 512);
  EXPECT_TRUE(core.EnsureGrabTexture(513, 100, grab, w, h));
  EXPECT_EQ(first->glName, 0u);  // the small one went
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 128);
  // A device that takes any size gets exactly the size asked for.
  device.caps = 512;
  EXPECT_TRUE(core.EnsureGrabTexture(1500, 130, grab, w, h));
  EXPECT_EQ(w, 1500);
  EXPECT_EQ(h, 130);
}

class Overlay2D : public CoreTest {
 protected:
  Overlay2D() {
    a.texture = device.MakeTexture(4, 4);
    b.texture = device.MakeTexture(4, 4);
  }
  void Quad(CRender::Image& image, int mode, float x, float y, float w = 0.25f,
            float h = 0.5f, const float* geometry = nullptr, int quadCount = 0) {
    Quad2D q;
    q.image = &image;
    q.mode = mode;
    q.placement = {{w, 0, 0, x, 0, h, 0, y, 0, 0, 1, 0}};
    q.colour[0] = x;  // tells the records apart
    q.geometry = geometry;
    q.quadCount = quadCount;
    ++image.users;
    core.AddQuad2D(q);
  }
  std::vector<float> Positions(size_t draw) const {
    return device.draws[draw].vertices.at(VertexElement::kPosition);
  }

  CRender::Image a, b;
};

TEST_F(Overlay2D, RunsOfOneImageAndModeKeepTheirOrder) {
  Quad(a, 1, 0.1f, 0);
  Quad(b, 1, 0.2f, 0);
  Quad(a, 1, 0.3f, 0);
  Quad(a, 3, 0.4f, 0);
  EndFrame();
  ASSERT_EQ(device.draws.size(), 4u);
  const DeviceTexture* expected[4] = {a.texture, b.texture, a.texture, a.texture};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(device.draws[i].textures.at("diffuse"), expected[i]);
    EXPECT_EQ(device.draws[i].indexBits, 16);
    // A lone record is drawn under its placement, with its colour.
    EXPECT_FLOAT_EQ(device.draws[i].modelMatrix[3], 0.1f * (i + 1));
    EXPECT_FLOAT_EQ(device.draws[i].colour[0], 0.1f * (i + 1));
  }
  EXPECT_EQ(a.users, 0);
  EXPECT_EQ(b.users, 0);
}

TEST_F(Overlay2D, ALongerRunIsPlacedOnTheCpuAndDrawnOnce) {
  const float geometry[20] = {0, 0, 0, 0.5f, 0.5f, 1, 0, 0, 1, 0.5f,
                              1, 1, 0, 1, 1,       0, 1, 0, 0.5f, 1};
  Quad(a, 1, 0.1f, 0.2f);
  Quad(a, 1, 0.5f, 0.25f, 0.5f, 0.5f, geometry, 1);
  EndFrame();
  ASSERT_EQ(device.draws.size(), 1u);
  const auto& d = device.draws[0];
  EXPECT_EQ(d.streamCount, 3);
  EXPECT_EQ(d.indexCount, 12);
  EXPECT_EQ(d.modelMatrix, (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}));
  EXPECT_EQ(d.colour, (std::vector<float>{1, 1, 1, 1}));  // the colour is per vertex
  // The unit square under the first placement, then the geometry under the second.
  const std::vector<float> positions = {0.1f,  0.7f, 0, 0.1f, 0.2f, 0, 0.35f, 0.2f, 0,
                                        0.35f, 0.7f, 0, 0.5f, 0.25f, 0, 1,    0.25f, 0,
                                        1,     0.75f, 0, 0.5f, 0.75f, 0};
  const std::vector<float> got = Positions(0);
  ASSERT_EQ(got.size(), positions.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], positions[i]) << i;
  // v runs down the screen: the unit square's top edge has v 0.
  const std::vector<float>& uv = d.vertices.at(VertexElement::kTexCoord);
  EXPECT_EQ(std::vector<float>(uv.begin(), uv.begin() + 8),
            (std::vector<float>{0, 1, 0, 0, 1, 0, 1, 1}));
  EXPECT_FLOAT_EQ(uv[8], 0.5f);
  const std::vector<float>& colour = d.vertices.at(VertexElement::kColour);
  EXPECT_FLOAT_EQ(colour[0], 0.1f);
  EXPECT_FLOAT_EQ(colour[16], 0.5f);
}

TEST_F(Overlay2D, ModesPickTheirTechniqueAndTextureSlot) {
  const struct {
    int mode;
    const char* technique;  // null: not drawn
    const char* slot;
  } cases[] = {{0, "main2d_fill", "diffuse"},    {1, "main2d", "diffuse"},
               {2, "main2d_add", "selfillum"},   {3, "main2d_mul", "diffuse"},
               {4, "main2d_mul2", "diffuse"},    {5, "main2d_composite", "diffuse"},
               {6, nullptr, nullptr},            {7, "main2d_add_alpha", "selfillum"},
               {8, nullptr, nullptr},            {-1, nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    BeginFrame();
    device.boundTextures.clear();
    Quad(a, c.mode, 0, 0);
    device.ClearLog();
    EndFrame();
    if (!c.technique) {
      EXPECT_TRUE(device.draws.empty());
      EXPECT_TRUE(device.boundTextures.empty());
      continue;
    }
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.TechniqueName(device.draws[0].pass / 16), c.technique);
    EXPECT_EQ(device.draws[0].textures.at(c.slot), a.texture);
  }
  EXPECT_EQ(a.users, 0);
}

TEST_F(Overlay2D, RunsTooLongForShortIndicesAreSplit) {
  constexpr int kQuads = CRender::kMaxQuadsPerDraw2D + 10;
  for (int i = 0; i < kQuads; ++i) Quad(a, 1, 0, 0);
  // A lone record with as many quads of its own.
  std::vector<float> geometry(static_cast<size_t>(kQuads) * 20, 0.5f);
  Quad(b, 1, 0, 0, 1, 1, geometry.data(), kQuads);
  EndFrame();
  ASSERT_EQ(device.draws.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& d = device.draws[i];
    const int quads = i % 2 == 0 ? CRender::kMaxQuadsPerDraw2D : 10;
    EXPECT_EQ(d.indexCount, 6 * quads);
    EXPECT_EQ(*std::max_element(d.indexList.begin(), d.indexList.end()),
              static_cast<uint32_t>(4 * quads - 1));
  }
  EXPECT_EQ(a.users, 0);
  EXPECT_EQ(b.users, 0);
}

TEST_F(Overlay2D, TheProjectionSpansTheTargetByItsAspects) {
  const struct {
    float aspect, pixelAspect, a;
  } cases[] = {{2, 1, 0.5f}, {4.0f / 3, 4.0f / 3, 1}, {1, 2, 2}};
  for (const auto& c : cases) {
    core.SetTarget(nullptr, c.aspect, c.pixelAspect);
    Quad(a, 1, 0, 0);
    EndFrame();
    const float expected[16] = {2 * c.a, 0, 0, -c.a, 0, -2, 0, 1, 0, 0, -1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(device.projection.m[i], expected[i]) << i;
    EXPECT_EQ(device.Value("fog"), (std::vector<float>{-1, 0, 0, 0}));
  }
}

TEST_F(Overlay2D, AnEmptyOverlayLeavesTheSceneProjection) {
  EndFrame();
  EXPECT_EQ(device.Count("SetProjection"), 1);
}

}  // namespace
