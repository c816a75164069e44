// The ARB-program device on the test display: its fourteen built-in programs on Mesa, the
// same scene drawn by it and by the fixed-function device, linear fog on both, refraction
// of the screen grab, overrides from the shader folder good and refused, a one-colour
// texture filled again on both devices, and the device refusing to start when the driver
// hides fragment programs.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/device_choice.h"
#include "engine/render/gl/device_gl_arb_gl.h"
#include "engine/render/gl/device_gl_arb_programs.h"
#include "tests/support/device_scene.h"
#include "tests/support/display_support.h"
#include "tests/support/temp_dir.h"
#include "tools/image_writer.h"

// POSIX leaves this declaration to the program. The last test copies the list into the environment
// it hands to its child process.
extern char** environ;

namespace {

// The initializer runs before main, so gtest knows the environment before the first test starts.
// gtest owns the object from then on and deletes it; the pointer is kept only because a call at
// namespace scope needs something to initialize.
const testing::Environment* const kObjects =
    testing::AddGlobalTestEnvironment(new oztest::DeviceObjects);

constexpr float kWhite[4] = {1, 1, 1, 1};

using oztest::DeviceScene;
using oztest::Near;
using oztest::Quad;
using oztest::Rgb;
using oztest::RgbOf;
using Kind = DeviceScene::Kind;
using Part = DeviceScene::Part;

// Checks each program twice: the device must hold a nonzero name for it after Open, and the same
// text must load into a fresh program object, whose result carries the driver's error text when it
// fails.
TEST(ArbDisplay, AllFourteenBuiltInProgramsCompileOnMesa) {
  DeviceScene scene(Kind::kArb);
  ASSERT_TRUE(scene.Open(32, 32));
  auto& arb = static_cast<Device_GL_arb&>(scene.device());
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 7; ++column) {
      SCOPED_TRACE(ArbPrograms::OverrideFileName(row, column));
      EXPECT_NE(arb.GetProgramName(row, column), 0u);
      const uint32_t name = ArbGL::NewProgram(true);
      const ArbGL::LoadResult result =
          ArbGL::LoadProgram(true, name, ArbPrograms::BuiltInText(row, column));
      EXPECT_TRUE(result.loaded) << result.errorText;
      // The GL reports position -1 when a program loaded without error, so a message that came
      // with an otherwise accepted program fails here too.
      EXPECT_EQ(result.errorPosition, -1) << result.errorText;
      ArbGL::DeletePrograms(&name, 1);
    }
  }
}

// Four parts side by side: lit; lit and lightmapped; lit, lightmapped and glowing; and a
// half-transparent glowing part over a grey one.
std::vector<oztest::Pixel> DrawLitScene(Kind kind) {
  std::vector<oztest::Pixel> pixels;
  DeviceScene scene(kind);
  EXPECT_TRUE(scene.Open(128, 64));
  // ASSERT macros cannot be used in a function that returns a value, so the early exit is made by
  // hand. HasFailure covers the whole running test: if the first device failed to open, the call
  // for the second one returns an empty list as well.
  if (testing::Test::HasFailure()) return pixels;
  CRender::Image& diffuse = scene.Colour(0x808080FF);
  CRender::Image& lightmap = scene.Colour(0x8040FFFF);
  CRender::Image& glow = scene.Colour(0x1A1A1AFF);
  // Two texels side by side, both with alpha 0x80, so the last part shows two colours blended by
  // half.
  CRender::Image& glass = scene.Image(2, 1, {0xC0A06080, 0x40A0E080});
  scene.device().Clear(0, 0, 0, true, true);
  scene.Prepare();
  scene.BindAll(&diffuse, nullptr, nullptr);
  scene.Draw("main", {-1, -1, -0.5f, 1});
  scene.BindAll(&diffuse, &lightmap, nullptr);
  scene.Draw("main", {-0.5f, -1, 0, 1});
  scene.BindAll(&diffuse, &lightmap, &glow);
  scene.Draw("main", {0, -1, 0.5f, 1});
  // The grey must be in the frame buffer before the glass is drawn, because blending reads what is
  // already there.
  scene.BindAll(&diffuse, nullptr, nullptr);
  scene.Draw("main", {0.5f, -1, 1, 1, 0.5f});
  // Diffuse and glow without a lightmap is the combination that the ARB device's blended technique
  // draws in a single pass (37 in the pass graph), so that pass is covered here.
  scene.BindAll(&glass, nullptr, &glow);
  scene.Draw("alpha8", {0.5f, -1, 1, 1});
  // Rows 8, 24, 40 and 56 with sixteen columns each give 64 pixels, stored row by row. Each part
  // is 32 pixels wide and gets four columns, so in the first row indices 0 to 3 are the lit part,
  // 4 to 7 the lightmapped, 8 to 11 the glowing and 12 to 15 the glass. No sample lies on a border
  // between parts.
  for (int y = 8; y < 64; y += 16)
    for (int x = 4; x < 128; x += 8) pixels.push_back(oztest::ReadBackPixel(x, y));
  return pixels;
}

