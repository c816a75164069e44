// The render core's handles of the device's effect parameters, looked up once when the
// device is attached; a name the device does not know keeps the handle 0, and setting it
// then does nothing.
#pragma once

#include <cstdint>

struct EffectParameters {
  using Handle = uint32_t;

  // Only on devices with the bounding capability (bit 64); nothing in this build has it.
  Handle boundingSphere = 0, boundingBox0 = 0, boundingBox1 = 0;
  // Material textures.
  Handle diffuse = 0, lightmap = 0, envmap = 0, envmask = 0, normalmap = 0, specular = 0,
         selfillum = 0, dudv = 0;
  // Texture animation of the material's maps.
  Handle textureMatrixDif = 0, textureMatrixLight = 0, textureMatrixSelf = 0, textureMatrixDudv = 0;
  Handle colorAmbient = 0, colorDiffuse = 0, colorSpecular = 0;
  Handle specularLevel = 0, specularPower = 0;
  Handle globalAmbient = 0;
  Handle fog = 0, fogColor = 0;
  Handle textureMatrixScreenspace = 0;
  Handle screenBackground = 0;  // the screen grab
  Handle eyePos = 0;
  Handle modelMatrix = 0;
  Handle bones = 0;
  Handle objectId = 0;  // looked up; nothing sets it
  Handle color = 0;

  // The "default2d" techniques, in the order of k2DTechniqueNames.
  static constexpr int k2DTechniqueCount = 7;
  Handle techniques2D[k2DTechniqueCount] = {};
};

inline constexpr const char* k2DTechniqueNames[EffectParameters::k2DTechniqueCount] = {
    "main2d_fill", "main2d",      "main2d_add",      "main2d_add_alpha",
    "main2d_mul",  "main2d_mul2", "main2d_composite"};
