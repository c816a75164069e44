// Device_GL_fixed: the rendering device on the fixed-function pipeline, used when the
// ARB-program device cannot start. Its effect machinery is not built yet: it opens the
// window, clears and presents, and draws nothing through effects.
#pragma once

#include "engine/render/gl/device_gl.h"

class Device_GL_fixed : public Device_GL {
 public:
  explicit Device_GL_fixed(const std::string& options) : Device_GL(options) {}

  bool Init(int ignored) override;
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
};
