// The render core's side of the device's effects: looking up parameters and the 2D
// techniques when the device is attached, the start of the scene pass, the choice of the
// 3D effect by defines, and the material binding block.
#include <algorithm>
#include <cstdio>

#include "engine/render/core/crender.h"
#include "engine/render/core/core_device.h"
#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/device.h"
#include "engine/render/scene/model.h"
#include "engine/render/core/render_records.h"

namespace {

// Pairs an effect parameter's name with the member that keeps its handle, so one loop in
// AttachDevice fills them all. A new parameter needs only its field and a row in the table below.
struct NamedParameter {
  const char* name;
  EffectParameters::Handle EffectParameters::*handle;
};
constexpr NamedParameter kParameters[] = {
    {"diffuse", &EffectParameters::diffuse},
    {"lightmap", &EffectParameters::lightmap},
    {"envmap", &EffectParameters::envmap},
    {"envmask", &EffectParameters::envmask},
    {"normalmap", &EffectParameters::normalmap},
    {"specular", &EffectParameters::specular},
    {"selfillum", &EffectParameters::selfillum},
    {"dudv", &EffectParameters::dudv},
    {"texture_matrix_dif", &EffectParameters::textureMatrixDif},
    {"texture_matrix_light", &EffectParameters::textureMatrixLight},
    {"texture_matrix_self", &EffectParameters::textureMatrixSelf},
    {"texture_matrix_dudv", &EffectParameters::textureMatrixDudv},
    {"color_ambient", &EffectParameters::colorAmbient},
    {"color_diffuse", &EffectParameters::colorDiffuse},
    {"color_specular", &EffectParameters::colorSpecular},
    {"specular_level", &EffectParameters::specularLevel},
    {"specular_power", &EffectParameters::specularPower},
    {"global_ambient", &EffectParameters::globalAmbient},
    {"fog", &EffectParameters::fog},
    {"fog_color", &EffectParameters::fogColor},
    {"texture_matrix_screenspace", &EffectParameters::textureMatrixScreenspace},
    {"screen_background", &EffectParameters::screenBackground},
    {"WSeyepos", &EffectParameters::eyePos},
    {"model_matrix", &EffectParameters::modelMatrix},
    {"bones", &EffectParameters::bones},
    {"object_id", &EffectParameters::objectId},
    {"color", &EffectParameters::color},
};

// The same pairing for parameters that exist once per light slot. The format takes the slot's
// index: for slot 2, "shadowmap[%d]" is looked up as "shadowmap[2]".
struct NamedSlotParameter {
  const char* format;
  LightSlot::Handle LightSlot::*handle;
};
constexpr NamedSlotParameter kSlotParameters[] = {
    {"shadowmap[%d]", &LightSlot::shadowMapParameter},
    {"projector[%d]", &LightSlot::projectorParameter},
    {"WSlightpos[%d]", &LightSlot::positionParameter},
    {"light_ambient[%d]", &LightSlot::ambientParameter},
    {"light_diffuse[%d]", &LightSlot::diffuseParameter},
    {"light_specular[%d]", &LightSlot::specularParameter},
    {"light_projective[%d]", &LightSlot::projectiveParameter},
    {"decay_equation[%d]", &LightSlot::decayParameter},
};

// The capability bit that must be set before AttachDevice looks up the three bounding parameters;
// without it they keep their default handles.
constexpr uint32_t kCapsBounding = 64;

// The material slots whose maps choose the 3D effect's first eight defines, in order.
constexpr int kDefineSlots[8] = {kSlotDiffuse,   kSlotLightmap, kSlotEnvMask, kSlotSpecular,
                                 kSlotSelfIllum, kSlotDudv,     kSlotNormal,  kSlotEnv};

// A material slot's texture map, or null when the slot names none the model has.
const ModelTextureMap* MapOf(const CRender::Object& model, int32_t position) {
  // Both a negative position and one past the end give null. The pointer leads into the model's
  // own vector, so it holds only while that vector is left unchanged.
  if (position < 0 || static_cast<size_t>(position) >= model.textureMaps.size()) return nullptr;
  return &model.textureMaps[position];
}

// Null has two causes here: no such map, or a map that has no texture. BindMaterial treats them
// alike and binds null.
DeviceTexture* TextureOf(const CRender::Object& model, int32_t position) {
  const ModelTextureMap* map = MapOf(model, position);
  return map ? map->texture : nullptr;
}

// A track with more than one value counts as moving; an empty or single-valued one is taken as
// constant. Null counts as not animated.
bool IsAnimated(const ModelTextureMap* map) {
  return map && (map->uoff.size() > 1 || map->voff.size() > 1 || map->uscl.size() > 1 ||
                 map->vscl.size() > 1);
}

// Whether the texture matrices the material binds change with time.
bool HasAnimatedMaps(const CRender::Object& model, const ModelMaterial& material) {
  // These are the four slots whose matrices BindMaterial binds. A further matrix bound there must
  // be listed here too, or items of one material at different times would share the first one's
  // matrix.
  for (int slot : {kSlotDiffuse, kSlotLightmap, kSlotSelfIllum, kSlotDudv})
    if (material.slots[slot] != 0 && IsAnimated(MapOf(model, material.slots[slot]))) return true;
  return false;
}

}  // namespace

