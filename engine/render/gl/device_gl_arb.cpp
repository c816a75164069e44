// Device_GL_arb's start-up with its programs, the folder effects, and its effect slots:
// parameters are kept in the ARB state and reach OpenGL as they are set (lights' places,
// fog and custom values as program environment) or when a pass begins.
#include "engine/render/gl/device_gl_arb.h"

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/window/sdl/platform.h"
#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device_gl_arb_gl.h"
#include "engine/render/gl/device_gl_arb_programs.h"
#include "engine/render/gl/vertex_lighting_gl.h"

namespace AE = ArbEffects;

namespace {

// Brings the ARB device up, answers effect, technique and pass requests, and turns parameters into
// drawing state. Setters store into state_ and either mark cache_ dirty or send at once; BeginPass
// then works out the pass from state_, compares it with cache_ and hands the difference to ArbGL.
// Folder effects go another way: BeginPass finds them by index in effectList_ and binds their own
// programs without a plan. Init has to succeed before passes can use the programs, and ResetState
// gives a new context back its fog and custom values.
constexpr int kLogLevel = 4;

const char* ReadFailure(ArbPrograms::ReadResult result) {
  return result == ArbPrograms::ReadResult::kTooLong ? "is too long" : "cannot be read";
}

}  // namespace

Device_GL_arb::Device_GL_arb(const std::string& options, const std::string& shaderFolder)
    : Device_GL(options), shaderFolder_(shaderFolder) {}

Device_GL_arb::~Device_GL_arb() {
  // The programs go with the context.
  effectMap_.clear();
  effectList_.clear();
}

bool Device_GL_arb::Init(int ignored) {
  if (!Device_GL::Init(ignored)) return false;
  // Set before the support checks and read by ResetState: until then a reset cannot build
  // programs, because the base start-up has not finished.
  initialised_ = true;
  programsSupported_ = ArbGL::HasFragmentPrograms();
  vertexProgramsSupported_ = ArbGL::HasVertexPrograms();
  if (!programsSupported_) {
    Oz3::Platform::SetLastError("the driver has no GL_ARB_fragment_program");
    return false;
  }
  for (VertexLighting::Light& light : state_.lights) light = VertexLighting::Light();
  for (DeviceTexture*& slot : state_.slots) slot = nullptr;
  if (!BuildPrograms()) {
    Oz3::Platform::SetLastError("a built-in fragment program was refused");
    return false;
  }
  ArbGL::ApplyResetState(state_.mirrored, true);
  cache_.Reset();
  return true;
}

bool Device_GL_arb::BuildPrograms() {
  // programsBuilt_ says that programs_ holds names to delete, not that the texts were accepted: it
  // becomes true below even when a built-in text was refused, so a second build frees the first
  // one's names.
  if (programsBuilt_) ArbGL::DeletePrograms(programs_, AE::kPrograms);
  programsBuilt_ = false;
  bool built = true;
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < AE::kProgramColumns; ++column) {
      uint32_t& name = programs_[row * AE::kProgramColumns + column];
      name = ArbGL::NewProgram(true);
      const std::string file = ArbPrograms::OverrideFileName(row, column);
      std::string text;
      const ArbPrograms::ReadResult read = ArbPrograms::ReadShaderText(shaderFolder_, file, text);
      if (read == ArbPrograms::ReadResult::kRead) {
        const ArbGL::LoadResult loaded = ArbGL::LoadProgram(true, name, text);
        if (loaded.loaded) continue;
        // Drawing with a refused program draws nothing: the built-in one serves instead.
        Oz3::Log(kLogLevel,
                 "ARB program device: \"%s/%s\" was refused at position %d (%s); the built-in "
                 "program is used",
                 shaderFolder_.c_str(), file.c_str(), loaded.errorPosition,
                 loaded.errorText.c_str());
      } else if (read == ArbPrograms::ReadResult::kTooLong) {
        // A file that is merely missing is passed over without a message, since overrides are
        // optional.
        Oz3::Log(kLogLevel, "ARB program device: \"%s/%s\" %s; the built-in program is used",
                 shaderFolder_.c_str(), file.c_str(), ReadFailure(read));
      }
      // The built-in text goes into the same name: loading again replaces whatever a refused
      // override left there.
      const ArbGL::LoadResult loaded =
          ArbGL::LoadProgram(true, name, ArbPrograms::BuiltInText(row, column));
      if (!loaded.loaded) {
        Oz3::Log(kLogLevel, "ARB program device: built-in program %s was refused at position %d (%s)",
                 file.c_str(), loaded.errorPosition, loaded.errorText.c_str());
        // The loop goes on after a refusal, so one run logs each refused built-in program; the
        // false result makes Init fail.
        built = false;
      }
    }
  }
  programsBuilt_ = true;
  return built;
}

