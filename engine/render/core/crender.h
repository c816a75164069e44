// The render core: one per process, reached through CRender::Current. Between SetTarget
// and RenderFrame it collects the frame's model parts, lights, fog, debug lines,
// particle quads and 2D quads as records (render_records.h); RenderFrame culls, sorts and
// draws them through the rendering device in a fixed order of passes, presents, clears
// and forgets them. It owns nothing of the models and images it draws: each holds a user
// count while it is queued, lowered once the frame has drawn it.
//
// The frame's passes, in order: the scene (opaque items grouped by material, then
// translucent items back to front, then debug lines, then particles), the release list,
// the 2D overlay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/math/matrix.h"
#include "engine/render/core/effects.h"
#include "engine/render/core/lights.h"
#include "engine/math/model_math.h"

namespace Oz3 {
struct LowerLayerSizes;
}
class Device;
struct DeviceTexture;
struct RenderTarget;
struct ModelMaterial;
struct ModelMesh;
struct ModelLight;
struct RenderItem;
struct LightRecord;
struct LineRecord;
struct ParticleQuad;
struct ParticleKey;
struct Quad2D;
struct VertexElement;

class CRender {
 public:
  class Object;  // the model core (model.h)
  class Image;   // the texture object (image.h)

  // A texture replacement handed on by a model's draw: for parts of the named material,
  // the slot "slot_<channel>_<sub-slot>" takes the image's texture.
  struct MaterialTextureOverride {
    const char* material = nullptr;
    const char* slot = nullptr;
    Image* image = nullptr;  // null: the material keeps its own texture
  };

  // Something released once a frame's scene has been drawn.
  class Releasable {
   public:
    virtual void Release() = 0;

   protected:
    ~Releasable() = default;
  };

  // Per-frame scratch memory: 64 KiB chunks served in order, a block of its own for a
  // request too large for a chunk, all freed at once when the frame ends.
  class FrameArena {
   public:
    static constexpr uint32_t kChunkSize = 65536;  // header included

    FrameArena() = default;
    FrameArena(const FrameArena&) = delete;
    FrameArena& operator=(const FrameArena&) = delete;
    ~FrameArena() { Reset(); }

    // size bytes at an address aligned to alignment (a power of two); never null.
    void* Alloc(size_t size, size_t alignment) {
      const uintptr_t at = (cursor_ + (alignment - 1)) & ~static_cast<uintptr_t>(alignment - 1);
      if (limit_ && at >= cursor_ && at <= limit_ && size <= limit_ - at) {
        cursor_ = at + size;
        return reinterpret_cast<void*>(at);
      }
      return AllocSlow(size, alignment);
    }
    // Frees every block.
    void Reset();
    int BlockCount() const;

   private:
    struct Block {
      Block* next;
      bool dedicated;  // a request's own block; takes no further requests
    };
    static constexpr size_t kHeader = sizeof(Block);

    void* AllocSlow(size_t size, size_t alignment);

    Block* first_ = nullptr;
    Block* current_ = nullptr;
    // The free part of the current chunk; both 0 while the current block takes no requests.
    uintptr_t cursor_ = 0;
    uintptr_t limit_ = 0;
  };

  // The six clip planes (a, b, c, d) of a projection and view: right, left, bottom, top,
  // far, near, each with a unit normal pointing inside.
  class Frustum {
   public:
    float planes[6][4] = {};

    void Extract(const Oz3::Matrix4& projection, const Oz3::Matrix4& view);
    // False when the sphere lies wholly outside one plane; touching counts as inside, and
    // so does a distance that is not a number.
    bool TestSphere(float x, float y, float z, float radiusSquared) const;
    // Bit i set when the point lies behind plane i.
    uint32_t ClipCode(float x, float y, float z) const;
  };

  // Prints the options; "NO_LIGHT_CUTOFF" lets every light reach every item.
  explicit CRender(const char* options);
  ~CRender();
  CRender(const CRender&) = delete;
  CRender& operator=(const CRender&) = delete;

  // The process's core; null before one is made current and after it is destroyed.
  static CRender* Current() { return current_; }  // inline: every 2D draw asks
  static void SetCurrent(CRender* core) { current_ = core; }
  // The sizes of the core, the model core and the texture object as this layer was built.
  static Oz3::LowerLayerSizes GetLowerLayerSizes();

  // Takes the device (which it never destroys) and looks up its parameters and the 2D
  // techniques.
  void AttachDevice(Device* device);
  Device* GetDevice() const { return device_; }

