// The object layer over loaded scenes, through the recording device: Oz3::Model's load,
// hand-over, lookup, draws and cameras; Oz3::Object_low's queries and fixed-point twins;
// texture overrides and attached blends; the texture cache shared between models.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "engine/math/matrix.h"
#include "engine/render/bitmap.h"
#include "engine/render/core/image.h"
#include "engine/render/model_handle.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/image_support.h"
#include "tests/engine/render/scene/scene_support.h"
#include "tools/sample_scene.h"

namespace {

using tools::SceneAuthor;
using tools::SceneFiles;
using tools::TranslationMatrix;

// Twelve floats in row order, three rows of four, with the translation in elements 3, 7 and 11.
// This one only moves the model by -20 along z.
const float kPlace[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -20};

// A frame, the process's texture cache, and handles that outlive the frame.
class ModelHandle : public oztest::SceneFrameTest {
 protected:
  // The cache has to stand before a handle loads, because loading models take their textures from
  // it.
  ModelHandle() { Oz3::BuildTextureCache(); }
  ~ModelHandle() override {
    // The order matters. Draws still queued go first with the frame, then the handles give up
    // their models and textures, and the cache goes last. Left to the member's own destruction,
    // the handles would go after the cache. A test that has ended its frame itself has no target
    // here, so the frame is not ended twice.
    if (core.HasTarget()) EndFrame();
    handles.clear();
    Oz3::DestroyTextureCache();
  }

  // Each Model lives in its own allocation, so the references given out stay good when the vector
  // grows.
  Oz3::Model& NewHandle() { return *handles.emplace_back(std::make_unique<Oz3::Model>()); }
  // Writes the scene and loads it into a new handle.
  Oz3::Model& LoadHandle(const SceneFiles& files, const std::string& name = "s.3dn") {
    // The returned handle is still pending: a true result from Load does not mean that the object
    // is there. The checks are EXPECT because gtest's ASSERT cannot be used in a function that
    // returns a value.
    Oz3::Model& model = NewHandle();
    EXPECT_TRUE(tools::WriteScene(dir.file(name), files));
    // Keeps what the load prints out of the test's own output. The capture must be closed again
    // before another one is opened.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(model.Load(dir.file(name).c_str(), 0));
    testing::internal::GetCapturedStdout();
    return model;
  }
  // Needs a load that has been taken up, by IsReady, FindNode or a draw for example. While it is
  // pending GetObject gives null and this would dereference it.
  CRender::Object& CoreOf(Oz3::Model& model) { return model.GetObject()->Core(); }
  std::map<std::string, RenderItem> ItemsOf(Oz3::Model& model) { return Items(CoreOf(model)); }