void Device_GL_arb::ResetState() {
  Device_GL::ResetState();
  // Also called by a mode change, before the extensions are loaded: only OpenGL 1.0 here.
  if (context_) ArbGL::ApplyResetState(state_.mirrored, programsSupported_);
  // The program environment is the context's own: a new context has the fog and the
  // custom values back at once, the viewport and screen size at the next pass.
  if (context_ && ready_ && programsSupported_) {
    // Index 3 is fog, sent to fragment programs alone. Custom value i sits at kCustomEnvironment +
    // i, and one that was never given is not sent.
    ArbGL::SetEnvironment(3, state_.fogParameters, false);
    for (int i = 0; i < ArbEffects::kCustomCount; ++i)
      if (customSet_[i])
        ArbGL::SetEnvironment(i + AE::kCustomEnvironment, customValues_[i], vertexProgramsSupported_);
  }
  cache_.Reset();
  // Programs are lost with every new context on that vendor's drivers.
  if (vendor_ == "Intel" && initialised_ && programsSupported_) BuildPrograms();
}

void Device_GL_arb::SetViewport(int x, int y, int width, int height) {
  // Programs read the viewport from environment 0, so it has to be written again; BeginPass does
  // that once, however many viewport or target changes came before.
  cache_.environmentDirty = true;
  Device_GL::SetViewport(x, y, width, height);
}

void Device_GL_arb::SetRenderTarget(RenderTarget* target) {
  cache_.environmentDirty = true;
  Device_GL::SetRenderTarget(target);
}

void Device_GL_arb::DrawLines(const float* vertices, int lineCount) {
  // Fragment programs stay enabled between passes, so without this bind the lines would be
  // coloured by the last pass's program. The next pass with a program of its own binds it again.
  if (ready_ && programsBuilt_) ArbGL::BindFragmentProgram(programs_[AE::kColourProgram]);
  Device_GL::DrawLines(vertices, lineCount);
}

// Writes x, y, width and height to environment 0 and the screen size to 1; index 2, the fog
// colour, goes with each built-in pass. currentTarget_ must be set. Clearing the dirty flag is not
// done here.
void Device_GL_arb::WriteEnvironment() {
  if (!ready_) return;
  const RenderTarget& t = *currentTarget_;
  const float viewport[4] = {static_cast<float>(t.viewportX), static_cast<float>(t.viewportY),
                             static_cast<float>(t.viewportWidth),
                             static_cast<float>(t.viewportHeight)};
  const float screen[4] = {static_cast<float>(state_.screenWidth),
                           static_cast<float>(state_.screenHeight), 0, 0};
  ArbGL::SetEnvironment(0, viewport, false);
  ArbGL::SetEnvironment(1, screen, false);
}

// ---- Effects ------------------------------------------------------------------------------