// Handles belong to one device, so the old ones are dropped before the null check and looked up
// again by name. Drawing code then works with the stored handles and never with parameter names.
void CRender::AttachDevice(Device* device) {
  device_ = device;
  parameters_ = EffectParameters{};
  if (!device) return;
  // Goes with resetting the slots below: SelectEffect3D compares this key instead of the slots, so
  // the two must change together.
  slotKey_ = 0;
  for (int k = 0; k < kLightSlots; ++k) {
    LightSlot& slot = lightSlots_[k];
    slot = LightSlot{};
    for (const NamedSlotParameter& p : kSlotParameters) {
      char name[32];
      std::snprintf(name, sizeof name, p.format, k);
      slot.*p.handle = device->GetParameterByName(name);
    }
  }
  device->SetRenderTarget(nullptr);
  if (device->GetCaps() & kCapsBounding) {
    parameters_.boundingSphere = device->GetParameterByName("bounding_sphere_os");
    parameters_.boundingBox0 = device->GetParameterByName("bounding_box_os0");
    parameters_.boundingBox1 = device->GetParameterByName("bounding_box_os1");
  }
  for (const NamedParameter& p : kParameters)
    parameters_.*p.handle = device->GetParameterByName(p.name);
  grabTexture_ = nullptr;
  grabRectangle_[0] = grabRectangle_[1] = 0;
  // The 2D effect is asked for without defines. Its techniques are stored in the order of
  // k2DTechniqueNames, so an index into one array serves for the other.
  const uint32_t effect2D = device->GetEffect(nullptr, nullptr, Effects::k2D);
  for (int i = 0; i < EffectParameters::k2DTechniqueCount; ++i)
    parameters_.techniques2D[i] = device->GetTechnique(effect2D, k2DTechniqueNames[i]);
}

// Binds what stays the same for the whole scene, then forgets every draw cache. Other passes bind
// their own matrices and fog, so nothing remembered from before this point can be trusted to be
// bound still. Needs an attached device.
void CRender::BeginScenePass() {
  device_->SetProjection(projection_, view_.m);
  SetParameter(parameters_.eyePos, eye_, 3);
  SetParameter(parameters_.fog, fog_, 4);
  SetParameter(parameters_.fogColor, fogColour_, 3);
  sceneFogBound_ = true;
  lastMaterial_ = nullptr;
  // -2 matches no choice an item can have: real lights count from 0, unused places hold -1 and
  // unlit materials -1234. The first item therefore binds its lights.
  for (int& light : boundLights_) light = -2;
  boundAmbient_ = kNoAmbientBound;
  techniqueMemo_ = {};
  // Null matches no material, so the first item makes its flags anew, even if a material now sits
  // at an address used in an earlier frame.
  effectFlags_.material = nullptr;
}

