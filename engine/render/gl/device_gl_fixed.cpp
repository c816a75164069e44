// Device_GL_fixed's effect slots: parameters are kept in the fixed-function state and
// reach OpenGL as they are set (colour, fog, lights, culled face) or when a pass begins.
#include "engine/render/gl/device_gl_fixed.h"

#include "engine/render/gl/fixed_gl_state.h"

namespace FF = FixedFunction;

bool Device_GL_fixed::Init(int ignored) {
  if (!Device_GL::Init(ignored)) return false;
  for (FF::Light& light : state_.lights) light = FF::Light();
  for (DeviceTexture*& slot : state_.slots) slot = nullptr;
  state_.lightmapBound = false;
  return true;
}

Device::Handle Device_GL_fixed::GetEffect(const char* const* defines, const int32_t* flags,
                                          const char* name) {
  latch_.Latch(state_, defines, flags, name);
  return 0;
}

Device::Handle Device_GL_fixed::GetTechnique(Handle, const char* name) {
  return FF::TechniqueOf(name);
}

Device::Handle Device_GL_fixed::GetPass(Handle technique) {
  return FF::FirstPass(technique, state_);
}

Device::Handle Device_GL_fixed::NextPass(Handle pass) { return FF::NextPass(pass, state_); }

void Device_GL_fixed::BeginPass(Handle pass) {
  const FF::PassState p = FF::StateOf(pass, textureIndex_, state_);
  textureIndex_ = p.textureIndex;
  if (p.texturing) texCoordSets_[0] = p.texCoordSet;
  colourReset_ = p.forcesWhite;
  if (ready_) FF::ApplyPass(p);
}

void Device_GL_fixed::EndPass(Handle pass) {
  if (ready_) {
    FF::ApplyEndPass(features_.multitexture);
    // A pass that drew in white gives the colour back to what was set.
    if (colourReset_) FF::ApplyColour(state_.colour);
  }
  colourReset_ = false;
  Device_GL::EndPass(pass);
}

Device::Handle Device_GL_fixed::GetParameterByName(const char* name) {
  return FF::ParameterHandleOf(name);
}

void Device_GL_fixed::SetParameter(Handle parameter, const float* values, int count) {
  const FF::Stored stored = FF::StoreParameter(state_, parameter, values, count);
  switch (stored.change) {
    case FF::Change::kNone:
      break;
    case FF::Change::kModelMatrix:
      SetObjectMatrix(state_.model);
      break;
    case FF::Change::kMirroring:
      SetObjectMatrix(state_.model);
      if (ready_) FF::ApplyCulledFace(state_.mirrored);
      break;
    case FF::Change::kColour:
      if (ready_) FF::ApplyColour(state_.colour);
      break;
    case FF::Change::kFog:
      if (ready_) FF::ApplyFog(state_.fog);
      break;
    case FF::Change::kLightPosition:
      if (ready_) {
        LoadModelView(1);
        FF::ApplyLightPosition(stored.light, state_.lights[stored.light].position);
      }
      break;
    case FF::Change::kLightDecay:
      if (ready_ && count >= 3) FF::ApplyLightAttenuation(stored.light, values);
      break;
  }
}

void Device_GL_fixed::SetTexture(Handle parameter, DeviceTexture* texture) {
  FF::StoreTexture(state_, parameter, texture);
}

void Device_GL_fixed::ResetState() {
  Device_GL::ResetState();
  // Also called by a mode change, before the extensions are loaded: only OpenGL 1.0 here.
  if (context_) FF::ApplyResetState(state_.mirrored);
}