Device::Handle Device_GL_arb::GetEffect(const char* const* defines, const int32_t* flags,
                                        const char* name) {
  if (!defines || !flags || !name || std::strcmp(name, Effects::k2D) == 0) return AE::kEffect2D;
  if (std::strcmp(name, Effects::k3D) == 0) return defines_.Effect3D(defines, flags, state_.twoSided);
  auto found = effectMap_.find(name);
  FolderEffect* effect = found == effectMap_.end() ? nullptr : found->second;
  // A failed effect stays in the map with a zero program, so later requests for the name give 0
  // again without reading its files. The list owns the effects and the map points at them;
  // unique_ptr keeps those pointers good when the vector grows.
  if (!effect) {
    effectList_.push_back(std::make_unique<FolderEffect>());
    effect = effectList_.back().get();
    effect->index = static_cast<int>(effectList_.size()) - 1;
    effectMap_[name] = effect;
    LoadFolderEffect(name, *effect);
  }
  if (effect->vertexProgram && effect->fragmentProgram) return AE::FolderEffect(effect->index);
  std::printf("GetEffect Failed\n");
  return 0;
}

bool Device_GL_arb::LoadFolderEffect(const std::string& name, FolderEffect& effect) {
  std::printf("Trying to load %s\n", name.c_str());
  std::string text;
  // Without a descriptor the defaults stay: no blending, with factors one and zero. It is read
  // before the OpenGL check, so it needs no context.
  if (ArbPrograms::ReadShaderText(shaderFolder_, name + ".mat", text) != ArbPrograms::ReadResult::kMissing) {
    std::printf("%s: descriptor ok\n", name.c_str());
    ArbPrograms::ParseEffectDescriptor(text, effect.blend, effect.source, effect.destination);
  }
  if (!ready_ || !vertexProgramsSupported_) return false;
  // Gives 0 for a file that cannot be used, silently if it was not read, logged if the driver
  // refused it. A refused program's name is deleted, so a nonzero result is one that loaded.
  auto load = [&](bool fragment, const char* extension) -> uint32_t {
    std::string program;
    if (ArbPrograms::ReadShaderText(shaderFolder_, name + extension, program) != ArbPrograms::ReadResult::kRead)
      return 0;
    const uint32_t id = ArbGL::NewProgram(fragment);
    if (!id) return 0;
    const ArbGL::LoadResult loaded = ArbGL::LoadProgram(fragment, id, program);
    if (loaded.loaded) return id;
    Oz3::Log(kLogLevel, "ARB program device: \"%s/%s%s\" was refused at position %d (%s)",
             shaderFolder_.c_str(), name.c_str(), extension, loaded.errorPosition,
             loaded.errorText.c_str());
    ArbGL::DeletePrograms(&id, 1);
    return 0;
  };
  effect.vertexProgram = load(false, ".vs");
  if (!effect.vertexProgram) return false;
  std::printf("%s: VS ok\n", name.c_str());
  effect.fragmentProgram = load(true, ".ps");
  if (!effect.fragmentProgram) return false;
  std::printf("%s: PS ok\n", name.c_str());
  return true;
}

Device::Handle Device_GL_arb::GetTechnique(Handle effect, const char* name) {
  const Handle technique = AE::TechniqueOf(effect, name);
  if (!technique) std::printf("GetTechnique(%x) Failed\n", effect);
  return technique;
}

Device::Handle Device_GL_arb::GetPass(Handle technique) {
  bool failed = false;
  const Handle pass = AE::FirstPass(technique, state_, &failed);
  if (failed) std::printf("GetPass(%x) Failed\n", technique);
  return pass;
}

Device::Handle Device_GL_arb::NextPass(Handle pass) { return AE::NextPass(pass, state_); }