  std::vector<std::unique_ptr<Oz3::Model>> handles;
};

TEST_F(ModelHandle, AnEmptyHandleIsNotReadyAndDoesNothing) {
  Oz3::Model& model = NewHandle();
  EXPECT_FALSE(model.IsReady());
  EXPECT_EQ(model.FindNode("Camera002"), -1);
  model.Draw(kPlace, 0, nullptr, 1, 1, 1, 1, 1);
  EXPECT_TRUE(core.OpaqueItems().empty());
  // Left uninitialised on purpose, so the values checked below must have been written by GetCamera
  // even though there is no model.
  float camera[16];
  float fov = 0;
  // With no model the camera is the identity with a field of view of 90 degrees, so callers get
  // usable numbers without testing for readiness.
  model.GetCamera(0, "Camera002", camera, &fov, 1);
  EXPECT_EQ(fov, 90.0f);
  EXPECT_EQ(camera[0], 1.0f);
  EXPECT_EQ(camera[5], 1.0f);
  EXPECT_EQ(camera[3], 0.0f);

  testing::internal::CaptureStdout();
  EXPECT_FALSE(model.Load(dir.file("missing.3dn").c_str(), 0));
  // Same scene and same writer as the loads that succeed elsewhere. Only the extension differs, so
  // the refusal must come from the file's name.
  ASSERT_TRUE(tools::WriteScene(dir.file("s.obj"), tools::SampleScene()));
  EXPECT_FALSE(model.Load(dir.file("s.obj").c_str(), 0));
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(model.IsReady());
}

TEST_F(ModelHandle, ALoadIsTakenUpByTheFirstReadinessTestOrLookup) {
  // The upper-case extension is deliberate: the test of the name must not depend on case.
  Oz3::Model& model = LoadHandle(tools::SampleScene(), "sample.3DN");
  EXPECT_EQ(model.GetObject(), nullptr);  // still pending
  // FindNode is the first call to touch the handle, and it alone takes the finished load up.
  // GetObject above only reported the state and changed nothing.
  const int camera = model.FindNode("Camera002");
  ASSERT_GE(camera, 0);
  ASSERT_NE(model.GetObject(), nullptr);
  EXPECT_EQ(camera, CoreOf(model).FindNode("Camera002"));
  EXPECT_EQ(model.FindNode("camera002"), -1);  // names compare byte by byte
  EXPECT_EQ(model.FindNode("Camera0"), -1);
  EXPECT_EQ(model.GetFps(), 30.0f);
  EXPECT_EQ(model.GetFrameCount(), 30);
  EXPECT_EQ(model.GetNodeCount(), static_cast<int>(CoreOf(model).nodes.size()));
  // Each name leads back to its own index. This holds only while the sample's names are unique,
  // since of two equal names the later node is found. Node 0 is left out.
  for (int n = 1; n < model.GetNodeCount(); ++n)
    EXPECT_EQ(model.FindNode(CoreOf(model).nodeData[n].name.c_str()), n);
}

// Of two nodes of one name, the later is found, as the core's name index has it.
TEST_F(ModelHandle, ADuplicatedNameFindsTheLaterNode) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("twin", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  author.AddMesh("twin", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  Oz3::Model& model = LoadHandle(author.Finish());
  // Node 0 is taken before the author's own nodes, so the twins are nodes 1 and 2, and 2 is the
  // later one.
  EXPECT_EQ(model.FindNode("twin"), 2);
}

TEST_F(ModelHandle, DrawTakesAlphaIntoTheColourAndDrawAtPlacesAndTurnsTheModel) {
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1});
  author.AddMesh("box", 0, 0, {TranslationMatrix(1, 0, 0)}, tools::BoxMesh(1, 1, 1, m));
  Oz3::Model& model = LoadHandle(author.Finish());
  // Alpha comes ahead of the colour in the argument list: 0.5 ends up in colour[3] and 0.2 in
  // colour[0]. An alpha below 1 also moves the box from the opaque queue to the translucent one.
  model.Draw(kPlace, 0, nullptr, 0.5f, 0.2f, 0.4f, 0.6f, 1.0f);
  auto items = ItemsOf(model);
  ASSERT_EQ(items.count("box"), 1u);
  EXPECT_EQ(items["box"].colour[0], 0.2f);
  EXPECT_EQ(items["box"].colour[3], 0.5f);
  EXPECT_EQ(core.TranslucentItems().size(), 1u);
  // A new frame keeps this draw's item out of what is looked at after DrawAt.
  EndFrame();

  BeginFrame();
  // Position first, then angles in degrees about x, y and z. The box's own offset (1, 0, 0) turns
  // into (0, 1, 0), and adding (0, 2, -30) gives (0, 3, -30).
  model.DrawAt(0, 2, -30, 0, 0, 90, 0, nullptr, 1, 1, 1, 1, 1);
  items = ItemsOf(model);
  ASSERT_EQ(items.count("box"), 1u);
  // Turned a quarter about z, the box's offset of 1 along x points along y.
  const Matrix34& world = items["box"].world;
  EXPECT_NEAR(world.at(0, 3), 0.0f, 1e-5f);
  EXPECT_NEAR(world.at(1, 3), 3.0f, 1e-5f);
  EXPECT_NEAR(world.at(2, 3), -30.0f, 1e-5f);
  float rotation[9];
  // The long constant is pi as a float holds it. The comparisons below are exact, so the angle in
  // radians must round to the same float that DrawAt arrives at.
  const float angles[3] = {0, 0, static_cast<float>(90 * 3.1415927410125732 / 180)};
  Oz3::EulerToMatrix3(rotation, angles);
  EXPECT_EQ(world.at(0, 0), rotation[0]);
  EXPECT_EQ(world.at(0, 1), rotation[1]);
}

