// The ARB-program device's OpenGL side: loading programs, the program environment, and
// what a pass state means in OpenGL calls. Thin by design: every choice is made in
// device_gl_arb_passes.h.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/gl/device_gl_arb_passes.h"

namespace ArbGL {

bool HasFragmentPrograms();
bool HasVertexPrograms();

struct LoadResult {
  bool loaded = false;
  int errorPosition = -1;  // the driver's, -1 when it found no error
  std::string errorText;   // the driver's message, often empty when loaded
};
// A new program name; 0 when none could be had.
uint32_t NewProgram(bool fragment);
void DeletePrograms(const uint32_t* names, int count);
// Loads an ASCII program text into the program name.
LoadResult LoadProgram(bool fragment, uint32_t name, const std::string& text);
void BindFragmentProgram(uint32_t name);

// Environment parameter index of fragment programs, and of vertex programs too when asked.
void SetEnvironment(int index, const float values[4], bool vertexPrograms);

// Smooth shading, the culled face, depth test less-or-equal, colour material on ambient and
// diffuse, the lights' default attenuation; fragment programs on when there are any.
void ApplyResetState(bool mirrored, bool fragmentPrograms);
// The pass's state; what the plan leaves out keeps what it was. program is the name to
// bind, 0 for none; remembered the lights to enable again.
void ApplyPass(const ArbEffects::PassState& pass, const ArbEffects::SendPlan& plan,
               uint32_t program, unsigned remembered, bool multitexture);
// Alpha test off, unit 0's coordinate generation off after the environment pass, depth
// writes on.
void ApplyEndPass(uint32_t passId, bool multitexture);

// A folder effect's pass: its programs, blending as it says, no alpha test and no culling,
// texture slot k on unit k.
void ApplyFolderPass(uint32_t vertexProgram, uint32_t fragmentProgram, bool blend,
                     uint32_t source, uint32_t destination,
                     DeviceTexture* const slots[ArbEffects::kTextureSlots], bool multitexture);
void ApplyFolderEndPass();

}  // namespace ArbGL