// Compares the two devices pixel by pixel within three levels, then checks three pixels against
// fixed values, since two devices that were wrong in the same way would still agree with each
// other.
TEST(ArbDisplay, ALitLightmappedGlowingSceneLooksAsOnTheFixedDevice) {
  const std::vector<oztest::Pixel> fixed = DrawLitScene(Kind::kFixed);
  const std::vector<oztest::Pixel> arb = DrawLitScene(Kind::kArb);
  ASSERT_EQ(fixed.size(), arb.size());
  // A scene that did not open returns no pixels, and two empty lists would pass the loop below
  // without checking anything.
  ASSERT_FALSE(fixed.empty());
  for (size_t i = 0; i < fixed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Near(arb[i], RgbOf(fixed[i]), 3, "the ARB device's pixel"));
  }
  // And both drew what the parts are: lit grey, twice the lightmap, plus the glow.
  EXPECT_TRUE(Near(arb[1], {128, 128, 128}, 3, "the lit part"));
  // Twice diffuse times lightmap: 2 * 128 * 128 / 255 is about 128 in red, 2 * 128 * 64 / 255
  // about 64 in green, and blue reaches 256 and is clamped to 255.
  EXPECT_TRUE(Near(arb[5], {128, 64, 255}, 3, "the lightmapped part"));
  // The glow adds 0x1A, which is 26, to the lightmapped colour: 128 + 26 = 154, 64 + 26 = 90, and
  // blue stays clamped at 255.
  EXPECT_TRUE(Near(arb[9], {154, 90, 255}, 3, "the glowing part"));
}

TEST(ArbDisplay, TwoDBlendModesAndParticlesThroughTheCore) {
  DeviceScene scene(Kind::kArb);
  ASSERT_TRUE(scene.Open(64, 64));
  oztest::ExpectTwoDBlendModes(scene, false, 3);

  // Particles back to front: red behind, half green over it.
  scene.core().RenderFrame(true, true, false);
  CRender::Image& white = scene.Colour(0xFFFFFFFF);
  scene.core().SetTarget(nullptr, 0, 1);
  Oz3::Matrix4 projection;
  Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 1.0f, 100.0f);
  // Eye at the origin and a 3x4 identity view, so the particles' z values are depths down the
  // negative axis. With a 90 degree projection the half width at depth 4 is 4, so the green quad
  // covers pixels 24 to 40 and the red one at depth 8 covers 28 to 36; the centre lies in both.
  const float eye[3] = {}, view[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  scene.core().SetCamera(eye, projection, view);
  auto particle = [&](float z, const float colour[4]) {
    const float corners[12] = {-1, -1, z, 1, -1, z, 1, 1, z, -1, 1, z};
    white.DrawParticle(1, corners, colour);
  };
  const float green[4] = {0, 1, 0, 0.5f}, red[4] = {1, 0, 0, 1};
  // The nearer green particle is handed in first. The expected mix, half green over full red,
  // needs red underneath, so the check holds only if the core draws by depth and not in the order
  // of these calls.
  particle(-4, green);
  particle(-8, red);
  scene.EndFrame();
  EXPECT_TRUE(Near(oztest::ReadBackPixel(32, 32), {127, 127, 0}, 3, "the particles"));
}