TEST_F(ModelHandle, CamerasReorderTheNodesAxesAndTurnTheFieldOfViewVertical) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  float camera[16], fov = 0;
  // Time 1 and aspect 2. An aspect other than 1 is needed, or the horizontal and vertical angles
  // would be equal and the conversion would go untested.
  model.GetCamera(1.0f, "Camera002", camera, &fov, 2.0f);
  float t[12];
  model.GetObject()->GetNodeTransform(t, model.FindNode("Camera002"), 1.0f);
  // Both matrices are in row order. The camera's columns are forward, right, up and position,
  // taken from the node's -Z, X, Y and translation columns.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(camera[4 * i + 0], -t[4 * i + 2]);
    EXPECT_EQ(camera[4 * i + 1], t[4 * i + 0]);
    EXPECT_EQ(camera[4 * i + 2], t[4 * i + 1]);
    EXPECT_EQ(camera[4 * i + 3], t[4 * i + 3]);
  }
  EXPECT_EQ(camera[15], 1.0f);
  // The object reports the horizontal angle as it is in the track; turning it vertical is the
  // handle's work, so the two are compared through the formula.
  float horizontal = 0;
  ASSERT_TRUE(model.GetObject()->GetCameraFov(model.FindNode("Camera002"), 1.0f, &horizontal));
  // Multiplying by pi / 360 gives half the angle in radians. A horizontal 90 at aspect 2 would be
  // 2 * atan(1 / 2), about 53.13 degrees.
  const double expected = 2 * std::atan(std::tan(horizontal * M_PI / 360) / 2.0) * 180 / M_PI;
  EXPECT_NEAR(fov, expected, 1e-4);
  // The camera looks along its node's -Z: from (0, -20, 20) towards the origin.
  EXPECT_NEAR(camera[3], 0.0f, 1e-5f);
  EXPECT_NEAR(camera[7], -20.0f, 1e-5f);
  EXPECT_GT(camera[4 * 1 + 0], 0.0f);  // forward has +y

  // A node that is no camera: its transform reordered, the field of view 90.
  model.GetCamera(0, "board", camera, &fov, 0);
  // 90 is the fallback when the object has no field of view for the node. No aspect goes into it,
  // so passing 0 for the aspect does no harm here.
  EXPECT_EQ(fov, 90.0f);
  EXPECT_NEAR(camera[11], -0.05f, 1e-6f);
  // The object itself says no instead of substituting a value, which is how the handle knows to
  // fall back.
  EXPECT_FALSE(model.GetObject()->GetCameraFov(model.FindNode("board"), 0, &horizontal));
}

TEST_F(ModelHandle, ACameraAtAspect0TakesTheRenderersAspect) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  ASSERT_TRUE(model.IsReady());
  float horizontal = 0;
  ASSERT_TRUE(model.GetObject()->GetCameraFov(model.FindNode("Camera002"), 0, &horizontal));
  // The same conversion as in the test above, with the aspect left open so that each case can name
  // the one it expects to be used.
  const auto vertical = [&](double aspect) {
    return 2 * std::atan(std::tan(horizontal * M_PI / 360) / aspect) * 180 / M_PI;
  };
  oztest::ScopedFrameRender frame;
  // An asked aspect of 0 means the renderer's, whether it is above or below 1. Any other asked
  // value wins: 1.25 is used although the renderer has 2.5.
  const struct {
    float renderAspect, asked;
    double used;
  } cases[] = {{2.5f, 0, 2.5}, {0.5f, 0, 0.5}, {2.5f, 1.25f, 1.25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.renderAspect << " " << c.asked);
    frame.render.aspect = c.renderAspect;
    float camera[16], fov = 0;
    model.GetCamera(0, "Camera002", camera, &fov, c.asked);
    EXPECT_NEAR(fov, vertical(c.used), 1e-4);
  }
}

