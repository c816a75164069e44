// Device_GL: the rendering device's common part on OpenGL 1.x: the window and its
// contexts, clearing and presenting, viewport and matrices, debug lines, contexts for
// other threads, and the one-slot mailbox through which other threads hand OpenGL work
// to the thread that owns the context. Its subclasses add the effect machinery. No
// graphics API in this header; the OpenGL calls stay in the .cpp files.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "engine/window/sdl/platform.h"
#include "engine/render/gl/device.h"
#include "engine/core/thread.h"
#include "engine/window/window.h"

class Device_GL : public Device {
 public:
  // Option words, found anywhere in the option text: "DISABLE_VBO", "DISABLE_FBO",
  // "ANISO=" and a number, "BROKEN_DEVIL", "REDUCE_TEXTURES", "NO_SLEEP". The thread
  // that constructs the device becomes its OpenGL thread.
  explicit Device_GL(const std::string& options);
  ~Device_GL() override;

  // A unit of OpenGL work handed to the OpenGL thread.
  class task {
   public:
    virtual void Run() = 0;
    virtual ~task() = default;
  };
  // The kinds of work: texture uploads from the image library and from DDS images, and
  // making, filling and deleting data buffers.
  class IL_uploader;
  class DDS_uploader;
  class DB_maker;
  class DB_filler;
  class DB_reader;
  class DB_killer;

  // What the driver offers that the device's paths depend on, as Init found it.
  struct Features {
    bool bufferObjects = false;       // ARB vertex buffer objects
    bool frameBufferObjects = false;  // EXT frame-buffer objects
    bool textureCompression = false;  // S3TC, for DDS uploads
    bool nonPowerOfTwo = false;       // textures of any size
    bool anisotropicFilter = false;
    bool multitexture = false;
    bool secondaryColour = false;
  };

  // ---- Device -----------------------------------------------------------------------
  bool SetMode(int mode, int& width, int& height, const std::wstring& title) override;
  bool IsModeAvailable(int mode, int width, int height) override;
  // The extension loader and the image library; needs the context of SetMode.
  bool Init(int ignored) override;
  void Clear(float red, float green, float blue, bool clearColour, bool clearDepth) override;
  // Waits 40 ms first while the game window is in the background.
  void Present() override;
  void SetViewport(int x, int y, int width, int height) override;
  float GetAspect() override;
  void SetProjection(const Oz3::Matrix4& projection, const float view[12]) override;

  void SetRenderTarget(RenderTarget* target) override;
  void GetRenderTargetSize(RenderTarget* target, int& width, int& height) override;
  // colour: four textures or nulls. Null when the frame-buffer object is incomplete.
  RenderTarget* CreateRenderTarget(int width, int height, DeviceTexture* const colour[4],
                                   DeviceTexture* depth) override;
  DeviceTexture* GetRenderTargetTexture(RenderTarget* target, int index) override;
  // Also destroys the target's textures.
  void DestroyRenderTarget(RenderTarget* target) override;
  int ReservedA(int, int, int, int, int, int, int) override { return 0; }

  DeviceTexture* CreateTexture(int format, int width, int height, const void* pixels,
                               uint32_t flags, DeviceTexture* reuse) override;
  int ReservedB(int, int, int, int, int) override { return 0; }
  DeviceTexture* LoadTexture(void* data, uint32_t size, uint32_t flags, int* width,
                             int* height) override;
  void GetTextureInfo(DeviceTexture* texture, int* width, int* height, int* kind) override;
  void DestroyTexture(DeviceTexture* texture) override;
  // False for a cube map, a depth texture or a texture whose level 0 is not the size the
  // record says.
  bool ReadTexture(DeviceTexture* texture, void* pixels) override;
  void CopyScreenToTexture(DeviceTexture* texture, int x, int y, int width, int height, int,
                           float* rectangle) override;

