// Device_GL: construction and options, start-up, clearing, presenting with the frame
// statistics, viewport and matrices, debug lines and the contexts of other threads.
#include "engine/render/gl/device_gl.h"

#include <GL/glew.h>
#include <IL/il.h>
#include <IL/ilut.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/process.h"
#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/frame_log.h"
#include "engine/render/gl/frame_stats.h"
#include "engine/render/gl/image_library.h"
#include "engine/render/gl/indexed_draw.h"

namespace Oz3 {
namespace {
// Usable only between BuildGLContextMutex and DestroyGLContextMutex; the getter dereferences it
// without a check.
ProcessGlobal<Mutex> gGLContextMutex;
FrameStats gFrameStats;
}  // namespace

FrameStats& GetFrameStats() { return gFrameStats; }

Mutex& GetGLContextMutex() { return *gGLContextMutex; }
void BuildGLContextMutex() { gGLContextMutex.Build(); }
void DestroyGLContextMutex() { gGLContextMutex.Destroy(); }

}  // namespace Oz3

namespace {

constexpr int kLogLevel = 4;

// A plain substring search: the word also counts when it is part of a longer one, and case
// matters.
bool HasWord(const std::string& options, const char* word) {
  return options.find(word) != std::string::npos;
}

// The 3x4 completed with the row (0, 0, 0, 1), transposed for OpenGL's columns.
void LoadTransposed3x4(const float m[12]) {
  // Each group of four is one column, which is how glLoadMatrixf reads memory. The translation
  // m[3], m[7], m[11] therefore comes last.
  const float columns[16] = {m[0], m[4], m[8],  0, m[1], m[5], m[9],  0,
                             m[2], m[6], m[10], 0, m[3], m[7], m[11], 1};
  glLoadMatrixf(columns);
}

// a * b for 3x4 matrices, both completed to 4x4.
void Multiply3x4(float out[12], const float a[12], const float b[12]) {
  // out must not be a or b, because both are still read after the first elements are written. The
  // implied last row of b is (0, 0, 0, 1), so a's own translation is added only in column 3.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      float sum = a[4 * r] * b[c] + a[4 * r + 1] * b[4 + c] + a[4 * r + 2] * b[8 + c];
      if (c == 3) sum += a[4 * r + 3];
      out[4 * r + c] = sum;
    }
  }
}

constexpr float kIdentity3x4[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// Frame statistics of the presented frames.
struct StatisticsPeriod {
  bool started = false;
  uint64_t start = 0;
  unsigned long frames = 0;
};
// Shared by the whole process, not kept per device.
StatisticsPeriod gPeriod;
char gStatisticsLine[256];

}  // namespace

// The option words only switch away from the member defaults; a word that is absent leaves its
// default.
Device_GL::Device_GL(const std::string& options) : glThread_(std::this_thread::get_id()) {
  if (HasWord(options, "DISABLE_VBO")) useBufferObjects_ = false;
  if (HasWord(options, "DISABLE_FBO")) useFrameBufferObjects_ = false;
  const size_t aniso = options.find("ANISO=");
  // Skips the six characters of "ANISO=" and reads up to the first character that is not part of a
  // number: "ANISO=8 NO_SLEEP" gives 8. With no number after it the result is 0.
  if (aniso != std::string::npos) anisotropy_ = std::strtof(options.c_str() + aniso + 6, nullptr);
  if (HasWord(options, "BROKEN_DEVIL")) imageOriginUnreliable_ = true;
  if (HasWord(options, "REDUCE_TEXTURES")) reduceTextures_ = true;
  if (HasWord(options, "NO_SLEEP")) sleepInBackground_ = false;
  for (int i = 0; i < 8; ++i) texCoordSets_[i] = unitWords_[i] = -1;
  std::memcpy(view_, kIdentity3x4, sizeof view_);
  std::memcpy(object_, kIdentity3x4, sizeof object_);
  std::memcpy(product_, kIdentity3x4, sizeof product_);
  // The window target points into this object, so the device must stay at one address for its
  // whole life.
  windowTarget_.depth = &windowDepth_;
  currentTarget_ = &windowTarget_;
}