TEST_F(ModelHandle, ObjectQueriesAndTheirFixedPointTwins) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  ASSERT_TRUE(model.IsReady());
  // The reference is good only because IsReady has taken the load up; before that GetObject would
  // be null.
  Oz3::IObject_low& object = *model.GetObject();
  const int brick = model.FindNode("brick_spin");
  Oz3::ObjectNodeInfo info;
  ASSERT_TRUE(object.GetNodeInfo(brick, info));
  EXPECT_STREQ(info.name, "brick_spin");
  EXPECT_EQ(info.kindBits, kNodeBitMesh);
  EXPECT_EQ(info.parent, model.FindNode("bricks"));
  EXPECT_EQ(info.layer, 1);
  EXPECT_EQ(info.partCount, 1);
  EXPECT_EQ(info.vertexCount, 24);
  ASSERT_TRUE(object.GetNodeInfo(model.FindNode("bricks"), info));
  // A node without a mesh reports -1 parts, which keeps it apart from a count of 0.
  EXPECT_EQ(info.partCount, -1);
  // The node count is one past the last valid index, so the query must refuse it.
  EXPECT_FALSE(object.GetNodeInfo(model.GetNodeCount(), info));

  const char* material = nullptr;
  int triangles = 0;
  object.GetMeshPartInfo(brick, 0, &material, &triangles);
  EXPECT_STREQ(material, "brick");
  EXPECT_EQ(triangles, 12);
  // Room for 12 triangles of three indices each. The buffer's size is not passed, so the caller
  // has to make it large enough.
  std::vector<uint32_t> indices(36);
  // Part -1 asks for the triangles of the whole mesh. With base 0 the highest index is 23, the
  // last of the 24 vertices.
  EXPECT_EQ(object.GetMeshTriangles(brick, -1, indices.data()), 12);
  EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 23u);

  // Vertex positions, kind 19 only; the fixed form is the floats x 4096, truncated.
  std::vector<float> positions(72);
  // 24 vertices of three coordinates each.
  std::vector<int32_t> fixed(72);
  EXPECT_FALSE(object.QueryNode(brick, 3, positions.data()));
  ASSERT_TRUE(object.QueryNode(brick, 19, positions.data()));
  ASSERT_TRUE(object.QueryNodeFixed(brick, 19, fixed.data()));
  // Truncation goes towards zero, so for negative values it differs from rounding down: -0.3 *
  // 4096 is -1228.8 and becomes -1228.
  for (int i = 0; i < 72; ++i)
    EXPECT_EQ(fixed[i], static_cast<int32_t>(std::trunc(positions[i] * 4096.0f))) << i;

  float transform[12];
  int32_t transformFixed[12];
  object.GetNodeTransform(transform, brick, 1.5f);
  // The time is in fixed point as well: 6144 is 1.5 * 4096, the same moment as in the call above,
  // so both transforms must agree.
  object.GetNodeTransformFixed(brick, 6144, transformFixed);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(transformFixed[i], static_cast<int32_t>(std::trunc(transform[i] * 4096.0f))) << i;

  float fps;
  int frames, nodes;
  object.GetInfo(fps, frames, nodes);
  EXPECT_EQ(fps, 30.0f);
  EXPECT_EQ(frames, 30);
  EXPECT_EQ(nodes, model.GetNodeCount());
}

TEST_F(ModelHandle, TheFixedDrawUnpacksItsColourAndMatrix) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  ASSERT_TRUE(model.IsReady());
  int32_t matrix[12];
  // 4096 is one unit, so the diagonal becomes 4096 and the -20 becomes -81920.
  for (int i = 0; i < 12; ++i) matrix[i] = static_cast<int32_t>(kPlace[i] * 4096);
  // The string picks layers by position: the 0 leaves layer 0 out and the 1 lets layer 1 draw,
  // which is where brick_spin is. The colour has alpha in its highest byte and red in its lowest:
  // 80 alpha, FF blue, 40 green, 20 red.
  model.GetObject()->DrawFixed(matrix, 0, "01", 0x80FF4020u, nullptr, 0);
  auto items = ItemsOf(model);
  ASSERT_EQ(items.count("brick_spin"), 1u);
  EXPECT_EQ(items.count("board"), 0u);
  const RenderItem& item = items["brick_spin"];
  EXPECT_FLOAT_EQ(item.colour[0], 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(item.colour[1], 0x40 / 255.0f);
  EXPECT_FLOAT_EQ(item.colour[2], 1.0f);
  EXPECT_FLOAT_EQ(item.colour[3], 0x80 / 255.0f);
}

CRender::Image gOverrideImage;
// Treats the bitmap pointer as a mere tag: 1 is ready, anything else is not. The pointer is never
// dereferenced, which lets the test pass made-up addresses.
CRender::Image* ReadyBitmaps(Oz3::Bitmap* bitmap) {
  return reinterpret_cast<uintptr_t>(bitmap) == 1 ? &gOverrideImage : nullptr;
}