// Turns the material's maps, the three options and the current light slots into define flags and
// asks the device for the effect. The light slots must already be set for the item, since their
// state is read here.
uint32_t CRender::SelectEffect3D(const ModelMaterial& material, bool skinned, bool vertexColours,
                                 bool twoSided) {
  // Runs of one material's items ask for the same defines: the flags are made again only
  // when what they are made of changed.
  const uint32_t key =
      (skinned ? 1u : 0u) | (vertexColours ? 2u : 0u) | (twoSided ? 4u : 0u) | slotKey_;
  // The three options take bits 0 to 2 of the key: skinned and two-sided with a slot key of 0
  // gives 1 | 4 = 5. This relies on the slot key leaving those bits clear.
  EffectFlags& f = effectFlags_;
  static_assert(Effects::kDefineCount <= sizeof f.flags / sizeof f.flags[0]);
  if (f.material != &material || f.key != key) {
    int32_t* flags = f.flags;
    std::fill(flags, flags + Effects::kDefineCount, 0);
    // Slot value 0 means no map for the defines, even where BindMaterial still binds map 0's
    // texture. Flag 3, for example, follows the specular slot.
    for (int i = 0; i < 8; ++i) flags[i] = material.slots[kDefineSlots[i]] != 0;
    flags[Effects::kSkinning] = skinned;
    for (int k = 0; k < kLightSlots; ++k) {
      const LightSlot& slot = lightSlots_[k];
      flags[Effects::LightDefine(k)] = slot.enabled != 0;
      // Shadow and projector count only on an enabled slot, so what a disabled slot still holds
      // cannot select another effect.
      flags[Effects::LightShadowDefine(k)] = slot.enabled && slot.shadow;
      flags[Effects::LightProjectorDefine(k)] = slot.enabled && slot.projector;
    }
    flags[Effects::kVertexColour] = vertexColours;
    flags[Effects::kTwoSided] = twoSided;
    f.material = &material;
    f.key = key;
  }
  return device_->GetEffect(Effects::kDefines3D, f.flags, Effects::k3D);
}

