// Device_GL's render targets: frame-buffer objects shared by targets of one size and set
// of attachments, and without them drawing into the back buffer with a copy into the
// target's texture when the target is left.
#include <GL/glew.h>

#include "engine/core/log.h"
#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/texture_formats.h"

namespace {

constexpr int kLogLevel = 4;

uint64_t KeyOf(const RenderTarget::Key& key) {
  return uint64_t(key.width) | uint64_t(key.height) << 16 | uint64_t(key.attachments) << 32 |
         uint64_t(key.zero) << 48;
}

// Target states of textures drawn without frame-buffer objects.
enum TargetState : int32_t {
  kDetached = 1,      // content not kept
  kCleared = 2,       // attached, back buffer cleared
  kDrawn = 3,
  kCopied = 4,        // left after drawing, content copied
  kReattached = 5,    // attached again after a copy
  kRedrawn = 6,       // attached after a copy and drawn
};

// Keeps the texture binding of the current unit across a copy.
class KeepTextureBinding {
 public:
  KeepTextureBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &name_); }
  ~KeepTextureBinding() { glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name_)); }

 private:
  GLint name_ = 0;
};

// Attaches the target's textures to the bound frame-buffer object; announce prints each
// attachment of a new object.
void AttachTextures(const RenderTarget* target, bool announce) {
  for (int i = 0; i < 4; ++i) {
    const DeviceTexture* texture = target->colour[i];
    if (!texture) continue;
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + i, GL_TEXTURE_2D,
                              texture->glName, 0);
    if (announce) Oz3::Log(kLogLevel, "Color[%d] %d x %d", i, texture->width, texture->height);
  }
  const GLenum buffer = target->colour[0] ? GL_COLOR_ATTACHMENT0_EXT : GL_NONE;
  glDrawBuffer(buffer);
  glReadBuffer(buffer);
  const DeviceTexture* depth = target->depth;
  if (depth && depth->glName) {
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                              depth->glName, 0);
    if (announce) Oz3::Log(kLogLevel, "Depth %d x %d", depth->width, depth->height);
  } else if (depth) {
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depth->renderBuffer);
    if (announce) Oz3::Log(kLogLevel, "DepthRB %d x %d", depth->width, depth->height);
  }
}

}  // namespace

RenderTarget* Device_GL::CreateRenderTarget(int width, int height, DeviceTexture* const colour[4],
                                            DeviceTexture* depth) {
  if (!ready_ || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  auto* target = new RenderTarget;
  target->key.width = static_cast<uint16_t>(width);
  target->key.height = static_cast<uint16_t>(height);
  for (int i = 0; i < 4; ++i) {
    target->colour[i] = colour ? colour[i] : nullptr;
    if (!target->colour[i]) continue;
    target->key.attachments |= static_cast<uint16_t>(1 << i);
    // What a target draws lies in OpenGL's row order.
    target->colour[i]->flipped = 1;
  }
  target->depth = depth;
  if (depth) target->key.attachments |= 16;

  if (!useFrameBufferObjects_) {
    target->viewportWidth = Oz3::TargetExtentWithin(width, windowTarget_.viewportWidth);
    target->viewportHeight = Oz3::TargetExtentWithin(height, windowTarget_.viewportHeight);
    return target;
  }
  target->viewportWidth = width;
  target->viewportHeight = height;
  FrameBufferEntry& entry = frameBuffers_[KeyOf(target->key)];
  const bool fresh = entry.name == -1;
  if (fresh) {
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    entry.name = static_cast<int32_t>(name);
    Oz3::Log(kLogLevel, "Creating FBO %d x %d", width, height);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(entry.name));
  AttachTextures(target, fresh);
  if (fresh && glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
    GLuint name = static_cast<GLuint>(entry.name);
    entry = FrameBufferEntry();  // a later request tries again
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glDeleteFramebuffersEXT(1, &name);
    for (DeviceTexture* texture : target->colour)
      if (texture) texture->flipped = 0;
    delete target;
    BindFrameBuffer(currentTarget_);
    return nullptr;
  }
  entry.attached = target;
  // The target being drawn keeps its own attachments, even when it shares this object.
  BindFrameBuffer(currentTarget_);
  return target;
}

void Device_GL::BindFrameBuffer(RenderTarget* target) {
  if (!target || target == &windowTarget_) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    return;
  }
  FrameBufferEntry& entry = frameBuffers_[KeyOf(target->key)];
  if (entry.name == -1) {
    // A new context does not share frame-buffer objects: make the object again.
    GLuint name = 0;
    glGenFramebuffersEXT(1, &name);
    entry.name = static_cast<int32_t>(name);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(entry.name));
  AttachTextures(target, false);
  entry.attached = target;
}

