// Device_GL's slots for textures, buffers and indexed drawing, which are not built yet.
// Until they are, each fails safely: nothing is made, nothing is drawn.
#include "engine/render/gl/device_gl.h"

DeviceTexture* Device_GL::CreateTexture(int, int, int, const void*, uint32_t, DeviceTexture*) {
  return nullptr;
}

DeviceTexture* Device_GL::LoadTexture(void*, uint32_t, uint32_t, int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  return nullptr;
}

void Device_GL::DestroyTexture(DeviceTexture*) {}

bool Device_GL::ReadTexture(DeviceTexture*, void*) { return false; }

DataBuffer* Device_GL::CreateVertexBuffer(uint32_t, bool) { return nullptr; }
DataBuffer* Device_GL::CreateIndexBuffer(uint32_t, bool) { return nullptr; }
void* Device_GL::LockVertexBuffer(DataBuffer*, int) { return nullptr; }
void Device_GL::UnlockVertexBuffer(DataBuffer*) {}
void Device_GL::DestroyVertexBuffer(DataBuffer*) {}
void* Device_GL::LockIndexBuffer(DataBuffer*, int) { return nullptr; }
void Device_GL::UnlockIndexBuffer(DataBuffer*) {}
void Device_GL::DestroyIndexBuffer(DataBuffer*) {}

void Device_GL::DrawFromMemory(int, const void*, int, int, int, VertexElement*, int, int, int) {}
void Device_GL::DrawBuffers(int, DataBuffer*, int, int, int, VertexElement*, int, int, int) {}
void Device_GL::DrawIndexed(int, const void*, int, int, int, VertexElement*, int, int, int) {}
