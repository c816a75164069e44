// The ARB-program device's programs, program environment and pass states as OpenGL calls.
#include "engine/render/gl/device_gl_arb_gl.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/render/gl/device.h"
#include "engine/render/gl/vertex_lighting_gl.h"

namespace ArbGL {
namespace {

// Turns a pass state and its plan into OpenGL calls, and loads programs and their environment.
// ApplyPass and ApplyEndPass go together, as do ApplyFolderPass and ApplyFolderEndPass: the end
// calls undo settings that would disturb what is drawn next. The calls expect a current context.
// gShadowUnitsOn is the one value kept between calls, shared by ApplyShadows and ApplyResetState;
// the loops that bind the pass's textures run from high units to low, so that unit 0 is active at
// the end.
constexpr int kShadowUnit = 6;  // light k's shadow map projects on unit 6 + k
unsigned gShadowUnitsOn = 0;    // the shadow units whose coordinates are generated now

void Enable(GLenum capability, bool on) {
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

void ActiveUnit(int unit, bool multitexture) {
  if (multitexture) glActiveTextureARB(GL_TEXTURE0_ARB + unit);
}

void ClearErrors() {
  // The bound stops an endless loop where glGetError reports an error on each call, as it can
  // without a current context.
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {
  }
}

int TextureCoordinateUnits() {
  GLint units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS_ARB, &units);
  return units;
}

void ApplyShadows(const ArbEffects::PassState& p, bool multitexture) {
  // Bit k stands for light k: shadows on lights 0 and 2 give 5. Nothing is done when neither this
  // mask nor the earlier one has a bit.
  unsigned on = 0;
  for (int k = 0; k < VertexLighting::kLights; ++k)
    if (p.shadows[k].on) on |= 1u << k;
  if (!multitexture || (on == 0 && gShadowUnitsOn == 0)) return;
  const int units = TextureCoordinateUnits();
  static constexpr GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
  static constexpr GLenum kGenerated[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                                           GL_TEXTURE_GEN_Q};
  // Lights whose unit does not exist get no projection: with 8 coordinate units, units 6 and 7
  // serve lights 0 and 1, and the loop stops before light 2.
  for (int k = 0; k < VertexLighting::kLights && kShadowUnit + k < units; ++k) {
    const ArbEffects::ShadowProjection& shadow = p.shadows[k];
    if (!shadow.on && !((gShadowUnitsOn >> k) & 1)) continue;
    ActiveUnit(kShadowUnit + k, true);
    for (int c = 0; c < 4; ++c) {
      if (shadow.on) {
        glTexGeni(kCoordinates[c], GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glTexGenfv(kCoordinates[c], GL_EYE_PLANE, shadow.planes + 4 * c);
      }
      Enable(kGenerated[c], shadow.on);
    }
    glBindTexture(GL_TEXTURE_2D, shadow.on && shadow.texture ? shadow.texture->glName : 0);
  }
  gShadowUnitsOn = on;
  ActiveUnit(0, true);
}

}  // namespace

bool HasFragmentPrograms() { return GLEW_ARB_fragment_program; }
bool HasVertexPrograms() { return GLEW_ARB_vertex_program; }

// The kind is not used: a name takes its target when LoadProgram first binds it. Old errors are
// cleared so that glGetError speaks for this call.
uint32_t NewProgram(bool) {
  ClearErrors();
  GLuint name = 0;
  glGenProgramsARB(1, &name);
  return glGetError() == GL_NO_ERROR ? name : 0;
}

void DeletePrograms(const uint32_t* names, int count) {
  for (int i = 0; i < count; ++i) {
    const GLuint name = names[i];
    if (name) glDeleteProgramsARB(1, &name);
  }
}

LoadResult LoadProgram(bool fragment, uint32_t name, const std::string& text) {
  LoadResult result;
  const GLenum target = fragment ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB;
  ClearErrors();
  glBindProgramARB(target, name);
  glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(text.size()),
                     text.data());
  // The text is accepted when no error was raised and the position is -1. The message belongs to
  // the driver, so it is copied. The program stays bound afterwards.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  const auto* message = reinterpret_cast<const char*>(glGetString(GL_PROGRAM_ERROR_STRING_ARB));
  const bool failed = glGetError() != GL_NO_ERROR;
  result.errorPosition = position;
  result.errorText = message ? message : "";
  result.loaded = !failed && position == -1;
  return result;
}

void BindFragmentProgram(uint32_t name) { glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name); }

void SetEnvironment(int index, const float values[4], bool vertexPrograms) {
  glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, static_cast<GLuint>(index), values);
  if (vertexPrograms)
    glProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, static_cast<GLuint>(index), values);
}