TEST_F(ModelHandle, OverridesReplaceAMaterialsTextureOnlyWithAReadyBitmap) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  gOverrideImage.texture = device.MakeTexture(2, 2);
  // From here on the draws ask this function, and not the bitmap itself, for the texture.
  Oz3::SetBitmapTextureSource(&ReadyBitmaps);
  Oz3::TextureOverride overrides[2];
  overrides[0].material = "brick";
  // The slot's name is parsed into a code, the first number times 256: slot_5_0 gives 1280.
  overrides[0].slot = "slot_5_0";
  overrides[0].bitmap = reinterpret_cast<Oz3::Bitmap*>(1);
  overrides[1].material = "board";
  overrides[1].slot = "slot_1_0";
  overrides[1].bitmap = reinterpret_cast<Oz3::Bitmap*>(2);  // not ready
  model.Draw(kPlace, 0, nullptr, 1, 1, 1, 1, 1, overrides, 2);
  // The source is shared by the whole process. It has to be put back, or later draws would hand
  // real bitmaps to ReadyBitmaps. The items checked below took their textures when Draw ran, so
  // resetting it first changes nothing for them.
  Oz3::SetBitmapTextureSource(nullptr);
  auto items = ItemsOf(model);
  ASSERT_EQ(items["brick_spin"].overrideCount, 1);
  EXPECT_EQ(items["brick_spin"].overrides[0].code, 5 * 256);
  EXPECT_EQ(items["brick_spin"].overrides[0].texture, gOverrideImage.texture);
  // An override that is not ready is dropped from the item altogether, so the board is drawn with
  // its own texture.
  EXPECT_EQ(items["board"].overrideCount, 0);
}

TEST_F(ModelHandle, AnOverrideTakesTheTextureOfTheBitmapsActiveImage) {
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  Oz3::Bitmap bitmap;
  auto* image = new oztest::RecordingImage(2, 2);
  DeviceTexture* texture = device.MakeTexture(2, 2);
  // The texture is made by the device and only lent to the image, so it must be taken out again
  // before the bitmap goes at the end of the test.
  image->GetTextureObject()->texture = texture;
  bitmap.Publish(image);
  Oz3::TextureOverride override;
  override.material = "brick";
  override.slot = "slot_5_0";
  override.bitmap = &bitmap;
  // No texture source is set here, so the texture has to come from the image published into the
  // bitmap.
  model.Draw(kPlace, 0, nullptr, 1, 1, 1, 1, 1, &override, 1);
  auto items = ItemsOf(model);
  ASSERT_EQ(items["brick_spin"].overrideCount, 1);
  EXPECT_EQ(items["brick_spin"].overrides[0].texture, texture);
  image->GetTextureObject()->texture = nullptr;  // the device's, not the image's
}

TEST_F(ModelHandle, AttachedBlendsDrawNothingUntilEveryModelIsReady) {
  Oz3::Model& model = LoadHandle(tools::SampleScene(), "a.3dn");
  // Never loaded, so it can never become ready and holds back any blend list that contains it.
  Oz3::Model& missing = NewHandle();
  Oz3::Model& other = LoadHandle(tools::SampleScene(), "b.3dn");
  ASSERT_TRUE(model.IsReady());
  Oz3::BlendEntry blends[2];
  blends[0].model = &other;
  blends[0].weight = 1;
  blends[1].model = &missing;
  // The model and the first entry could be drawn, but the second entry has no model. The whole
  // draw is left out, not just that entry.
  model.GetObject()->DrawAttached(kPlace, 0, nullptr, 0.25f, 0, 0, 0, 0, nullptr, 0, blends, 2);
  EXPECT_TRUE(ItemsOf(model).empty());
  // The same list cut to its first entry. The test never asks whether the other model is ready, so
  // its pending load must be taken up by the draw itself.
  model.GetObject()->DrawAttached(kPlace, 0, nullptr, 0.25f, 0, 0, 0, 0, nullptr, 0, blends, 1);
  auto items = ItemsOf(model);
  ASSERT_EQ(items.count("board"), 1u);
  // The colour arguments were all 0, yet the item is white: an attached draw takes only the alpha
  // from its caller.
  EXPECT_EQ(items["board"].colour[0], 1.0f);
  EXPECT_EQ(items["board"].colour[3], 0.25f);
}