  // ---- Frame --------------------------------------------------------------------------
  // Starts a frame on an image's render target, or on the window for null. An aspect of
  // 0 is computed from the target. Fog is off until given again. An image without a
  // render target gives the frame no target: nothing is drawn, the records are released.
  void SetTarget(Image* image, float aspect, float pixelAspect);
  // The eye in world space, a row-major projection and a 3x4 view.
  void SetCamera(const float eye[3], const Oz3::Matrix4& projection, const float view[12]);
  // Draws the frame, presents it when asked and the target is the window, clears for the
  // next frame and empties every list and the arena. Without a device nothing happens and
  // the records stay queued.
  void RenderFrame(bool clearColour, bool clearDepth, bool present);

  // ---- Submission ---------------------------------------------------------------------
  // One item per part of the template's mesh: the template gives model, colour, bone
  // palette, mesh and time; the world matrix is model x node (the model's placement for a
  // skinned mesh), billboarded. Parts without a material are not drawn.
  void AddModelNode(const RenderItem& item, const Matrix34& model, const Matrix34& node,
                    const MaterialTextureOverride* overrides, int overrideCount);
  // A light at the world matrix's translation; its colours are colour x the factors.
  void AddLight(Object* model, const Matrix34& world, const float colour[3],
                const ModelLight& light);
  // Mode (-1 none, 0 linear, 1 exponential, 2 squared exponential), start, end, unused.
  void SetFog(const float parameters[4], const float colour[3]);
  void AddLine(const float p1[3], const float p2[3], const float c1[4], const float c2[4]);
  void AddQuad2D(const Quad2D& quad);
  // Four corners in order; mode 0 adds nothing (false). The caller raised the image's user
  // count, which the particle pass lowers.
  bool AddParticle(Image* image, int mode, const float corners[12], const float colour[4]);
  // A model drawn in this frame whose user count the caller raised; lowered at its end.
  void AddModelInUse(Object* model);
  void AddRelease(Releasable* object);
  // Pointers from it stay valid until the end of the frame that draws them.
  FrameArena& GetFrameArena() { return arena_; }

  // Turns a billboarded mesh's world matrix towards the eye (mode 1) or about its own Z
  // axis (mode 4), keeping the axes' lengths.
  void ApplyBillboard(const ModelMesh& mesh, Matrix34& world) const;

  // ---- State, for the passes and the tests ---------------------------------------------
  const std::vector<RenderItem>& OpaqueItems() const { return opaque_; }
  const std::vector<RenderItem>& TranslucentItems() const { return translucent_; }
  const std::vector<LightRecord>& Lights() const { return lights_; }
  const std::vector<LineRecord>& Lines() const { return lines_; }
  const std::vector<ParticleQuad>& Particles() const { return particles_; }
  const std::vector<ParticleKey>& ParticleKeys() const { return particleKeys_; }
  const std::vector<Quad2D>& Quads2D() const { return quads2D_; }
  const std::vector<Object*>& ModelsInUse() const { return modelsInUse_; }
  const LightSlot& GetLightSlot(int k) const { return lightSlots_[k]; }
  const EffectParameters& Parameters() const { return parameters_; }
  const float* GetGlobalAmbient() const { return globalAmbient_; }
  const float* GetFog() const { return fog_; }
  const float* GetEyePosition() const { return eye_; }
  const Oz3::Matrix4& GetScreenSpaceMatrix() const { return screenSpace_; }
  const Matrix34& GetCameraToWorld() const { return cameraToWorld_; }
  const Frustum& GetFrustum() const { return frustum_; }
  bool HasTarget() const { return targetKind_ != TargetKind::kNone; }
  float GetTargetAspect() const { return aspect_; }
  float GetPixelAspect() const { return pixelAspect_; }
  int GetItemSequence() const { return itemSequence_; }
  bool LightsReachEverything() const { return noLightCutoff_; }

  // Computes the particle keys' distances from the eye, culls the quads wholly outside
  // the view (and any whose distance is not a number) and sorts the rest back to front.
  // Returns how many keys, from the first, are drawn.
  int PrepareParticleKeys();

  // ---- Particles, screen grab, 2D overlay ----------------------------------------------
  // A vertex of a batch of 2D quads drawn in one call: the colour travels with it.
  struct BatchVertex2D {
    float position[3];
    float uv[2];
    float colour[4];
  };
  // The most quads one 2D draw takes: their vertices stay within 16-bit indices.
  static constexpr int kMaxQuadsPerDraw2D = 16383;

  // The technique of a particle run by its (last) key's blend mode, with the key's image
  // bound as "diffuse"; 0 for a mode that draws nothing here.
  uint32_t SelectParticleTechnique(const ParticleKey& key);
  // Keeps a grab texture that holds width x height, else makes one of the smallest powers
  // of two that do (of exactly that size on a device with capability bit 512). True when
  // it made one. The out sizes are the texture's.
  bool EnsureGrabTexture(int width, int height, DeviceTexture*& grab, int& outWidth,
                         int& outHeight);
  // Copies what the current target shows so far into the grab texture, on a device that
  // has "screen_background".
  void GrabScreen();
  // At most two grabs a frame; a third and later reuse the last one.
  void GrabScreenBudgeted();
  DeviceTexture* GetGrabTexture() const { return grabTexture_; }
  int GetGrabsThisFrame() const { return grabsThisFrame_; }

