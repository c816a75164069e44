// The lower layer as the object layer sees it: plain functions on the render core and on
// the texture objects, the object acted on passed first. The facade, images, bitmaps and
// fonts reach CRender and CRender::Image only through these.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/matrix.h"
#include "engine/render/core/crender.h"
#include "engine/render/scene/model.h"

class Device;

namespace Oz3::Lower {

// ---- The render core -------------------------------------------------------------------
// Frame flags of RenderCoreFrame.
enum FrameFlags : unsigned {
  kClearColour = 1,
  kClearDepth = 2,
  kPresent = 4,
};

// Constructs the core with the option text, makes it current, then chooses and starts a
// device in the recorded display mode and hands it to the core. When no device starts the
// core is kept without one and failure says why.
CRender* CreateCore(const char* options, const char* shaderFolder, std::string& failure);
// The core forgets its device, which lives until the process ends.
void DestroyCore(CRender* core);
// The core created last; null before.
CRender* CurrentCore();
// Null while the core has no device.
Device* GetCoreDevice(CRender* core);
void SetCoreTarget(CRender* core, CRender::Image* image, float aspect, float pixelAspect);
void RenderCoreFrame(CRender* core, unsigned flags);
void SetCoreCamera(CRender* core, const float eye[3], const Matrix4& projection,
                   const float view[12]);
void AddCoreLine(CRender* core, const float p1[3], const float p2[3], const float c1[4],
                 const float c2[4]);
// The device's window width / height; 1 without a device.
float GetDeviceAspect(CRender* core);
// The window render target's size, and the device aspect over width / height.
void GetCoreViewportSize(CRender* core, int& width, int& height, float& aspect);

// ---- Texture objects -------------------------------------------------------------------
// An empty texture object; destroying it unloads it first.
CRender::Image* ConstructImage();
void DestroyImage(CRender::Image* image);
// A texture of a device format from pixels (rows top first) or empty.
bool CreateImageTexture(CRender::Image* image, int format, int width, int height,
                        const void* pixels);
// A render target with its colour and depth textures.
bool CreateImageTarget(CRender::Image* image, int width, int height);
// width and height (may be null) get the picture's own size.
bool LoadImageFile(CRender::Image* image, const char* path, uint32_t flags, int* width,
                   int* height);
bool ImageHasTexture(CRender::Image* image);
// The texture's size, 0 by 0 without one.
void GetImageTextureSize(CRender::Image* image, int& width, int& height);
// The texture's pixel at (x, y), rows from the top, as ARGB; the caller keeps x and y
// inside the texture.
uint32_t GetImagePixel(CRender::Image* image, int x, int y);
// Queued in the current core's frame. Rectangles and corners are in screen units, 0 to 1
// across and down; texture coordinates run down the picture with v.
void DrawImageRect(CRender::Image* image, float x, float y, float width, float height,
                   const float colour[4], int mode);
void DrawImageQuad(CRender::Image* image, const float corners[16], const float colour[4],
                   int mode);
void DrawImageParticle(CRender::Image* image, int mode, const float corners[12],
                       const float colour[4]);

// ---- Model cores -----------------------------------------------------------------------
// An empty model core; destroying it unloads and frees it now, or once the frame that
// draws it has ended.
CRender::Object* ConstructObject();
void DestroyObject(CRender::Object* object);
// Loads a scene file through the loader (may be null); true when the scene was read and
// its device objects made.
bool LoadObject(CRender::Object* object, const char* path,
                const CRender::Object::LoaderTriple* loader);
// True once loaded with no texture pending.
bool IsObjectReady(CRender::Object* object);
void GetObjectInfo(CRender::Object* object, float& fps, int& frameCount, int& nodeCount);
bool GetObjectNodeInfo(CRender::Object* object, int node, ModelNodeInfo& out);
// Null for a node outside the model.
const char* GetObjectNodeName(CRender::Object* object, int node);
// Triangles of a part and its material's position; the material's name, null when unknown.
int GetObjectPartTriangles(CRender::Object* object, int node, int part, int base,
                           uint32_t* indices, int* material);
const char* GetObjectMaterialName(CRender::Object* object, int material);
// The queries of CRender::Object.
void GetObjectNodeTransform(CRender::Object* object, int node, float time, Matrix34& out);
bool GetObjectCamera(CRender::Object* object, int node, float time, float out[16],
                     float* fovDegrees);
int GetObjectMeshVertices(CRender::Object* object, int node, float* out, bool inModelSpace);
void DrawObject(CRender::Object* object, const Matrix34& matrix, float time,
                const CRender::Object::BlendEntry* blends, int blendCount, const char* layerMask,
                const CRender::MaterialTextureOverride* overrides, int overrideCount,
                const float colour[4]);
bool UnloadObject(CRender::Object* object);

}  // namespace Oz3::Lower