  DataBuffer* CreateVertexBuffer(uint32_t size, bool dynamic) override;
  DataBuffer* CreateIndexBuffer(uint32_t size, bool dynamic) override;
  void* LockVertexBuffer(DataBuffer* buffer, int mode) override;
  void UnlockVertexBuffer(DataBuffer* buffer) override;
  void DestroyVertexBuffer(DataBuffer* buffer) override;
  void* LockIndexBuffer(DataBuffer* buffer, int mode) override;
  void UnlockIndexBuffer(DataBuffer* buffer) override;
  void DestroyIndexBuffer(DataBuffer* buffer) override;
  void DrawFromMemory(int primitive, const void* indices, int indexBits, int unused,
                      int indexCount, VertexElement* streams, int streamCount, int unused2,
                      int unused3) override;
  void DrawBuffers(int primitive, DataBuffer* indices, int indexBits, int unused,
                   int indexCount, VertexElement* streams, int streamCount, int unused2,
                   int unused3) override;
  void DrawLines(const float* vertices, int lineCount) override;
  // A scissored clear of the colour buffer: no fragment is shaded.
  bool FillRect(const float rectangle[4], const float colour[4]) override;

  // The OpenGL device's part of ending a pass: the texture-unit table back to -1 and
  // vertex colours used again.
  void EndPass(Handle pass) override;
  // The OpenGL vendor, a blank, the renderer.
  void GetDescription(std::string& text) override;
  void AttachThread() override;
  void DetachThread() override;

  // ---- Device_GL's own slots --------------------------------------------------------
  // Draws indexed triangles from the streams; index bits 8, 16 or 32.
  virtual void DrawIndexed(int unused, const void* indices, int indexBits, int unused2,
                           int indexCount, VertexElement* streams, int streamCount,
                           int unused3, int unused4);
  // The initial OpenGL state; forgets the cached stream set-up.
  virtual void ResetState();

  // ---- Tasks ------------------------------------------------------------------------
  // On the OpenGL thread the task runs at once. Elsewhere it is posted once the slot is
  // free (polling every 10 ms) and this returns after it ran at the next Clear. A null
  // task only wakes a serving OpenGL thread.
  void RunTask(task* work);
  // Runs what is posted: one waiting task, or, while the serve flag is set, everything
  // until another thread clears the flag. OpenGL thread only.
  void ServeTasks();
  // Sets the process-wide serve flag and wakes the device that served last.
  static void SetServeTasks(bool on);
  bool IsOpenGLThread() const { return std::this_thread::get_id() == glThread_; }

  // ---- Window -----------------------------------------------------------------------
  // The window class's procedure: finds the window's device and lets it handle the
  // message.
  static intptr_t WindowProc(Oz3::WindowHandle window, const Oz3::WindowMessage& message);
  intptr_t HandleMessage(Oz3::WindowHandle window, const Oz3::WindowMessage& message);
  // The window target's viewport; applied at once while the window is the target.
  void SetWindowViewport(int x, int y, int width, int height);
  // A position for a new window away from the game's other windows; false for the
  // system's default position.
  static bool PlaceWindow(int& x, int& y, int outerWidth, int outerHeight);

  Oz3::WindowHandle GetWindow() const { return window_; }
  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  int GetMode() const { return mode_; }
  RenderTarget* GetWindowTarget() { return &windowTarget_; }
  RenderTarget* GetCurrentTarget() { return currentTarget_; }
  float GetStoredAspect() const { return aspect_; }

  // Linear filtering for flags bit 0 (no mipmaps), else trilinear with the anisotropy.
  // Binds the texture to the current unit.
  void SetTextureFilter(uint32_t textureName, uint32_t flags, float anisotropy);

  const Features& GetFeatures() const { return features_; }
  // Tests reach the paths a full driver never takes (no frame-buffer objects, no buffer
  // objects, no compression, power-of-two sizes only) by keeping only some features, right
  // after Init. A feature the driver lacks is not granted.
  void KeepFeaturesForTesting(const Features& kept);
  // The next count windows fail to be made, as a mode the display cannot give would.
  void FailWindowsForTesting(int count) { failWindows_ = count; }

  // The options as read.
  bool UsesBufferObjects() const { return useBufferObjects_; }
  bool UsesFrameBufferObjects() const { return useFrameBufferObjects_; }
  bool ReducesTextures() const { return reduceTextures_; }
  bool ImageOriginUnreliable() const { return imageOriginUnreliable_; }
  bool SleepsInBackground() const { return sleepInBackground_; }
  float GetAnisotropy() const { return anisotropy_; }