// The serve flag must stop pointing here first. Then the context is released if it is current on
// this thread, before its window is destroyed, and the contexts themselves are deleted last.
Device_GL::~Device_GL() {
  ForgetServing();
  if (window_) {
    if (Oz3::GetGameWindow() == window_) Oz3::SetGameWindow(nullptr);
    if (context_ && Oz3::Platform::GetCurrentGLContext() == context_)
      Oz3::Platform::MakeCurrent(nullptr, nullptr);
    Oz3::Platform::DestroyWindow(window_);
    window_ = nullptr;
  }
  Oz3::Platform::DeleteGLContext(context_);
  Oz3::Platform::DeleteGLContext(masterContext_);
  // Only the records go; no OpenGL call is made, as the contexts no longer exist.
  frameBuffers_.clear();
}

// Must follow a successful SetMode, because glewInit needs a current context. The GLEW_ flags and
// extension entry points used afterwards are valid only once it has succeeded.
bool Device_GL::Init(int) {
  if (!context_) return false;
  const GLenum status = glewInit();
  if (status != GLEW_OK) {
    Oz3::Log(kLogLevel, "OpenGL device: the extensions could not be loaded: %s",
             reinterpret_cast<const char*>(glewGetErrorString(status)));
    return false;
  }
  features_.bufferObjects = GLEW_ARB_vertex_buffer_object;
  features_.frameBufferObjects = GLEW_EXT_framebuffer_object;
  features_.textureCompression = GLEW_ARB_texture_compression && GLEW_EXT_texture_compression_s3tc;
  features_.nonPowerOfTwo = GLEW_ARB_texture_non_power_of_two;
  features_.anisotropicFilter = GLEW_EXT_texture_filter_anisotropic;
  features_.multitexture = GLEW_ARB_multitexture;
  features_.secondaryColour = GLEW_EXT_secondary_color;
  // A driver that lacks the feature overrides the default, but a driver that has it does not undo
  // DISABLE_VBO or DISABLE_FBO.
  if (!features_.bufferObjects) useBufferObjects_ = false;
  if (!features_.frameBufferObjects) useFrameBufferObjects_ = false;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE_ARB, &maxCubeMapSize_);
  Oz3::StartImageLibrary();
  {
    Oz3::MutexLock lock(Oz3::GetImageLibraryMutex());
    ilutInit();
    ilutRenderer(ILUT_OPENGL);
  }
  const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString returns null on an error, and a std::string must not be built from null.
  vendor_ = vendor ? vendor : "";
  renderer_ = renderer ? renderer : "";
  // A virtual call, so a subclass that overrides it sets its own state here, after the features
  // are known.
  ResetState();
  ready_ = true;
  return true;
}

void Device_GL::ResetState() { Oz3::GetStreamCache().length = -1; }

// The frame-buffer names belong to the old context and mean nothing in the new one, so they are
// dropped without being deleted. Setting loadedModelView_ to 0 makes the next LoadModelView really
// load its matrix.
void Device_GL::ForgetContextObjects() {
  frameBuffers_.clear();
  Oz3::ForgetBufferBindings();
  loadedModelView_ = 0;
}

// The and-assignment can only take features away. The two use flags follow them down and are not
// raised again by a later call.
void Device_GL::KeepFeaturesForTesting(const Features& kept) {
  features_.bufferObjects &= kept.bufferObjects;
  features_.frameBufferObjects &= kept.frameBufferObjects;
  features_.textureCompression &= kept.textureCompression;
  features_.nonPowerOfTwo &= kept.nonPowerOfTwo;
  features_.anisotropicFilter &= kept.anisotropicFilter;
  features_.multitexture &= kept.multitexture;
  features_.secondaryColour &= kept.secondaryColour;
  if (!features_.bufferObjects) useBufferObjects_ = false;
  if (!features_.frameBufferObjects) useFrameBufferObjects_ = false;
}

// With both flags false nothing is cleared, but posted tasks are still served. Threads waiting in
// RunTask depend on this call coming regularly.
void Device_GL::Clear(float red, float green, float blue, bool clearColour, bool clearDepth) {
  glClearColor(red, green, blue, 1.0f);
  GLbitfield mask = 0;
  if (clearColour) mask |= GL_COLOR_BUFFER_BIT;
  if (clearDepth) mask |= GL_DEPTH_BUFFER_BIT;
  if (mask) glClear(mask);
  if (mask && !useFrameBufferObjects_) MarkTargetCleared();
  ServeTasks();
}