// A handle let go of while its draws are queued in this frame: the unload returns at once
// and the model core goes once a frame has drawn it.
TEST_F(ModelHandle, UnloadingWhileDrawnInThisFrameFreesTheModelAfterIt) {
  // Counted before the load, so an equal count at the end means that all the model's buffers are
  // gone.
  const int before = device.LiveBuffers();
  Oz3::Model& model = LoadHandle(tools::SampleScene());
  model.Draw(kPlace, 0, nullptr, 1, 1, 1, 1, 1);
  // Without queued items the unload would have nothing to wait for and the test would prove
  // nothing.
  ASSERT_FALSE(core.OpaqueItems().empty());
  model.Unload();
  EXPECT_FALSE(model.IsReady());
  // The first end draws the queued items, which still need the model's buffers. The empty frame
  // after it gives the deferred release its turn before the buffers are counted.
  EndFrame();
  BeginFrame();
  EndFrame();
  EXPECT_EQ(device.LiveBuffers(), before);
}

// Two models naming one texture file share one texture, which goes with the last of them
// and comes back into the same entry.
TEST_F(ModelHandle, TheTextureCacheSharesATextureAndFreesItWithItsLastUser) {
  const std::string texture = dir.file("shared.png");
  // Three bytes are enough, as the recording device does not need a real picture. The file only
  // has to exist.
  oztest::WriteBytes(texture, {'t', 'e', 'x'});
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1}, texture);
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  const SceneFiles files = author.Finish();
  Oz3::TextureCache& cache = *Oz3::GetTextureCache();
  const int texturesBefore = device.LiveTextures();

  Oz3::Model& a = LoadHandle(files, "a.3dn");
  Oz3::Model& b = LoadHandle(files, "b.3dn");
  // Testing readiness takes both loads up, so that CoreOf can be used below.
  ASSERT_TRUE(a.IsReady() && b.IsReady());
  EXPECT_EQ(cache.UserCount(texture), 2);
  EXPECT_EQ(device.LiveTextures(), texturesBefore + 1);
  // Follows the path from a material's slot to its texture map, and from there to the device
  // texture the map holds.
  auto diffuse = [&](Oz3::Model& model) {
    CRender::Object& c = CoreOf(model);
    return c.textureMaps[c.materials[m].slots[kSlotDiffuse]].texture;
  };
  ASSERT_NE(diffuse(a), nullptr);
  EXPECT_EQ(diffuse(a), diffuse(b));
  // The image belongs to the cache and not to the model, so this pointer may still be used after
  // both unloads. It is reached through the map's file index.
  CRender::Image* image = CoreOf(a).textureRefs[CoreOf(a).textureMaps[CoreOf(a).materials[m].slots[kSlotDiffuse]].file].image;

  a.Unload();
  EXPECT_EQ(cache.UserCount(texture), 1);
  EXPECT_EQ(device.LiveTextures(), texturesBefore + 1);
  b.Unload();
  // At 0 users the device texture is freed, but the entry and its image object stay.
  EXPECT_EQ(cache.UserCount(texture), 0);
  EXPECT_EQ(device.LiveTextures(), texturesBefore);
  EXPECT_EQ(cache.EntryCount(), 1u);
  EXPECT_EQ(image->texture, nullptr);

  Oz3::Model& again = LoadHandle(files, "c.3dn");
  ASSERT_TRUE(again.IsReady());
  EXPECT_EQ(cache.UserCount(texture), 1);
  EXPECT_EQ(cache.EntryCount(), 1u);
  // The same image object as before, filled again with a texture: an entry is reused by name and
  // not made anew.
  EXPECT_EQ(CoreOf(again).textureRefs[CoreOf(again).textureMaps[CoreOf(again).materials[m].slots[kSlotDiffuse]].file].image, image);
  EXPECT_NE(image->texture, nullptr);
}