  // The 2D projection over the current target (0 at the top, 1 at the bottom, a width of
  // 1 / (pixel aspect / target aspect) centred on 0.5), no fog, identity matrices.
  void Begin2DPass();
  // Binds the record's image texture and gives its mode's "default2d" technique; 0 for a
  // mode that draws nothing.
  uint32_t Select2DTechnique(const Quad2D& record);
  // One record: its own vertices or the unit quad under the bound placement.
  void DrawQuad2DSingle(const Quad2D& record);
  // quads x 4 vertices already placed on the screen, in draws of at most
  // kMaxQuadsPerDraw2D quads.
  void DrawQuad2DBatch(Image* image, const BatchVertex2D* vertices, int quads, int mode);

  // The thread that made the core: the OpenGL thread, the one that runs the frames.
  bool IsRenderThread() const { return std::this_thread::get_id() == renderThread_; }
  // The queued 2D and particle records and the holds of one image now name another,
  // which takes over its user count; for an image unloaded on the frame's own thread.
  void HandOverQueued(Image* from, Image* to);

 private:
  enum class TargetKind { kNone, kWindow, kImage };

  // The scene pass.
  void SortItems();
  void PrepareLights();
  void FillLightTerms();
  void BeginScenePass();
  void DrawScene();
  // The lights an item is lit by, at most four in list order, -1 past the count (all
  // four -1234 for an unlit material).
  struct LightChoice {
    LightChoice() {}  // left unset: a frame's table of them is kept, not cleared
    int light[kLightSlots];
    int count;
  };
  // Draws an item with the lights chosen for it (SortItems).
  void DrawItem(const char* technique, const RenderItem& item, const LightChoice& lights);
  // Weighs every light for the item whose lit point is p (its world matrix applied to its
  // mesh's centre of vertices) and chooses its lights.
  void ChooseLights(const RenderItem& item, const float p[3], LightChoice& choice);
  // An item to be weighed for its lights at its lit point, and where its choice goes.
  // (Its radius and whether its material is unlit are copied while the record is at hand.)
  struct Weighing {
    const RenderItem* item;
    float p[3];
    float radius;
    LightChoice* choice;
    bool unlit;
  };
  // Chooses the lights of every item queued in weighings_.
  void ChooseQueuedLights();
  // Stores every light's weight for the item drawn last in the lights' records.
  void KeepLightWeights(const RenderItem& last);
  // Binds the chosen lights unless they are the ones bound.
  void BindLights(const LightChoice& choice, const ModelMaterial& material);
  void BindMaterial(const RenderItem& item, const ModelMaterial& material);
  uint32_t SelectEffect3D(const ModelMaterial& material, bool skinned, bool vertexColours,
                          bool twoSided);
  // Does nothing for a parameter the device does not know (core_device.h).
  inline void SetParameter(uint32_t parameter, const float* values, int count);
  // The passes that follow the scene's items.
  void DrawParticles();
  void DrawParticleRun(int first, int count);
  // Lowers the user count of every particle's image and empties the particle lists.
  void ReleaseParticles();
  void FlushReleaseList();
  void Draw2D();
  // The x scale of the 2D projection: pixel aspect / target aspect.
  float Scale2D() const;
  // A run of records that each cover an upright rectangle in one colour without blending,
  // filled by the device without shading a pixel; false, with nothing done, when any is
  // not such a record or the device has no fill.
  bool FillRun2D(const Quad2D* records, int count);
  // The vertices of a run of 2D records (as many as they have), placed on the CPU.
  void PlaceBatch2D(const Quad2D* records, int count, size_t vertices);
  // Every pass of a technique over 16-bit indexed quads.
  void DrawQuads2D(uint32_t technique, VertexElement* streams, int streamCount, int quads);
  // Lowers the user count of every image the 2D list holds and empties it.
  void Release2D();
  // Raises the user count of an image whose texture or target a queued record keeps (a
  // texture override, the frame's target) and returns its texture; holds nothing for an
  // image with neither or without a device.
  DeviceTexture* HoldImage(Image* image);
  // Lowers the user count of every image held so and forgets them.
  void ReleaseImages();
  void ReleaseModels();

