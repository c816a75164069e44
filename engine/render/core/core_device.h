// The device calls every pass of the render core makes per item, inline: a parameter the
// device does not know (handle 0) is not sent.
#pragma once

#include "engine/render/core/crender.h"
#include "engine/render/gl/device.h"

inline void CRender::SetParameter(uint32_t parameter, const float* values, int count) {
  if (parameter) device_->SetParameter(parameter, values, count);
}