// A loader thread's load waits for the frame thread (a real device's upload does), and
// an unload for the frame that draws the texture: meanwhile the cache serves other users.
TEST_F(ModelHandle, TheTextureCacheLoadsAndUnloadsOutsideItsLock) {
  using namespace std::chrono_literals;
  const std::string a = dir.file("a.png"), b = dir.file("b.png"), c = dir.file("c.png");
  for (const std::string& file : {a, b, c}) oztest::WriteBytes(file, {'t', 'e', 'x'});
  Oz3::TextureCache& cache = *Oz3::GetTextureCache();
  // The same readiness probe that the cache gives to models, so the test sees a loading texture
  // just as a model would.
  const auto probe = cache.GetLoaderTriple().probe;

  // A default thread id matches no running thread, so until the loader sets it the hook lets
  // everyone through.
  std::atomic<std::thread::id> loaderId{};
  std::atomic<bool> loaderWaits{false}, frameWent{false};
  bool timedOut = false;
  // Runs inside the device's load, on whichever thread is loading. Only the loader thread is held
  // up here.
  device.beforeLoad = [&] {
    if (std::this_thread::get_id() != loaderId.load()) return;
    loaderWaits = true;
    // If the cache kept its lock while loading, the frame thread would block in its own Load and
    // never set frameWent. The limit turns that deadlock into a failed check.
    const auto end = std::chrono::steady_clock::now() + 3s;
    while (!frameWent && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    // A plain bool is enough: it is written on the loader thread and read only after the join.
    timedOut = !frameWent;
  };
  CRender::Image* loaded = nullptr;
  std::thread loader([&] {
    loaderId = std::this_thread::get_id();
    loaded = cache.Load(a.c_str(), 2);
  });
  while (!loaderWaits) std::this_thread::sleep_for(1ms);
  // The frame thread: another texture loads at once, the one being loaded is not ready.
  CRender::Image* other = cache.Load(b.c_str(), 2);
  // A second user of the file that is still loading. The call returns the shared image without
  // waiting for its texture.
  CRender::Image* shared = cache.Load(a.c_str(), 2);
  DeviceTexture* texture = nullptr;
  EXPECT_FALSE(probe(shared, &texture));
  // Must come before the join, or the hook would wait out its three seconds and report a timeout.
  frameWent = true;
  loader.join();
  // Cleared only after the join, when the loader can no longer be inside the hook.
  device.beforeLoad = nullptr;
  EXPECT_FALSE(timedOut);
  EXPECT_EQ(loaded, shared);
  EXPECT_TRUE(probe(shared, &texture));
  EXPECT_NE(texture, nullptr);
  EXPECT_NE(other->texture, nullptr);

  const float kWhite[4] = {1, 1, 1, 1};
  // Queues a use of the texture in this frame, which is what makes the last release wait.
  shared->Draw2D(0, 0, 1, 1, kWhite, 1);
  // One of two users, so this only lowers the count and returns at once. Were it the last, the
  // frame thread would wait for a frame that only it can end.
  cache.Release(shared);
  std::atomic<bool> released{false};
  std::thread releaser([&] {
    cache.Release(loaded);  // the last user: waits for the queued draw
    released = true;
  });
  // Gives the releaser time to reach its wait. On a slow machine the check below may prove less,
  // but it cannot fail wrongly.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(released);
  // Runs on its own thread, so that a cache blocked by the waiting release shows up as a timeout
  // and does not hang the frame thread.
  auto third = std::async(std::launch::async, [&] { return cache.Load(c.c_str(), 2); });
  const bool served = third.wait_for(2s) == std::future_status::ready;
  // Ends the frame the releaser waits for, so it has to come before the join.
  EndFrame();
  releaser.join();
  EXPECT_TRUE(served);
  EXPECT_EQ(loaded->texture, nullptr);
  EXPECT_EQ(cache.UserCount(a), 0);
  cache.Release(third.get());
  cache.Release(other);
}

TEST_F(ModelHandle, TheTextureCacheRefusesEmptyNamesAndKeepsObjectsOfMissingFiles) {
  Oz3::TextureCache& cache = *Oz3::GetTextureCache();
  EXPECT_EQ(cache.Load(nullptr, 2), nullptr);
  EXPECT_EQ(cache.Load("", 2), nullptr);
  EXPECT_EQ(cache.EntryCount(), 0u);
  // A missing file still gives an image with a user to its name, only without a texture. The
  // caller owes a release for it like for any other.
  CRender::Image* image = cache.Load(dir.file("absent.png").c_str(), 2);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->texture, nullptr);
  EXPECT_EQ(cache.UserCount(dir.file("absent.png")), 1);
  cache.Release(image);
  EXPECT_EQ(cache.UserCount(dir.file("absent.png")), 0);
  cache.Release(image);  // one release too many changes nothing
  EXPECT_EQ(cache.UserCount(dir.file("absent.png")), 0);

  // A model whose texture file is missing is ready, without that texture.
  SceneAuthor author;
  int m = author.AddMaterial("m", {1, 1, 1}, dir.file("absent.png"));
  author.AddMesh("box", 0, 0, {Matrix34::Identity()}, tools::BoxMesh(1, 1, 1, m));
  Oz3::Model& model = LoadHandle(author.Finish());
  // A texture that could not be loaded must not leave the model pending for ever.
  EXPECT_TRUE(model.IsReady());
  EXPECT_GE(model.FindNode("box"), 0);
}

}  // namespace