// Strips at four depths under linear fog from 1 to 10, in a fog of (0.2, 0.4, 0.8).
std::vector<oztest::Pixel> DrawFoggedStrips(Kind kind) {
  std::vector<oztest::Pixel> pixels;
  DeviceScene scene(kind);
  EXPECT_TRUE(scene.Open(128, 64));
  if (testing::Test::HasFailure()) return pixels;
  CRender::Image& white = scene.Colour(0xFFFFFFFF);
  scene.device().Clear(0, 0, 0, true, true);
  Oz3::Matrix4 projection;
  // At 90 degrees and aspect 1 the visible half width and half height at depth d are both d, which
  // the strips' coordinates below rely on.
  Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 0.5f, 100.0f);
  scene.Prepare(&projection);
  // The values are mode, start and end; mode 0 switches the fog on, and the last value is not used
  // by the formula the test checks.
  scene.Set("fog", {0, 1, 10, 0});
  scene.Set("fog_color", {0.2f, 0.4f, 0.8f});
  scene.BindAll(&white, nullptr, nullptr);
  const float depths[4] = {2, 5, 8, 12};
  for (int i = 0; i < 4; ++i) {
    const float d = depths[i], x0 = -1 + 0.5f * i;
    // Scaling by d cancels the perspective division, so each strip keeps a quarter of the window
    // whatever its depth. The first one, at depth 2, runs from -2 to -1 and lands on -1 to -0.5.
    scene.Draw("main", {x0 * d, -0.5f * d, (x0 + 0.5f) * d, 0.5f * d, -d});
  }
  // Strips are 32 pixels wide, so 16, 48, 80 and 112 are their middles.
  for (int i = 0; i < 4; ++i) pixels.push_back(oztest::ReadBackPixel(16 + 32 * i, 32));
  return pixels;
}

TEST(ArbDisplay, LinearFogMatchesTheFixedDevice) {
  const std::vector<oztest::Pixel> fixed = DrawFoggedStrips(Kind::kFixed);
  const std::vector<oztest::Pixel> arb = DrawFoggedStrips(Kind::kArb);
  ASSERT_EQ(fixed.size(), 4u);
  ASSERT_EQ(arb.size(), 4u);
  const float depths[4] = {2, 5, 8, 12}, fog[3] = {0.2f, 0.4f, 0.8f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(depths[i]);
    // Fog amount from start 1 to end 10: depth 2 gives 0.11, 5 gives 0.44, 8 gives 0.78, and 12
    // would give 1.22 and is clamped to pure fog.
    const float f = std::clamp((depths[i] - 1) / 9, 0.0f, 1.0f);
    Rgb expected;
    int* channels[3] = {&expected.r, &expected.g, &expected.b};
    // White mixed towards the fog colour. At depth 5 this gives 255 * (1 - 0.444 * 0.8) = 164 in
    // red, 187 in green and 232 in blue. The pointers let one loop fill the three named fields.
    for (int c = 0; c < 3; ++c) *channels[c] = static_cast<int>(std::lround(255 * (1 + f * (fog[c] - 1))));
    EXPECT_TRUE(Near(fixed[i], expected, 3, "the fixed device's pixel"));
    EXPECT_TRUE(Near(arb[i], RgbOf(fixed[i]), 3, "the ARB device's pixel"));
  }
}