// Binds colours, texture matrices and textures, or returns early when the last bind still fits. An
// item with overrides never takes the early return, as its textures differ from the material's
// own.
void CRender::BindMaterial(const RenderItem& item, const ModelMaterial& material) {
  const Object& model = *item.model;
  // Instances of one material drawn at different times animate their maps apart.
  const bool sameTime = item.time == lastMaterialTime_ || !HasAnimatedMaps(model, material);
  // With static maps, an item at time 2 reuses what was bound at time 1; with an animated one it
  // binds again. The early return leaves lastMaterialTime_ alone, so it stays the time of the
  // matrices actually bound.
  if (&material == lastMaterial_ && item.overrideCount == 0 && sameTime) return;

  // Opacity travels as the alpha of the diffuse colour; specular and ambient carry a fixed alpha
  // of 1.
  const float diffuse[4] = {material.diffuse[0], material.diffuse[1], material.diffuse[2],
                            material.opacity};
  const float specular[4] = {material.specular[0], material.specular[1], material.specular[2], 1};
  const float ambient[4] = {material.ambient[0], material.ambient[1], material.ambient[2], 1};
  SetParameter(parameters_.colorDiffuse, diffuse, 4);
  SetParameter(parameters_.colorSpecular, specular, 4);
  SetParameter(parameters_.colorAmbient, ambient, 4);
  SetParameter(parameters_.specularPower, &material.specularPower, 1);
  SetParameter(parameters_.specularLevel, &material.specularLevel, 1);

  const struct {
    int slot;
    uint32_t parameter;
  } kMatrices[] = {{kSlotDiffuse, parameters_.textureMatrixDif},
                   {kSlotLightmap, parameters_.textureMatrixLight},
                   {kSlotSelfIllum, parameters_.textureMatrixSelf}};
  float matrix[16];
  for (const auto& m : kMatrices) {
    const ModelTextureMap* map =
        material.slots[m.slot] ? MapOf(model, material.slots[m.slot]) : nullptr;
    // Without a map the parameter keeps whatever matrix was bound before.
    if (!map) continue;
    map->GetMatrix(item.time, matrix);
    SetParameter(m.parameter, matrix, 16);
  }
  // The grab comes before the item is drawn, so it shows the scene behind it and not the item
  // itself. Later items that return early above share this grab without using up the frame's
  // budget.
  if (material.slots[kSlotDudv] && parameters_.dudv) {
    GrabScreenBudgeted();
    if (const ModelTextureMap* map = MapOf(model, material.slots[kSlotDudv])) {
      map->GetMatrix(item.time, matrix);
      SetParameter(parameters_.textureMatrixDudv, matrix, 16);
    }
  }

  // Diffuse, specular, self-illumination and distortion take map 0 too; the others are
  // none without a map.
  const auto& slots = material.slots;
  // Reads slot value 0 as no texture, while the direct TextureOf calls below read it as map 0,
  // which is null only if the model has no maps or that map has no texture.
  auto optional = [&](int slot) { return slots[slot] ? TextureOf(model, slots[slot]) : nullptr; };
  DeviceTexture* diffuseTexture = TextureOf(model, slots[kSlotDiffuse]);
  DeviceTexture* specularTexture = TextureOf(model, slots[kSlotSpecular]);
  DeviceTexture* selfillumTexture = TextureOf(model, slots[kSlotSelfIllum]);
  DeviceTexture* dudvTexture = TextureOf(model, slots[kSlotDudv]);
  DeviceTexture* lightmapTexture = optional(kSlotLightmap);
  DeviceTexture* envmapTexture = optional(kSlotEnv);
  DeviceTexture* envmaskTexture = optional(kSlotEnvMask);
  DeviceTexture* normalmapTexture = optional(kSlotNormal);
  // Overrides replace textures only: defines and matrices still follow the material's slots. When
  // two carry the same code the later wins, and an unlisted code is ignored.
  for (int i = 0; i < item.overrideCount; ++i) {
    const TextureOverride& o = item.overrides[i];
    switch (o.code) {
      case 256:
        diffuseTexture = o.texture;
        break;
      case 512:
        lightmapTexture = o.texture;
        break;
      case 771:
        envmaskTexture = o.texture;
        break;
      case 1024:
        specularTexture = o.texture;
        break;
      case 1280:
        selfillumTexture = o.texture;
        break;
      case 2049:
        normalmapTexture = o.texture;
        break;
      case 2304:
        envmapTexture = o.texture;
        break;
      default:
        break;
    }
  }
  const struct {
    uint32_t parameter;
    DeviceTexture* texture;
  } kTextures[] = {
      {parameters_.diffuse, diffuseTexture},   {parameters_.lightmap, lightmapTexture},
      {parameters_.envmap, envmapTexture},     {parameters_.dudv, dudvTexture},
      {parameters_.envmask, envmaskTexture},   {parameters_.normalmap, normalmapTexture},
      {parameters_.specular, specularTexture}, {parameters_.selfillum, selfillumTexture}};
  // Null textures are bound as well, so that a map of the previous material does not linger.
  // Parameters with a handle of 0 are skipped.
  for (const auto& t : kTextures)
    if (t.parameter) device_->SetTexture(t.parameter, t.texture);

  // After overrides the next item binds again, without them.
  lastMaterial_ = item.overrideCount ? nullptr : &material;
  lastMaterialTime_ = item.time;
}
