// The shared vertex lighting as OpenGL state: lights, material, attenuation and the culled
// face, for both OpenGL devices.
#pragma once

#include <functional>

#include "engine/render/gl/vertex_lighting.h"

namespace VertexLighting {

// Lights 0 to 3 with the default attenuation: quadratic 0.0065 and constant 0.8333333.
void ApplyDefaultAttenuation();
// Each light on or off, the ones on with their colours.
void ApplyLights(const PassLight lights[kLights]);
// Lighting and lights 0 to 3 off.
void ApplyUnlit();
// The material's diffuse on both faces; with `full` also its ambient, specular and
// shininess.
void ApplyMaterial(const PassLighting& lighting, bool full);
void ApplySceneAmbient(const float ambient[4]);
void ApplyCulledFace(bool mirrored);
// What a stored value asks of OpenGL at once: a light's position, given while the
// model-view matrix holds the view (loadView puts it there) so that it stays put in world
// space; a light's attenuation; the culled face of a mirrored matrix. The object matrix
// is the device's own business.
void ApplyStored(const Stored& stored, const Values& values, const float* given, int count,
                 const std::function<void()>& loadView);

}  // namespace VertexLighting
