// The fixed-function device's pass states, fog and lights as OpenGL state.
#include "engine/render/gl/fixed_gl_state.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/render/gl/device.h"

namespace FixedFunction {
namespace {

GLenum FactorOf(Blend b) {
  switch (b) {
    case Blend::kZero: return GL_ZERO;
    case Blend::kOne: return GL_ONE;
    case Blend::kSourceAlpha: return GL_SRC_ALPHA;
    case Blend::kOneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::kDestinationColour: return GL_DST_COLOR;
    case Blend::kSourceColour: return GL_SRC_COLOR;
  }
  return GL_ONE;
}

void Enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

// OpenGL takes shininess from 0 to 128 only and ignores anything else.
float ShininessOf(float power) { return std::clamp(power, 0.0f, 128.0f); }

}  // namespace

void ApplyResetState(bool mirrored) {
  glShadeModel(GL_SMOOTH);
  ApplyCulledFace(mirrored);
  glDepthFunc(GL_LEQUAL);
  // Chosen here, before ApplyPass can enable colour material: OpenGL's default would make the
  // vertex colour drive the ambient as well.
  glColorMaterial(GL_FRONT_AND_BACK, GL_DIFFUSE);
  // At distance 0 the light is scaled by 1 / 0.8333 = 1.2; at distance 10 by 1 / (0.8333 + 0.65),
  // about 0.67. ApplyLightAttenuation can replace these factors for a single light.
  for (int k = 0; k < kLights; ++k) {
    glLightf(GL_LIGHT0 + k, GL_QUADRATIC_ATTENUATION, 0.0065f);
    glLightf(GL_LIGHT0 + k, GL_CONSTANT_ATTENUATION, 0.8333333f);
  }
}

// Expects the state ApplyEndPass leaves. Coordinate generation and the depth test are only
// switched on here, so without that call between passes they would leak into a pass that does not
// want them.
void ApplyPass(const PassState& p) {
  Enable(GL_COLOR_MATERIAL, p.colourMaterial);
  // Without a texture the binding and the texture matrix stay as they were, and texturing is set
  // separately below.
  if (p.texture) {
    glBindTexture(GL_TEXTURE_2D, p.texture->glName);
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(p.textureMatrix);
    glMatrixMode(GL_MODELVIEW);
  }
  Enable(GL_TEXTURE_2D, p.texturing);
  if (p.sphereMap) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  // Set for each pass because StateOf turns the fog black for additive passes.
  glFogfv(GL_FOG_COLOR, p.fogColour);

  Enable(GL_LIGHTING, p.lighting);
  Enable(GL_ALPHA_TEST, p.alphaTest);
  if (p.alphaTest) glAlphaFunc(GL_GREATER, p.alphaReference);
  Enable(GL_BLEND, p.blend);
  if (p.blend) glBlendFunc(FactorOf(p.source), FactorOf(p.destination));
  // The 2D passes leave depth writes as they are.
  if (p.depthWrites != DepthWrites::kUnchanged)
    glDepthMask(p.depthWrites == DepthWrites::kOn ? GL_TRUE : GL_FALSE);
  if (p.scene) {
    // Scaling in the model-view matrix stretches normals, which would falsify the lighting.
    glEnable(GL_NORMALIZE);
    glEnable(GL_DEPTH_TEST);
    Enable(GL_CULL_FACE, p.cull);
  }
  if (p.setsColour) glColor4fv(p.colour);

  if (p.lighting) {
    for (int k = 0; k < kLights; ++k) {
      const PassLight& light = p.lights[k];
      const GLenum name = GL_LIGHT0 + k;
      // An unused light is switched off explicitly, since an earlier pass may have left it on.
      // Position and attenuation are not part of the pass; they come from ApplyLightPosition and
      // ApplyLightAttenuation.
      Enable(name, light.on);
      if (!light.on) continue;
      glLightfv(name, GL_AMBIENT, light.ambient);
      glLightfv(name, GL_DIFFUSE, light.diffuse);
      glLightfv(name, GL_SPECULAR, light.specular);
    }
    // While colour material is enabled, OpenGL takes the diffuse from the current colour and this
    // value has no effect.
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, p.materialDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, p.materialAmbient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, p.materialSpecular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, ShininessOf(p.shininess));
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, p.sceneAmbient);
  }
}

void ApplyEndPass(bool multitexture) {
  // The binding and the texture switches below act on the active unit, so unit 0 is selected
  // first.
  if (multitexture) glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_LIGHTING);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  // Clearing the depth buffer obeys this mask too: left off, the next clear would not touch the
  // depth.
  glDepthMask(GL_TRUE);
}

void ApplyFog(const FogSettings& fog) {
  switch (fog.mode) {
    case FogSettings::kLinear:
      glFogi(GL_FOG_MODE, GL_LINEAR);
      glFogf(GL_FOG_START, fog.start);
      glFogf(GL_FOG_END, fog.end);
      break;
    case FogSettings::kExponential:
      glFogi(GL_FOG_MODE, GL_EXP);
      glFogf(GL_FOG_DENSITY, fog.density);
      break;
    case FogSettings::kSquaredExponential:
      glFogi(GL_FOG_MODE, GL_EXP2);
      glFogf(GL_FOG_DENSITY, fog.density);
      break;
    case FogSettings::kOff:
      // Returns before the enabling below, which the other modes share.
      glDisable(GL_FOG);
      return;
  }
  glEnable(GL_FOG);
}

void ApplyColour(const float colour[4]) { glColor4fv(colour); }

// Mirroring reverses the winding of triangles on the screen, so the front faces must be culled to
// drop the same sides as before.
void ApplyCulledFace(bool mirrored) { glCullFace(mirrored ? GL_FRONT : GL_BACK); }

void ApplyLightPosition(int light, const float position[4]) {
  glLightfv(GL_LIGHT0 + light, GL_POSITION, position);
}

void ApplyLightAttenuation(int light, const float factors[3]) {
  const GLenum name = GL_LIGHT0 + light;
  glLightf(name, GL_CONSTANT_ATTENUATION, factors[0]);
  glLightf(name, GL_LINEAR_ATTENUATION, factors[1]);
  glLightf(name, GL_QUADRATIC_ATTENUATION, factors[2]);
}

}  // namespace FixedFunction