void ApplyResetState(bool mirrored, bool fragmentPrograms) {
  glShadeModel(GL_SMOOTH);
  VertexLighting::ApplyCulledFace(mirrored);
  glDepthFunc(GL_LEQUAL);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  VertexLighting::ApplyDefaultAttenuation();
  if (fragmentPrograms) glEnable(GL_FRAGMENT_PROGRAM_ARB);
  gShadowUnitsOn = ~0u;  // a new context may have anything there: cleared at the next lights
}

void ApplyPass(const ArbEffects::PassState& p, const ArbEffects::SendPlan& plan, uint32_t program,
               unsigned remembered, bool multitexture) {
  Enable(GL_COLOR_MATERIAL, p.vertexColour);
  if (plan.bindTextures) {
    for (int u = multitexture ? 1 : 0; u >= 0; --u) {
      const ArbEffects::TextureUnit& unit = p.units[u];
      ActiveUnit(u, multitexture);
      glBindTexture(GL_TEXTURE_2D, unit.texture ? unit.texture->glName : 0);
      glMatrixMode(GL_TEXTURE);
      glLoadMatrixf(unit.matrix);
      glMatrixMode(GL_MODELVIEW);
    }
  }
  ActiveUnit(0, multitexture);
  // Generation started here is ended by ApplyEndPass for pass 41; left on, later passes would
  // ignore their own coordinates on unit 0.
  if (p.units[0].sphereMap) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  Enable(GL_TEXTURE_2D, p.texturing);
  if (program) glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, program);
  glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, 2, p.fogColour);
  Enable(GL_DEPTH_TEST, p.depthTest);
  Enable(GL_CULL_FACE, p.cull);

  // Passes numbered from 30 take lighting and material, so 41 comes here; a lower number is drawn
  // unlit. GL_NORMALIZE keeps a scaled model matrix from changing the brightness of lit surfaces.
  if (p.id >= 30) {
    glEnable(GL_NORMALIZE);
    if (p.lighting) {
      glEnable(GL_LIGHTING);
      if (plan.sendLights) {
        VertexLighting::ApplyLights(p.lights);
        ApplyShadows(p, multitexture);
        VertexLighting::ApplySceneAmbient(p.sceneAmbient);
      } else if (plan.enableRemembered) {
        // The lights still hold their values and just need enabling: remembered 5 turns on lights
        // 0 and 2.
        for (int k = 0; k < VertexLighting::kLights; ++k)
          if ((remembered >> k) & 1) glEnable(GL_LIGHT0 + k);
      }
    } else {
      VertexLighting::ApplyUnlit();
    }
    VertexLighting::ApplyMaterial(p, plan.fullMaterial);
  } else {
    VertexLighting::ApplyUnlit();
  }

  Enable(GL_ALPHA_TEST, p.alphaTest);
  if (p.alphaTest) glAlphaFunc(GL_GREATER, p.alphaReference);
  Enable(GL_BLEND, p.blend);
  if (p.blend) glBlendFunc(p.source, p.destination);
  glDepthMask(p.depthWrites ? GL_TRUE : GL_FALSE);
  if (p.setsColour) glColor4fv(p.colour);
}

void ApplyEndPass(uint32_t passId, bool multitexture) {
  glDisable(GL_ALPHA_TEST);
  if (passId == 41) {
    ActiveUnit(0, multitexture);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  // glClear obeys the depth mask, so leaving it off would keep the next clear from emptying the
  // depth buffer. Blending and culling need no reset, as both kinds of pass set them either way.
  glDepthMask(GL_TRUE);
}

void ApplyFolderPass(uint32_t vertexProgram, uint32_t fragmentProgram, bool blend,
                     uint32_t source, uint32_t destination,
                     DeviceTexture* const slots[ArbEffects::kTextureSlots], bool multitexture) {
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, vertexProgram);
  glEnable(GL_VERTEX_PROGRAM_ARB);
  glDisable(GL_ALPHA_TEST);
  glDisable(GL_CULL_FACE);
  Enable(GL_BLEND, blend);
  if (blend) glBlendFunc(source, destination);
  GLint units = 1;
  // Programs sample by image units, which can outnumber coordinate units. The limit below keeps k
  // inside slots.
  if (multitexture) glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS_ARB, &units);
  units = std::min<GLint>(units, ArbEffects::kTextureSlots);
  for (int k = units - 1; k >= 0; --k) {
    ActiveUnit(k, multitexture);
    glBindTexture(GL_TEXTURE_2D, slots[k] ? slots[k]->glName : 0);
  }
}

void ApplyFolderEndPass() {
  glBindProgramARB(GL_VERTEX_PROGRAM_ARB, 0);
  glDisable(GL_VERTEX_PROGRAM_ARB);
}

}  // namespace ArbGL
