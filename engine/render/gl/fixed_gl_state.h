// The fixed-function device's OpenGL side: what a pass state, fog, lights and the colour
// mean in OpenGL calls. Thin by design: every choice is made in fixed_passes.h. Each call
// leaves the model-view matrix current.
#pragma once

#include "engine/render/gl/fixed_passes.h"

namespace FixedFunction {

// The state every pass starts from: smooth shading, the culled face (front while
// mirrored), depth test less-or-equal, colour material on the diffuse of both faces, and
// the lights' default attenuation.
void ApplyResetState(bool mirrored);
void ApplyPass(const PassState& pass);
// Texture unit 0 active (with multitexturing), no texture; lighting, alpha test, blending,
// texturing, coordinate generation, depth test and culling off; depth writes on.
void ApplyEndPass(bool multitexture);
void ApplyFog(const FogSettings& fog);
void ApplyColour(const float colour[4]);
void ApplyCulledFace(bool mirrored);
// The position is given while the model-view matrix holds the view, so that it stays put
// in world space.
void ApplyLightPosition(int light, const float position[4]);
// Constant, linear and quadratic factors.
void ApplyLightAttenuation(int light, const float factors[3]);

}  // namespace FixedFunction