  // The draw order of a list: small keys sorted in place of the records themselves.
  struct OpaqueKey {
    uintptr_t material;
    uintptr_t model;
    uint32_t index;  // in opaque_; keeps equal keys in submission order
  };
  struct TranslucentKey {
    uint64_t order;  // distance, far first, then sequence
    uint32_t index;  // in translucent_
  };
  // The frame's lights as the per-item weighing reads them, padded to whole groups of four.
  struct LightTerms {
    // A light as a slot binds it: position and colours with alpha 1, each copied whole.
    struct Image {
      float position[3];
      float ambient[4], diffuse[4], specular[4];
      float attenuation[4];
      uint8_t shadow;
    };
    size_t count = 0;
    std::vector<float> x, y, z, reach, constant, linear, quadratic, intensity, weight;
    std::vector<Image> images;  // one per light, unpadded
    void Resize(size_t n);
  };

  static inline CRender* current_ = nullptr;
  FrameArena arena_;
  std::vector<RenderItem> opaque_;
  std::vector<RenderItem> translucent_;
  std::vector<OpaqueKey> opaqueOrder_;
  std::vector<OpaqueKey> opaqueScratch_;  // the radix sort's second buffer
  std::vector<TranslucentKey> translucentOrder_;
  LightTerms lightTerms_;
  // The lights of each drawn item, by its place in its list.
  std::vector<LightChoice> opaqueLights_;
  std::vector<LightChoice> translucentLights_;
  std::vector<Weighing> weighings_;
  std::vector<Object*> modelsInUse_;
  std::vector<Image*> imagesInUse_;  // once per hold
  float eye_[3] = {};
  Oz3::Matrix4 projection_;
  Oz3::Matrix4 view_;         // the camera's 3x4 view and the row 0, 0, 0, 1
  Oz3::Matrix4 screenSpace_;  // world to projective screen texture coordinates
  // The same, made ready for the per-item products (item_math::PrepareAffineLeft).
  alignas(16) float screenSpaceLanes_[64] = {};
  Matrix34 cameraToWorld_ = Matrix34::Identity();
  std::vector<Quad2D> quads2D_;
  // The image whose user count the last 2D draw took under its mutex, and its change count
  // then: Image::TakeUser2D's fast path. A record of it stays queued until the 2D list is
  // emptied or handed over, which forget it.
  Image* last2DImage_ = nullptr;
  uint32_t last2DChanges_ = 0;
  std::vector<LineRecord> lines_;
  std::vector<ParticleQuad> particles_;
  std::vector<ParticleKey> particleKeys_;
  std::vector<Releasable*> releaseList_;
  Frustum frustum_;
  Device* device_ = nullptr;
  EffectParameters parameters_;
  // Screen grab.
  DeviceTexture* grabTexture_ = nullptr;
  float grabRectangle_[4] = {};
  int grabsThisFrame_ = 0;
  int grabBudget_ = 2;
  LightSlot lightSlots_[kLightSlots];
  uint32_t slotKey_ = 0;  // SlotKey of lightSlots_, kept by whatever changes them
  // Current target; kNone between frames.
  TargetKind targetKind_ = TargetKind::kNone;
  RenderTarget* target_ = nullptr;  // null for the window
  float aspect_ = 1.0f;
  float pixelAspect_ = 1.0f;
  std::vector<LightRecord> lights_;
  float globalAmbient_[4] = {};
  float fog_[4] = {-1.0f, 0, 0, 0};  // a first value of -1: no fog
  float fogColour_[3] = {};
  // Draw caches.
  bool sceneFogBound_ = false;
  int boundLights_[kLightSlots] = {-2, -2, -2, -2};
  // Which global ambient is bound: the scene's, or white for an unlit material.
  static constexpr int kNoAmbientBound = -1, kSceneAmbientBound = 0, kWhiteAmbientBound = 1;
  int boundAmbient_ = kNoAmbientBound;
  // The technique the device last gave for an effect and a technique name (the same text
  // by the same pointer). Its lookup is a function of the two, and runs of items ask the
  // same; a failed lookup is not kept, so it is asked (and told) again.
  struct TechniqueMemo {
    uint32_t effect = 0;
    const char* name = nullptr;
    uint32_t technique = 0;
  };
  TechniqueMemo techniqueMemo_;
  // The 3D effect's define flags as last made, for a material and a key of the rest.
  struct EffectFlags {
    const ModelMaterial* material = nullptr;  // null: none made this frame
    uint32_t key = 0;
    int32_t flags[32] = {};
  };
  EffectFlags effectFlags_;
  const ModelMaterial* lastMaterial_ = nullptr;
  float lastMaterialTime_ = 0;
  int itemSequence_ = 0;  // restarts when a frame is presented
  bool noLightCutoff_ = false;
  // Scratch of the particle and 2D passes, kept between frames.
  std::vector<uint32_t> particleIndices_;
  std::vector<BatchVertex2D> batch2D_;
  std::vector<uint16_t> quadIndices16_;
  std::thread::id renderThread_ = std::this_thread::get_id();
};
