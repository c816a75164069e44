// The particle pass: the frame's particle quads back to front, drawn in runs of one image
// and blend mode, one draw per run and pass; then the images they used are released.
#include <cstdio>

#include "engine/render/core/crender.h"
#include "engine/render/core/core_device.h"
#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/core/image.h"
#include "engine/render/core/render_records.h"

namespace {

constexpr float kIdentity44[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kIdentity34[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
constexpr float kOnes[4] = {1, 1, 1, 1};
constexpr float kZeros[4] = {0, 0, 0, 0};

// Describes one attribute of the interleaved vertices. The offset is the attribute's address in
// memory and the stride is one vertex, so the quads are read as a flat run of vertices, four to a
// quad.
VertexElement ParticleStream(const ParticleQuad* quads, size_t byte, uint32_t count,
                             uint32_t type, uint32_t semantic) {
  VertexElement e;
  e.offset = reinterpret_cast<uintptr_t>(quads) + byte;
  e.stride = sizeof(ParticleVertex);
  e.type = type;
  e.count = count;
  e.semantic = semantic;
  return e;
}

}  // namespace

void CRender::DrawParticles() {
  if (particles_.empty()) return;

  // Particles are unlit, untinted and sample only their own image.
  for (uint32_t texture : {parameters_.lightmap, parameters_.envmap, parameters_.dudv,
                           parameters_.envmask, parameters_.normalmap, parameters_.specular,
                           parameters_.selfillum})
    if (texture) device_->SetTexture(texture, nullptr);
  SetParameter(parameters_.globalAmbient, kOnes, 4);
  SetParameter(parameters_.color, kOnes, 4);
  SetParameter(parameters_.colorDiffuse, kZeros, 4);
  SetParameter(parameters_.colorSpecular, kZeros, 4);
  SetParameter(parameters_.colorAmbient, kOnes, 4);
  SetParameter(parameters_.specularPower, kZeros, 1);
  SetParameter(parameters_.specularLevel, kZeros, 1);
  for (uint32_t matrix : {parameters_.textureMatrixDif, parameters_.textureMatrixLight,
                          parameters_.textureMatrixSelf, parameters_.textureMatrixDudv})
    SetParameter(matrix, kIdentity44, 16);
  // The corners are already in world space: PrepareParticleKeys measures them against the eye
  // untransformed.
  SetParameter(parameters_.modelMatrix, kIdentity34, 12);
  SetParameter(parameters_.textureMatrixScreenspace, screenSpace_.m, 16);

  // This sorts the keys, so from here a key's place no longer matches its quad's place in
  // particles_; only its index leads back. Culled keys lie past the first drawn ones and get no
  // indices.
  const int drawn = PrepareParticleKeys();
  particleIndices_.resize(static_cast<size_t>(drawn) * 6);
  for (int k = 0; k < drawn; ++k) {
    // Index 5 gives vertices 20 to 23, as triangles 20, 21, 22 and 22, 23, 20.
    const uint32_t q = static_cast<uint32_t>(particleKeys_[k].index) * 4;
    uint32_t* out = &particleIndices_[static_cast<size_t>(k) * 6];
    out[0] = q, out[1] = q + 1, out[2] = q + 2;
    out[3] = q + 2, out[4] = q + 3, out[5] = q;
  }
  // A run ends where the next drawn key has another image or mode, or at the last one.
  int first = 0;
  // Only neighbours are merged, which keeps the back to front order. Images A, A, B, A in one mode
  // make three runs: keys 0 to 1, key 2 and key 3.
  for (int k = 0; k < drawn; ++k) {
    const bool last = k + 1 == drawn;
    if (!last && particleKeys_[k + 1].mode == particleKeys_[k].mode &&
        particleKeys_[k + 1].image == particleKeys_[k].image)
      continue;
    DrawParticleRun(first, k + 1 - first);
    first = k + 1;
  }
  // Comes after the last draw, since the streams point into particles_, which this empties.
  ReleaseParticles();
}

void CRender::DrawParticleRun(int first, int count) {
  // Any key of the run would serve, as they share image and mode.
  const uint32_t technique = SelectParticleTechnique(particleKeys_[first + count - 1]);
  if (!technique) return;
  const ParticleQuad* quads = particles_.data();
  for (uint32_t pass = device_->GetPass(technique); pass; pass = device_->NextPass(pass)) {
    // The position last, as the device wants it.
    VertexElement streams[3] = {
        ParticleStream(quads, 12, 4, VertexElement::kUnsignedByte, VertexElement::kColour),
        ParticleStream(quads, 16, 2, VertexElement::kFloat, VertexElement::kTexCoord),
        ParticleStream(quads, 0, 3, VertexElement::kFloat, VertexElement::kPosition)};
    device_->BeginPass(pass);
    // A run from key 2 starts at index 12. Indices count from the first quad of the frame, so each
    // run uses the same stream addresses.
    device_->DrawFromMemory(1, &particleIndices_[static_cast<size_t>(first) * 6], 32, 0,
                            count * 6, streams, 3, 0, 0);
    device_->EndPass(pass);
  }
}

// Binds the fog and the key's image, then returns the technique for its mode, or 0 when the run is
// not to be drawn.
uint32_t CRender::SelectParticleTechnique(const ParticleKey& key) {
  // Begin2DPass replaces the fog and clears this flag, so both are set again here.
  SetParameter(parameters_.fog, fog_, 4);
  sceneFogBound_ = true;
  int32_t flags[Effects::kDefineCount] = {};
  DeviceTexture* texture = nullptr;
  if (key.image) {
    Oz3::MutexLock lock(key.image->mutex);
    texture = key.image->texture;
  }
  if (parameters_.diffuse) device_->SetTexture(parameters_.diffuse, texture);

  const char* name = nullptr;
  switch (key.mode) {
    case 0:
      break;
    case 1:
      flags[Effects::kDiffuseMap] = 1;
      name = "particle_alpha";
      break;
    case 2:
    case 7:
      flags[Effects::kSelfIllumMap] = 1;
      name = "particle_add";
      break;
    case 3:
      name = "particle_mul";
      break;
    case 4:
      name = "particle_mul2x";
      break;
    case 5:
      name = "particle_comp";
      break;
    case 6:
      // Without both parameters the name stays null and the run is skipped.
      if (parameters_.dudv && parameters_.screenBackground) {
        GrabScreenBudgeted();
        flags[Effects::kDudv] = 1;
        name = "particle_dudv";
      }
      break;
    default:
      std::printf("Invalid blend for particle (%d)\n", key.mode);
      break;
  }
  if (!name) return 0;
  return device_->GetTechnique(device_->GetEffect(Effects::kDefines3D, flags, Effects::k3D), name);
}

void CRender::ReleaseParticles() {
  // Walks the culled keys too, and lowers the count once per key: three quads of one image take
  // three off. Keys and quads are cleared together because PrepareParticleKeys pairs them by
  // position.
  for (const ParticleKey& key : particleKeys_) {
    if (!key.image) continue;
    Oz3::MutexLock lock(key.image->mutex);
    --key.image->users;
  }
  particleKeys_.clear();
  particles_.clear();
}
