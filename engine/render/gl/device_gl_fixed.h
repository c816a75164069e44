// Device_GL_fixed: the rendering device on the fixed-function pipeline, used when the
// ARB-program device cannot start. One implicit effect; technique ids by name; a fixed
// pass graph per technique that depends on the textures bound; each pass a set of
// fixed-function state. The graph and the values kept are FixedFunction's
// (fixed_passes.h); this class hands them to OpenGL.
#pragma once

#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/fixed_passes.h"

class Device_GL_fixed : public Device_GL {
 public:
  explicit Device_GL_fixed(const std::string& options) : Device_GL(options) {}

  // The base start-up; then no lights and no textures.
  bool Init(int ignored) override;
  // Always 0; the 3D effect's defines latch the lights, vertex colours and two-sided
  // faces for the draws that follow.
  Handle GetEffect(const char* const* defines, const int32_t* flags, const char* name) override;
  Handle GetTechnique(Handle effect, const char* name) override;
  void ReservedD(int) override {}
  Handle GetPass(Handle technique) override;
  Handle NextPass(Handle pass) override;
  void BeginPass(Handle pass) override;
  void EndPass(Handle pass) override;
  Handle GetParameterByName(const char* name) override;
  void SetParameter(Handle parameter, const float* values, int count) override;
  void ReservedE(const char*, const float*, int, int) override {}
  void SetTexture(Handle parameter, DeviceTexture* texture) override;
  // Bits 0, 3 and 5.
  uint32_t GetCaps() override { return 41; }
  void ResetState() override;

  const FixedFunction::State& GetFixedState() const { return state_; }
  int GetTextureIndex() const { return textureIndex_; }

 private:
  FixedFunction::State state_;
  FixedFunction::EffectLatch latch_;
  int textureIndex_ = -1;     // the slot the last pass bound
  bool colourReset_ = false;  // the pass forced the colour to white
};