void Device_GL_arb::BeginPass(Handle pass) {
  if (AE::IsFolderEffect(pass)) {
    if (cache_.environmentDirty) WriteEnvironment();
    cache_.environmentDirty = false;
    const size_t index = static_cast<size_t>(AE::FolderEffectIndex(pass));
    if (index >= effectList_.size() || !ready_) return;
    const FolderEffect& effect = *effectList_[index];
    ArbGL::ApplyFolderPass(effect.vertexProgram, effect.fragmentProgram, effect.blend,
                           effect.source, effect.destination, state_.slots,
                           features_.multitexture);
    // The next built-in pass sets its units and programs again.
    cache_.textureKey = -1;
    return;
  }
  // StateOf gives the whole state the pass wants; PlanPass compares it with what cache_ recorded
  // and names the parts to send. A change to state_ made outside the setters must therefore mark
  // cache_ dirty too.
  const AE::PassState p = AE::StateOf(pass, state_);
  const AE::SendPlan plan = AE::PlanPass(cache_, p);
  if (plan.environment) WriteEnvironment();
  for (int u = 0; u < 2; ++u)
    if (p.units[u].texture) texCoordSets_[u] = p.units[u].coordinateSet;
  if (!ready_) return;
  // Shadow planes are given while the model-view matrix holds the view.
  if (plan.sendLights) LoadModelView(1);
  // kNoProgram is no index into programs_. The 0 makes ApplyPass keep the program already bound.
  const uint32_t program = p.program == AE::kNoProgram ? 0 : programs_[p.program];
  ArbGL::ApplyPass(p, plan, program, cache_.rememberedLights, features_.multitexture);
}

void Device_GL_arb::EndPass(Handle pass) {
  if (AE::IsFolderEffect(pass)) {
    // Vertex programs must go off here, or the next built-in pass would skip the fixed-function
    // lighting. The base EndPass is not called for folder effects.
    if (ready_) ArbGL::ApplyFolderEndPass();
    return;
  }
  if (ready_) ArbGL::ApplyEndPass(AE::PassId(pass), features_.multitexture);
  Device_GL::EndPass(pass);
}

// ---- Parameters ---------------------------------------------------------------------------

Device::Handle Device_GL_arb::GetParameterByName(const char* name) {
  return AE::ParameterHandleOf(name);
}

void Device_GL_arb::SetParameter(Handle parameter, const float* values, int count) {
  // The value is stored before the ready_ test, so one given without a usable context is kept; fog
  // and custom values then reach OpenGL through ResetState.
  const AE::Stored stored = AE::StoreParameter(state_, parameter, values, count);
  using VertexLighting::Change;
  switch (stored.shared.change) {
    case Change::kModelMatrix:
    case Change::kMirroring:
      SetObjectMatrix(state_.model);
      break;
    case Change::kMaterial:
      cache_.materialDirty = true;
      break;
    case Change::kLights:
    case Change::kLightPosition:
      cache_.lightsDirty = true;
      break;
    default:
      break;
  }
  if (stored.custom >= 0) {
    float* custom = customValues_[stored.custom];
    // Components beyond count become 0 and do not keep their earlier value: 5 and 7 with count 2
    // give 5, 7, 0, 0.
    for (int i = 0; i < 4; ++i) custom[i] = i < count ? values[i] : 0.0f;
    customSet_[stored.custom] = true;
  }
  if (!ready_) return;
  // OpenGL transforms a light's position by the model-view matrix current at the call, so the
  // shared code gets a way to load the view first.
  VertexLighting::ApplyStored(stored.shared, state_, values, count, [this] { LoadModelView(1); });
  if (stored.fog) ArbGL::SetEnvironment(3, state_.fogParameters, false);
  if (stored.custom >= 0)
    ArbGL::SetEnvironment(stored.custom + AE::kCustomEnvironment, customValues_[stored.custom],
                          vertexProgramsSupported_);
}

void Device_GL_arb::SetTexture(Handle parameter, DeviceTexture* texture) {
  cache_.materialDirty = true;
  AE::StoreTexture(state_, parameter, texture);
  // StoreTexture takes the screen size from this texture, and environment 1 has to follow it.
  if (parameter == AE::kScreenBackgroundTexture) cache_.environmentDirty = true;
}
