// Device_GL_fixed's effect slots. Until the fixed-function passes exist every effect,
// technique and pass is 0, so nothing is drawn through them.
#include "engine/render/gl/device_gl_fixed.h"

bool Device_GL_fixed::Init(int ignored) { return Device_GL::Init(ignored); }

Device::Handle Device_GL_fixed::GetEffect(const char* const*, const int32_t*, const char*) {
  return 0;
}
Device::Handle Device_GL_fixed::GetTechnique(Handle, const char*) { return 0; }
Device::Handle Device_GL_fixed::GetPass(Handle) { return 0; }
Device::Handle Device_GL_fixed::NextPass(Handle) { return 0; }
void Device_GL_fixed::BeginPass(Handle) {}
void Device_GL_fixed::EndPass(Handle pass) { Device_GL::EndPass(pass); }
Device::Handle Device_GL_fixed::GetParameterByName(const char*) { return 0; }
void Device_GL_fixed::SetParameter(Handle, const float*, int) {}
void Device_GL_fixed::SetTexture(Handle, DeviceTexture*) {}
void Device_GL_fixed::ResetState() { Device_GL::ResetState(); }