TEST(ArbDisplay, AModeChangeKeepsTheProgramsTheFogAndTheCustomValues) {
  DeviceScene scene(Kind::kArb);
  ASSERT_TRUE(scene.Open(64, 64));
  // Set before the mode change and not again afterwards, so the value read back at the end must
  // have been carried over by the device.
  scene.Set("custom3", {0.25f, 0.5f, 0.75f, 1});
  CRender::Image& diffuse = scene.Colour(0x808080FF);
  CRender::Image& lightmap = scene.Colour(0x8040FFFF);
  Oz3::Matrix4 projection;
  Oz3::PerspectiveDegrees(projection, 90.0f, 1.0f, 0.5f, 100.0f);
  scene.Prepare(&projection);
  scene.Set("fog", {0, 1, 10, 0});
  scene.Set("fog_color", {0, 0, 0});

  // A new window whose context shares the first one's objects.
  int width = 48, height = 48;
  ASSERT_TRUE(scene.device().SetMode(1, width, height, L""));
  // Only the viewport, the projection and the clear are repeated for the new window. The fog, its
  // colour and the custom value are not, so whatever the drawing below shows of them was kept
  // across SetMode.
  scene.device().SetViewport(0, 0, 48, 48);
  scene.device().SetProjection(projection, std::array<float, 12>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}.data());
  scene.device().Clear(0, 0, 0, true, true);
  scene.BindAll(&diffuse, &lightmap, nullptr);
  // Lit and lightmapped at depth 5.5, half way into black fog.
  scene.Draw("main", {-5.5f, -5.5f, 5.5f, 5.5f, -5.5f});
  // Depth 5.5 lies 4.5 / 9 = 0.5 of the way into the fog, so half of the lightmapped colour (128,
  // 64, 255) remains: 64, 32 and 128 after rounding.
  const float kept = 1 - (5.5f - 1) / 9;
  EXPECT_TRUE(Near(oztest::ReadBackPixel(24, 24),
                   {static_cast<int>(std::lround(128 * kept)), static_cast<int>(std::lround(64 * kept)),
                    static_cast<int>(std::lround(255 * kept))},
                   3, "the part in the new window"));
  // Custom N is environment parameter N + 16 in the new context too.
  float custom[4] = {};
  oztest::GetFragmentProgramEnvironment(19, custom);
  // An exact comparison works because all four values are sums of powers of two and lose nothing
  // as floats.
  EXPECT_EQ(std::vector<float>(custom, custom + 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

TEST(ArbDisplay, RefractionShowsTheScreenBehindMovedByTheMap) {
  DeviceScene scene(Kind::kArb);
  ASSERT_TRUE(scene.Open(64, 64));
  Device_GL& device = scene.device();
  CRender::Image& red = scene.Colour(0xFF0000FF);
  CRender::Image& blue = scene.Colour(0x0000FFFF);
  CRender::Image& clear = scene.Colour(0x00000000);  // the alpha-tested pass draws nothing
  CRender::Image& flat = scene.Colour(0x808080FF);   // no offset
  CRender::Image& right = scene.Colour(0x8080FFFF);  // blue full: 0.05 to the right
  // The grab is as large as the window, so one texel matches one pixel. The test made it through
  // the device and must destroy it there at the end.
  DeviceTexture* grab = device.CreateTexture(kTextureRgbaAlt, 64, 64, nullptr,
                                             DeviceTexture::kNoMipmaps, nullptr);
  ASSERT_NE(grab, nullptr);

  // Paints the left half red and the right half blue, copies that into the grab and sets the grab
  // as the screen background. It also prepares the scene, so what follows each call starts from
  // the same state.
  auto background = [&] {
    device.Clear(0, 0, 0, true, true);
    scene.Prepare();
    // With the light off, the ambient terms alone decide the brightness; both at 1 let the texture
    // colours through unchanged.
    scene.Set("global_ambient", {1, 1, 1, 1});
    scene.Set("color_ambient", {1, 1, 1, 1});
    scene.BindAll(&red, nullptr, nullptr);
    scene.Draw("main", {-1, -1, 0, 1}, Part{.light = false});
    scene.BindAll(&blue, nullptr, nullptr);
    scene.Draw("main", {0, -1, 1, 1}, Part{.light = false});
    // The copy has to come after both halves are drawn and before the caller clears the window, or
    // the grab would hold the wrong picture.
    device.CopyScreenToTexture(grab, 0, 0, 64, 64, 0, nullptr);
    device.SetTexture(device.GetParameterByName("screen_background"), grab);
  };
  background();
  device.Clear(0, 0, 0, true, true);  // what shows now comes from the grab alone
  scene.BindAll(&clear, nullptr, nullptr);
  scene.Bind("dudv", &flat);
  // An alpha-tested part with the dudv flag is drawn in two passes, the refraction first and then
  // its own texture. The second is cut away by the alpha test, which leaves the refraction
  // visible.
  scene.Draw("alpha1", {}, Part{.light = false, .dudv = true});
  EXPECT_TRUE(Near(oztest::ReadBackPixel(28, 32), {255, 0, 0}, 3, "left of the edge"));
  EXPECT_TRUE(Near(oztest::ReadBackPixel(36, 32), {0, 0, 255}, 3, "right of the edge"));

  // Moved by a twentieth of the grab, about three pixels: just left of the edge shows
  // what was right of it.
  background();
  device.Clear(0, 0, 0, true, true);
  scene.BindAll(&clear, nullptr, nullptr);
  scene.Bind("dudv", &right);
  scene.Draw("alpha1", {}, Part{.light = false, .dudv = true});
  // The shift is 0.05 * 64 = 3.2 pixels: pixel 30 reads from about 33, in the blue half, while
  // pixel 24 reads from about 27, still in the red.
  EXPECT_TRUE(Near(oztest::ReadBackPixel(30, 32), {0, 0, 255}, 3, "just left of the edge"));
  EXPECT_TRUE(Near(oztest::ReadBackPixel(24, 32), {255, 0, 0}, 3, "further left"));
  device.DestroyTexture(grab);
}

TEST(ArbDisplay, AConstantColourOverrideChangesTexturedPasses) {
  oztest::TempDir folder;
  // The file name is row 0, column 1, the textured program without fog. The temporary stream
  // closes at the end of the statement, so the text is on disk before the device opens.
  std::ofstream(folder.file("0_1.txt")) << "!!ARBfp1.0\nMOV result.color, {0, 1, 0, 1};\nEND\n";
  DeviceScene scene(Kind::kArb, folder.path().string());
  ASSERT_TRUE(scene.Open(64, 64));
  CRender::Image& red = scene.Colour(0xFF0000FF);
  red.texture->uniform = 0;  // a plain fill would not run the program
  // A textured 2D quad through the core.
  scene.core().SetTarget(nullptr, 0, 1);
  red.Draw2D(0, 0, 0.5f, 1, kWhite, 0);
  scene.EndFrame();
  EXPECT_TRUE(Near(oztest::ReadBackPixel(16, 32), {0, 255, 0}, 2, "the textured quad"));
  // A textured lit part, and an untextured one, which keeps its own program.
  scene.Prepare();
  scene.BindAll(&red, nullptr, nullptr);
  scene.Draw("main", {0, -1, 0.5f, 1});
  // Without a texture the part uses column 0, which the override file does not name, so it must
  // show its own diffuse colour and not the override's green.
  scene.BindAll(nullptr, nullptr, nullptr);
  scene.Set("color_diffuse", {0, 0, 1, 1});
  scene.Draw("main", {0.5f, -1, 1, 1});
  EXPECT_TRUE(Near(oztest::ReadBackPixel(40, 32), {0, 255, 0}, 2, "the textured part"));
  EXPECT_TRUE(Near(oztest::ReadBackPixel(56, 32), {0, 0, 255}, 3, "the untextured part"));
}

TEST(ArbDisplay, ARefusedOverrideIsLoggedAndTheBuiltInProgramDraws) {
  oztest::TempDir folder;
  // The operand is a name the program never declares, so the driver has to reject the text.
  std::ofstream(folder.file("0_1.txt")) << "!!ARBfp1.0\nMOV result.color, nothing;\nEND\n";
  DeviceScene scene(Kind::kArb, folder.path().string());
  testing::internal::CaptureStdout();
  // The result is kept and checked only after the capture has ended; an assertion failing in
  // between would leave the test with stdout still captured.
  const bool opened = scene.Open(64, 64);
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(opened);
  const std::string line = "ARB program device: \"" + folder.path().string() +
                           "/0_1.txt\" was refused at position ";
  const size_t at = log.find(line);
  ASSERT_NE(at, std::string::npos) << log;
  // The driver's position in the text, then its message.
  char* end = nullptr;
  const long position = std::strtol(log.c_str() + at + line.size(), &end, 10);
  // The header line and its line end take 11 characters, so the bad instruction starts at position
  // 11 and its undeclared operand sits at 29 to 35. The upper bound leaves room for a driver that
  // reports a place just after it.
  EXPECT_GE(position, 11) << log.substr(at);
  EXPECT_LT(position, 40) << log.substr(at);
  EXPECT_EQ(std::string(end, 2), " (") << log.substr(at);
  EXPECT_NE(std::string(end, 3), " ()") << "the driver's message is missing";
  EXPECT_NE(log.find("the built-in program is used", at), std::string::npos);

  CRender::Image& red = scene.Colour(0xFF0000FF);
  scene.core().SetTarget(nullptr, 0, 1);
  red.Draw2D(0, 0, 1, 1, kWhite, 0);
  scene.EndFrame();
  EXPECT_TRUE(Near(oztest::ReadBackPixel(32, 32), {255, 0, 0}, 2, "the textured quad"));
}

// Each folder effect is three files sharing a name: a descriptor with the blending, a vertex
// program and a fragment program. The loop loads one, walks its handles and draws with it, and the
// pixels then show both programs and both blend settings.
TEST(ArbDisplay, FolderEffectsLoadOnceAndDrawWithTheirProgramsAndBlend) {
  oztest::TempDir folder;
  // Positions are passed through untransformed, so the quads below are given directly in clip
  // coordinates.
  const char* vertex = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
  auto fragment = [](const char* colour) {
    return std::string("!!ARBfp1.0\nMOV result.color, ") + colour + ";\nEND\n";
  };
  // Green without blending; blue added to what is there (GL_ONE, GL_ONE).
  std::ofstream(folder.file("green.mat")) << "0 1 0\n";
  std::ofstream(folder.file("green.vs")) << vertex;
  std::ofstream(folder.file("green.ps")) << fragment("{0, 1, 0, 1}");
  std::ofstream(folder.file("addblue.mat")) << "1 1 1\n";
  std::ofstream(folder.file("addblue.vs")) << vertex;
  std::ofstream(folder.file("addblue.ps")) << fragment("{0, 0, 1, 1}");
  DeviceScene scene(Kind::kArb, folder.path().string());
  ASSERT_TRUE(scene.Open(64, 64));
  scene.Prepare();
  Device& device = scene.device();

  // Folder effects get handles 4 * n + 3 in the order they are loaded, hence 3 and then 7. Green
  // must also be drawn first, because blue is added to it.
  const struct {
    const char* name;
    Device::Handle handle;
    oztest::Quad quad;
  } effects[] = {{"green", 3, {-1, -1, 1, 1, 0.5f}}, {"addblue", 7, {0, -1, 1, 1, -0.5f}}};
  int32_t flags[Effects::kDefineCount] = {};
  for (const auto& e : effects) {
    SCOPED_TRACE(e.name);
    testing::internal::CaptureStdout();
    const Device::Handle effect = device.GetEffect(Effects::kDefines3D, flags, e.name);
    EXPECT_EQ(device.GetEffect(Effects::kDefines3D, flags, e.name), effect);  // kept
    const std::string n = e.name;
    // The whole output of both requests is compared, so a second request that read the files
    // again, or logged anything, would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Trying to load " + n + "\n" + n +
                                                          ": descriptor ok\n" + n + ": VS ok\n" +
                                                          n + ": PS ok\n");
    ASSERT_EQ(effect, e.handle);
    // Its own technique and its one pass.
    const Device::Handle technique = device.GetTechnique(effect, "any");
    ASSERT_EQ(technique, effect);
    const Device::Handle pass = device.GetPass(technique);
    ASSERT_EQ(pass, effect);
    EXPECT_EQ(device.NextPass(pass), 0u);
    const Quad& q = e.quad;
    const float v[4][3] = {{q.x0, q.y0, q.z}, {q.x1, q.y0, q.z}, {q.x1, q.y1, q.z}, {q.x0, q.y1, q.z}};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    VertexElement position;
    // The vertices come from client memory, so the offset field carries the address of the array,
    // which stays alive until after the pass has ended.
    position.offset = reinterpret_cast<uintptr_t>(&v[0][0]);
    position.stride = sizeof v[0];
    position.count = 3;
    position.semantic = VertexElement::kPosition;
    device.BeginPass(pass);
    device.DrawFromMemory(1, indices, 16, 0, 6, &position, 1, 0, 0);
    device.EndPass(pass);
  }
  EXPECT_TRUE(Near(oztest::ReadBackPixel(16, 32), {0, 255, 0}, 2, "the green effect alone"));
  // With factors one and one the blue is added to the green already there, giving (0, 255, 255).
  EXPECT_TRUE(Near(oztest::ReadBackPixel(48, 32), {0, 255, 255}, 2, "blue added over green"));
  // The built-in effects still draw after a folder effect's pass.
  CRender::Image& red = scene.Colour(0xFF0000FF);
  scene.core().SetTarget(nullptr, 0, 1);
  red.Draw2D(0, 0, 0.5f, 1, kWhite, 0);
  scene.EndFrame();
  EXPECT_TRUE(Near(oztest::ReadBackPixel(16, 32), {255, 0, 0}, 2, "a 2D quad afterwards"));
}

// A texture loaded from a one-colour opaque picture and filled again draws what it now
// holds on either device: the plain fill and the unblended path are for the old pixels.
TEST(ArbDisplay, ATextureFilledAgainAfterAOneColourPictureDrawsItsNewPixels) {
  oztest::TempDir dir;
  const std::string path = dir.file("red.png");
  ASSERT_TRUE(tools::WritePicture(path, tools::Picture(4, 4, 0xFF0000FF)));
  const struct {
    const char* what;
    uint32_t fill;  // 0xRRGGBBAA, every pixel
    int mode;
    oztest::Rgb expected;
  } cases[] = {
      {"opaque green, unblended", 0x00FF00FF, 0, {0, 255, 0}},
      {"opaque green, normal blend", 0x00FF00FF, 1, {0, 255, 0}},
      {"clear, normal blend", 0x00FF0000, 1, {0, 0, 255}},
      {"half green, normal blend", 0x00FF0080, 1, {0, 128, 127}},
  };
  for (Kind kind : {Kind::kFixed, Kind::kArb}) {
    DeviceScene scene(kind);
    ASSERT_TRUE(scene.Open(64, 64));
    CRender::Image& blue = scene.Colour(0x0000FFFF);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(kind == Kind::kArb ? "ARB: " : "fixed: ") + c.what);
      // A fresh image for every case, so that the one-colour and opaque marks are set by the load
      // and do not carry over from the last refill.
      CRender::Image image;
      ASSERT_TRUE(image.LoadFromFile(path.c_str(), DeviceTexture::kNoMipmaps, nullptr, nullptr));
      // The starting point of the test: unless both marks are set here, the refill below would
      // have nothing to invalidate.
      ASSERT_TRUE(image.texture->uniform && image.texture->opaque);
      const std::vector<uint32_t> words(16, c.fill);
      std::vector<uint8_t> bytes;
      // Splits each word from the top byte down, so memory holds red, green, blue, alpha on any
      // byte order; 0x00FF0080 becomes 00 FF 00 80.
      for (uint32_t p : words)
        for (int shift : {24, 16, 8, 0}) bytes.push_back(uint8_t(p >> shift));
      ASSERT_TRUE(image.CreateTexture(kTextureRgba, 4, 4, bytes.data()));
      scene.core().SetTarget(nullptr, 0, 1);
      blue.Draw2D(0, 0, 1, 1, kWhite, 0);
      // The quad covers pixels 16 to 48 over the blue ground. For half green, alpha is 128 / 255,
      // so green is 128 and 127 of the blue is left; the clear fill leaves the blue untouched.
      image.Draw2D(0.25f, 0.25f, 0.5f, 0.5f, kWhite, c.mode);
      scene.EndFrame();
      EXPECT_TRUE(Near(oztest::ReadBackPixel(32, 32), c.expected, 3, "the quad"));
      EXPECT_TRUE(Near(oztest::ReadBackPixel(4, 4), {0, 0, 255}, 3, "beside it"));
      image.Unload();
    }
  }
}

