// Device_GL_arb: the rendering device tried first at start-up. The fixed-function vertex
// pipeline lights the vertices (the lighting it shares with Device_GL_fixed) and ARB
// fragment programs combine the lit colour with up to two textures and linear fog. The
// fourteen programs are built in; a text file in the shader folder may replace any of
// them, and the folder may provide whole effects for names other than the two built-in
// ones. The graph and the values kept are ArbEffects' (device_gl_arb_passes.h); this
// class hands them to OpenGL.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/gl/device_gl.h"
#include "engine/render/gl/device_gl_arb_passes.h"

class Device_GL_arb : public Device_GL {
 public:
  // shaderFolder holds the overrides "%d_%d.txt" and the folder effects; the facade gives
  // "Engine/shaders".
  Device_GL_arb(const std::string& options, const std::string& shaderFolder);
  ~Device_GL_arb() override;

  // The base start-up, then the fourteen programs. False without GL_ARB_fragment_program
  // or when a built-in program is refused, so that the fixed-function device is used.
  bool Init(int ignored) override;
  void SetViewport(int x, int y, int width, int height) override;
  void SetRenderTarget(RenderTarget* target) override;
  void DrawLines(const float* vertices, int lineCount) override;
  // "default2d" (or either list missing) gives 2, "default3d" 1 with its define bits; any
  // other name is a folder effect, loaded on its first request.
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
  // Bits 0, 3 and 5, as the fixed-function device.
  uint32_t GetCaps() override { return 41; }
  void ResetState() override;

  // A folder effect: its programs and blending.
  struct FolderEffect {
    int index = 0;
    uint32_t vertexProgram = 0;    // 0 when it did not load
    uint32_t fragmentProgram = 0;
    bool blend = false;
    uint32_t source = ArbEffects::kOne, destination = ArbEffects::kZero;
  };

  const ArbEffects::State& GetArbState() const { return state_; }
  // The program name of row r, column c (0 before the programs are built).
  uint32_t GetProgramName(int row, int column) const { return programs_[row * ArbEffects::kProgramColumns + column]; }
  const std::string& GetShaderFolder() const { return shaderFolder_; }

 private:
  // Deletes any previous fourteen and builds them again from the overrides or the built-in
  // texts. False when a built-in text is refused.
  bool BuildPrograms();
  bool LoadFolderEffect(const std::string& name, FolderEffect& effect);
  void WriteEnvironment();
  void BeginFolderPass(const FolderEffect& effect);

  std::string shaderFolder_;
  ArbEffects::State state_;
  // The custom values given so far: a new context's program environment gets them back.
  float customValues_[ArbEffects::kCustomCount][4] = {};
  bool customSet_[ArbEffects::kCustomCount] = {};
  ArbEffects::SendCache cache_;
  ArbEffects::EffectDefines defines_;
  uint32_t programs_[ArbEffects::kPrograms] = {};
  bool programsBuilt_ = false;
  bool programsSupported_ = false;  // the driver has GL_ARB_fragment_program
  bool vertexProgramsSupported_ = false;
  bool initialised_ = false;
  std::map<std::string, FolderEffect*> effectMap_;
  std::vector<std::unique_ptr<FolderEffect>> effectList_;  // in load order
};