// glClear ignores the viewport but obeys the scissor box, so the rectangle is turned into window
// pixels and used as that box.
bool Device_GL::FillRect(const float rectangle[4], const float colour[4]) {
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The pixels a quad covers: those whose centres lie inside it.
  const auto first = [](float edge) { return static_cast<GLint>(std::ceil(edge - 0.5f)); };
  const float left = static_cast<float>(viewport[0]), bottom = static_cast<float>(viewport[1]);
  const float width = static_cast<float>(viewport[2]), height = static_cast<float>(viewport[3]);
  // Maps -1 to 1 onto the viewport and returns the first column whose centre is at or past the
  // edge. With a viewport 100 wide at 0, x from -0.5 to 0.5 gives edges 25 and 75, so columns 25
  // to 74 are filled. The clamp keeps the box inside the viewport.
  const auto column = [&](float x) { return first(left + (std::clamp(x, -1.0f, 1.0f) + 1) * 0.5f * width); };
  const auto row = [&](float y) { return first(bottom + (std::clamp(y, -1.0f, 1.0f) + 1) * 0.5f * height); };
  // The corners may come in either order.
  const GLint x0 = column(std::min(rectangle[0], rectangle[2]));
  const GLint x1 = column(std::max(rectangle[0], rectangle[2]));
  const GLint y0 = row(std::min(rectangle[1], rectangle[3]));
  const GLint y1 = row(std::max(rectangle[1], rectangle[3]));
  // A rectangle that covers no pixel centre draws nothing, yet the result is still true: the
  // request has been met.
  if (x1 > x0 && y1 > y0) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glClearColor(colour[0], colour[1], colour[2], colour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // The test is left off rather than restored; left on, it would also cut later calls of Clear
    // to this box.
    glDisable(GL_SCISSOR_TEST);
    if (!useFrameBufferObjects_) MarkTargetDrawn();
  }
  return true;
}

void Device_GL::Present() {
  Oz3::WindowHandle game = Oz3::GetGameWindow();
  if (sleepInBackground_ && !Oz3::Platform::IsForegroundWindow(game)) Oz3::Sleep(40);
  // Logged before the swap, since the back buffer's contents are undefined after it.
  if (window_ && Oz3::FrameLogging()) {
    int width = 0, height = 0;
    Oz3::Platform::GetClientSize(window_, width, height);
    Oz3::LogPresentedFrame(width, height);
  }
  Oz3::Platform::SwapBuffers(window_);

  Oz3::FrameStats& stats = Oz3::GetFrameStats();
  const uint64_t now = Oz3::GetMicroseconds();
  if (!gPeriod.started) {
    gPeriod.started = true;
    gPeriod.start = now;
  }
  ++gPeriod.frames;
  // The second condition keeps elapsed above zero for the divisions below. For 30 frames in 500000
  // microseconds the line shows 60 fps and 16666 us.
  if (gPeriod.frames >= 30 && now > gPeriod.start) {
    const uint64_t elapsed = now - gPeriod.start;
    // A window with a title of its own keeps it; the period restarts all the same.
    if (title_.empty()) {
      std::snprintf(gStatisticsLine, sizeof gStatisticsLine,
                    "oz2l - %lu fps [%d us] / %d dips / %d subdips / %d tris / %d %d %d %d",
                    static_cast<unsigned long>(gPeriod.frames * 1000000ull / elapsed),
                    static_cast<int>(elapsed / gPeriod.frames), stats.stateSetups,
                    stats.drawCalls, stats.triangles, stats.unusedA, stats.modelEvaluations,
                    stats.unusedB, static_cast<int>(gPeriod.frames));
      Oz3::Platform::SetWindowTitle(window_, gStatisticsLine);
    }
    gPeriod.start = now;
    gPeriod.frames = 0;
  }
  // Zeroed at every present, so the draw counts in the title are those of the last frame alone,
  // while the rate and time are averages over the period.
  stats = Oz3::FrameStats();
}

void Device_GL::SetViewport(int x, int y, int width, int height) {
  // The rectangle is also stored in the current target, so a caller must select the target before
  // setting its viewport.
  currentTarget_->viewportX = x;
  currentTarget_->viewportY = y;
  currentTarget_->viewportWidth = width;
  currentTarget_->viewportHeight = height;
  glViewport(x, y, width, height);
}