 protected:
  // The pixel format of the windows to come: double-buffered RGBA with the desktop's
  // colour depth and a 24-bit depth buffer.
  void SetupPixelFormat();
  // One attempt of SetMode: the old window and context go, the new ones are made.
  bool MakeWindow(int mode, int& width, int& height);
  // 1 the view alone, any other kind the object-view product; loaded only on a change.
  void LoadModelView(int kind);
  // The object matrix (3x4) under the view.
  void SetObjectMatrix(const float object[12]);
  // A new context shares textures and buffers with the old, but not the per-context
  // state: frame-buffer objects, bindings, the cached array set-up.
  void ForgetContextObjects();
  Oz3::Mutex& MailboxMutex() { return mailbox_; }
  // Hands a lock's shadow copy over, or unmaps; then the target is unbound.
  void Unlock(DataBuffer* buffer, bool indices);
  // Hands out a buffer's contents, or a loader thread's shadow copy of them.
  void* Lock(DataBuffer* buffer, int mode);
  // Without frame-buffer objects: the current target's textures after a draw or a clear.
  void MarkTargetDrawn();
  void MarkTargetCleared();
  // With frame-buffer objects: binds the target's object and attaches its textures.
  void BindFrameBuffer(RenderTarget* target);
  // Without frame-buffer objects: leaves the current target, copying what it drew.
  void ResolveTarget(RenderTarget* leaving, RenderTarget* next);
  // A device that goes is no longer the one the serve flag wakes.
  void ForgetServing();

  struct FrameBufferEntry {
    int32_t name = -1;
    RenderTarget* attached = nullptr;
  };

  // Frame-buffer objects by render-target key.
  std::map<uint64_t, FrameBufferEntry> frameBuffers_;
  std::thread::id glThread_;
  Oz3::Mutex mailbox_;
  Oz3::ConditionVariable posted_;
  // The wake-up of one poster: no other poster can take it.
  struct Completion {
    bool done = false;
    Oz3::ConditionVariable signal;
  };
  task* slot_ = nullptr;
  Completion* slotCompletion_ = nullptr;  // the poster of the task in the slot
  uint64_t postedCount_ = 0;   // tasks put into the slot
  uint64_t servedCount_ = 0;   // tasks run from it

  bool useBufferObjects_ = true;
  bool useFrameBufferObjects_ = true;
  bool reduceTextures_ = false;
  bool imageOriginUnreliable_ = false;
  // Texture-coordinate set per texture unit, and eight more words; -1 after each pass.
  int32_t texCoordSets_[8];
  int32_t unitWords_[8];

  Oz3::WindowHandle window_ = nullptr;
  Oz3::Platform::GLContext masterContext_ = nullptr;  // made once, never replaced
  Oz3::Platform::GLContext context_ = nullptr;
  bool sleepInBackground_ = true;
  int width_ = -1;
  int height_ = -1;
  int mode_ = Oz3::kSizeableWindow;
  int failWindows_ = 0;
  std::wstring title_;
  float aspect_ = 1.0f;
  float anisotropy_ = 4.0f;
  bool vertexColoursIgnored_ = false;

  float view_[12];
  float object_[12];
  float product_[12];
  int loadedModelView_ = 0;  // 0 none, 1 view, 2 product

  DeviceTexture windowDepth_;  // no texture, no render buffer: the window's own
  RenderTarget windowTarget_;
  RenderTarget* currentTarget_ = nullptr;

  bool ready_ = false;  // Init succeeded: the OpenGL slots have a context and entry points
  Features features_;
  int maxTextureSize_ = 0;
  int maxCubeMapSize_ = 0;

  std::string vendor_;
  std::string renderer_;
};

namespace Oz3 {

// The mutex that serialises OpenGL context work: mode changes, thread contexts.
Mutex& GetGLContextMutex();
void BuildGLContextMutex();
void DestroyGLContextMutex();

// The map from window to device; every window the procedure sees has an entry, null
// until the window's create message.
std::map<WindowHandle, Device_GL*>& GetWindowMap();
void BuildWindowMap();
void DestroyWindowMap();

}  // namespace Oz3