void Device_GL::SetRenderTarget(RenderTarget* target) {
  if (!target) target = &windowTarget_;
  if (target == currentTarget_ || !ready_) return;
  if (useFrameBufferObjects_)
    BindFrameBuffer(target);
  else
    ResolveTarget(currentTarget_, target);
  currentTarget_ = target;
  glViewport(target->viewportX, target->viewportY, target->viewportWidth, target->viewportHeight);
}

void Device_GL::ResolveTarget(RenderTarget* leaving, RenderTarget* next) {
  DeviceTexture* colour = leaving->colour[0];
  if (colour && colour != next->colour[0]) {
    // Drawn since it was attached, after a copy or not: the texture takes the picture.
    if (colour->targetState == kDrawn || colour->targetState == kRedrawn) {
      Oz3::Log(kLogLevel, "Detaching color buffer %p with resolve", static_cast<void*>(colour));
      KeepTextureBinding keep;
      glBindTexture(GL_TEXTURE_2D, colour->glName);
      glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, leaving->viewportX, leaving->viewportY,
                       leaving->viewportWidth, leaving->viewportHeight, 0);
      // The copy is the back buffer's extent, which may differ from the asked size.
      colour->width = leaving->viewportWidth;
      colour->height = leaving->viewportHeight;
      colour->targetState = kCopied;
    } else {
      colour->targetState = kDetached;
    }
  }
  DeviceTexture* depth = leaving->depth;
  if (depth && depth != &windowDepth_) {
    if (depth->targetState == kDrawn || depth->targetState == kRedrawn) {
      Oz3::Log(kLogLevel, "Detaching depth buffer %p with resolve", static_cast<void*>(depth));
      depth->targetState = kCopied;
    } else {
      depth->targetState = kDetached;
    }
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (DeviceTexture* texture : {next->colour[0], next->depth}) {
    if (!texture || texture == &windowDepth_) continue;
    if (texture->targetState == kDetached) texture->targetState = kCleared;
    else if (texture->targetState == kCopied) texture->targetState = kReattached;
  }
}

void Device_GL::MarkTargetDrawn() {
  for (DeviceTexture* texture : {currentTarget_->colour[0], currentTarget_->depth}) {
    if (!texture || texture == &windowDepth_) continue;
    if (texture->targetState == kCleared || texture->targetState == kDrawn)
      texture->targetState = kDrawn;
    else if (texture->targetState == kReattached || texture->targetState == kRedrawn)
      texture->targetState = kRedrawn;
  }
}

void Device_GL::MarkTargetCleared() {
  for (DeviceTexture* texture : {currentTarget_->colour[0], currentTarget_->depth}) {
    if (!texture || texture == &windowDepth_) continue;
    if (texture->targetState == kCleared || texture->targetState == kDrawn ||
        texture->targetState == kReattached)
      texture->targetState = kCleared;
  }
}

void Device_GL::GetRenderTargetSize(RenderTarget* target, int& width, int& height) {
  if (!target) target = &windowTarget_;
  width = target->viewportWidth;
  height = target->viewportHeight;
}

DeviceTexture* Device_GL::GetRenderTargetTexture(RenderTarget* target, int index) {
  if (!target) return nullptr;
  if (index >= 0 && index < 4) return target->colour[index];
  if (index == 10) return target->depth;
  return nullptr;
}

void Device_GL::DestroyRenderTarget(RenderTarget* target) {
  if (!target || target == &windowTarget_) return;
  if (target == currentTarget_) SetRenderTarget(nullptr);
  if (useFrameBufferObjects_) {
    auto entry = frameBuffers_.find(KeyOf(target->key));
    if (entry != frameBuffers_.end() && entry->second.attached == target)
      entry->second.attached = nullptr;
  }
  // The target owns its textures: the image that made it keeps no other hold on them.
  for (int i = 0; i < 4; ++i) {
    DeviceTexture* texture = target->colour[i];
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || target->colour[j] == texture;
    if (texture && !seen) DestroyTexture(texture);
  }
  bool depthSeen = false;
  for (DeviceTexture* texture : target->colour) depthSeen = depthSeen || texture == target->depth;
  if (!depthSeen) DestroyTexture(target->depth);
  delete target;
}