// Run again in a process of its own, where Mesa sees the setting before any context.
TEST(ArbDisplay, WithoutFragmentProgramsTheDeviceRefusesAndTheFixedOneStarts) {
  if (!std::getenv("OZ_ARB_HIDDEN_CHILD")) {
    // Keep this in step with the test's name. By default gtest exits with success when a filter
    // matches no test, so the parent would then pass without the child checking anything.
    std::string filter = "--gtest_filter=ArbDisplay.WithoutFragmentProgramsTheDeviceRefusesAndTheFixedOneStarts";
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    // These go in front of the inherited variables, so a lookup that takes the first match finds
    // them even if the parent has the same names set. The vector is not changed once the pointers
    // into it are taken.
    std::vector<std::string> settings = {"OZ_ARB_HIDDEN_CHILD=1",
                                         "MESA_EXTENSION_OVERRIDE=-GL_ARB_fragment_program"};
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns an error number and not -1, so zero is the only success.
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit status, so both conditions are needed to tell a clean
    // run from a crash.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
    return;
  }
  {
    // Only the child gets this far. The inner block ends the refused scene before the window layer
    // is reset for the next device.
    DeviceScene scene(Kind::kArb);
    EXPECT_FALSE(scene.Open(32, 32));
  }
  Oz3::ResetWindowLayerForTesting();
  std::string failure;
  std::unique_ptr<Device> device(Oz3::CreateRenderingDevice("", "Engine/shaders",
                                                            Oz3::DisplayMode{32, 32, 1}, L"", failure));
  ASSERT_NE(device, nullptr) << failure;
  // The factory must have fallen back to the fixed-function device; a device of the ARB class
  // would fail this cast.
  EXPECT_NE(dynamic_cast<Device_GL_fixed*>(device.get()), nullptr);
  // The device has to be gone before the window layer is reset, so it is not left to the end of
  // the scope.
  device.reset();
  Oz3::ResetWindowLayerForTesting();
}

}  // namespace
