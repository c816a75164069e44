// The shared vertex lighting's OpenGL calls.
#include "engine/render/gl/vertex_lighting_gl.h"

#include <GL/glew.h>

#include <algorithm>

namespace VertexLighting {
namespace {

// OpenGL takes shininess from 0 to 128 only and ignores anything else.
float ShininessOf(float power) { return std::clamp(power, 0.0f, 128.0f); }

}  // namespace

// OpenGL divides a light by constant + linear * d + quadratic * d * d, so these give a factor of
// 1.2 at distance 0. The linear factor is not touched. A later kLightDecay store replaces all
// three for its light.
void ApplyDefaultAttenuation() {
  for (int k = 0; k < kLights; ++k) {
    glLightf(GL_LIGHT0 + k, GL_QUADRATIC_ATTENUATION, 0.0065f);
    glLightf(GL_LIGHT0 + k, GL_CONSTANT_ATTENUATION, 0.8333333f);
  }
}

// Position and attenuation are not sent here; they reach OpenGL through ApplyStored. GL_LIGHTING
// is not switched on either, so after ApplyUnlit the caller must enable it again.
void ApplyLights(const PassLight lights[kLights]) {
  for (int k = 0; k < kLights; ++k) {
    const PassLight& light = lights[k];
    const GLenum name = GL_LIGHT0 + k;
    if (!light.on) {
      glDisable(name);
      continue;
    }
    glEnable(name);
    glLightfv(name, GL_AMBIENT, light.ambient);
    glLightfv(name, GL_DIFFUSE, light.diffuse);
    glLightfv(name, GL_SPECULAR, light.specular);
  }
}

void ApplyUnlit() {
  glDisable(GL_LIGHTING);
  for (int k = 0; k < kLights; ++k) glDisable(GL_LIGHT0 + k);
}

void ApplyMaterial(const PassLighting& lighting, bool full) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, lighting.materialDiffuse);
  // Without full, the ambient, specular and shininess of the last full call stay in force.
  if (!full) return;
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, lighting.materialAmbient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, lighting.materialSpecular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, ShininessOf(lighting.shininess));
}

void ApplySceneAmbient(const float ambient[4]) { glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient); }

// A mirroring matrix reverses the winding on screen, so the faces to drop are then the ones OpenGL
// counts as front.
void ApplyCulledFace(bool mirrored) { glCullFace(mirrored ? GL_FRONT : GL_BACK); }

// Call it after the store that filled stored, because the position and mirroring are read from
// values. The changes that fall to the default make no OpenGL call here.
void ApplyStored(const Stored& stored, const Values& values, const float* given, int count,
                 const std::function<void()>& loadView) {
  switch (stored.change) {
    case Change::kMirroring:
      ApplyCulledFace(values.mirrored);
      break;
    case Change::kLightPosition:
      // OpenGL transforms a position by the modelview matrix current at the call. The position is
      // in world space, so an object matrix left there would move the light.
      loadView();
      glLightfv(GL_LIGHT0 + stored.light, GL_POSITION, values.lights[stored.light].position);
      break;
    case Change::kLightDecay:
      // All three factors or none: a shorter array leaves the light's attenuation as it was and is
      // not read past its end.
      if (count >= 3) {
        const GLenum name = GL_LIGHT0 + stored.light;
        glLightf(name, GL_CONSTANT_ATTENUATION, given[0]);
        glLightf(name, GL_LINEAR_ATTENUATION, given[1]);
        glLightf(name, GL_QUADRATIC_ATTENUATION, given[2]);
      }
      break;
    default:
      break;
  }
}

}  // namespace VertexLighting