float Device_GL::GetAspect() {
  const int height = Oz3::GetClientHeight();
  // Avoids dividing by zero when the client area has no height; the stored aspect stands in.
  if (height == 0) return aspect_;
  return static_cast<float>(Oz3::GetClientWidth()) / static_cast<float>(height);
}

// Starts a new view: the object matrix goes back to identity, so SetObjectMatrix has to be called
// after this, not before.
void Device_GL::SetProjection(const Oz3::Matrix4& projection, const float view[12]) {
  float columns[16];
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) columns[4 * c + r] = projection.m[4 * r + c];
  }
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(columns);
  // Back to the model-view stack, because LoadTransposed3x4 loads into whichever stack is
  // selected.
  glMatrixMode(GL_MODELVIEW);
  std::memcpy(view_, view, sizeof view_);
  std::memcpy(object_, kIdentity3x4, sizeof object_);
  std::memcpy(product_, view_, sizeof product_);
  LoadTransposed3x4(product_);
  // With an identity object the product equals the view, so it is recorded as the loaded product.
  loadedModelView_ = 2;
}

// The product is computed now but reaches OpenGL only at the next LoadModelView. If the view alone
// is loaded it is still right, so only a loaded product is marked stale.
void Device_GL::SetObjectMatrix(const float object[12]) {
  std::memcpy(object_, object, sizeof object_);
  Multiply3x4(product_, view_, object_);
  if (loadedModelView_ == 2) loadedModelView_ = 0;
}

// Relies on loadedModelView_ matching what OpenGL holds. Code that loads the model-view matrix by
// other means must reset it to 0, or the early return leaves the wrong matrix in place.
void Device_GL::LoadModelView(int kind) {
  const int wanted = kind == 1 ? 1 : 2;
  if (wanted == loadedModelView_) return;
  glMatrixMode(GL_MODELVIEW);
  LoadTransposed3x4(wanted == 1 ? view_ : product_);
  loadedModelView_ = wanted;
}

void Device_GL::DrawLines(const float* vertices, int lineCount) {
  if (!vertices || lineCount <= 0) return;
  // The view alone, so that the last object's matrix does not move the lines.
  LoadModelView(1);
  // Saves the state changed below, so that glPopAttrib gives the next draw its own back. Line
  // smoothing works through alpha, which is why blending is on.
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(1.5f);
  glBegin(GL_LINES);
  // Two vertices of seven floats per line: 3 lines read 42 floats. The colour is set first because
  // glVertex3f emits the vertex with the current one.
  for (int i = 0; i < 2 * lineCount; ++i) {
    const float* v = vertices + 7 * i;
    glColor4f(v[3], v[4], v[5], v[6]);
    glVertex3f(v[0], v[1], v[2]);
  }
  glEnd();
  glPopAttrib();
}

void Device_GL::GetDescription(std::string& text) { text = vendor_ + " " + renderer_; }

void Device_GL::EndPass(Handle) {
  // Wipes the pass's unit table, so the next pass does not inherit texture-coordinate sets from
  // this one.
  for (int i = 0; i < 8; ++i) texCoordSets_[i] = unitWords_[i] = -1;
  vertexColoursIgnored_ = false;
}

// A failure is only logged, and the caller gets no sign of it: the thread goes on without a
// context of its own.
void Device_GL::AttachThread() {
  Oz3::MutexLock lock(Oz3::GetGLContextMutex());
  if (!Oz3::Platform::CreateGLContext(window_, masterContext_)) {
    Oz3::Log(kLogLevel, "OpenGL device: no context for this thread: %s",
             Oz3::Platform::GetLastError().c_str());
  }
}

// Acts on the context current on the calling thread, so it must run on the thread that called
// AttachThread. With none current it does nothing.
void Device_GL::DetachThread() {
  Oz3::MutexLock lock(Oz3::GetGLContextMutex());
  Oz3::Platform::GLContext context = Oz3::Platform::GetCurrentGLContext();
  if (!context) return;
  // Released before it is deleted, so the thread is not left with a deleted context current.
  Oz3::Platform::MakeCurrent(nullptr, nullptr);
  Oz3::Platform::DeleteGLContext(context);
}
