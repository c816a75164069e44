// A rendering device without a graphics API: it records the calls that matter to a test
// and answers the others with nothing. Index locks hand out a byte block the test fills.
#pragma once

#include <string>
#include <vector>

#include "engine/render/gl/device.h"

namespace oztest {

// The overrides keep no device state. SetMode, Clear, Present and the index lock pair leave their
// traces in the public members, which a test reads directly and nothing here resets. Calls that
// create or look up a resource give null or 0, so the code under test gets no textures, buffers or
// effects from it.
class RecordingDevice : public Device {
 public:
  struct ModeCall {
    int mode, width, height;
  };
  std::vector<ModeCall> modes;
  // Holds just Clear and Present, in call order across both. Mode changes go to modes, and index
  // locks are only counted.
  std::vector<std::string> calls;
  // The lock returns a pointer into this vector, so resizing it while a caller still holds that
  // pointer would leave the pointer dangling.
  std::vector<uint8_t> indexBytes;  // what LockIndexBuffer hands out
  int indexLocks = 0, indexUnlocks = 0;

  // The sizes come by reference but are left unchanged, so the recorded entry equals what the
  // caller asked for and still holds.
  bool SetMode(int mode, int& width, int& height, const std::wstring&) override {
    modes.push_back({mode, width, height});
    return true;
  }
  bool IsModeAvailable(int, int, int) override { return true; }
  bool Init(int) override { return true; }
  void Clear(float, float, float, bool, bool) override { calls.push_back("Clear"); }
  void Present() override { calls.push_back("Present"); }
  void SetViewport(int, int, int, int) override {}
  float GetAspect() override { return 1.0f; }
  void SetProjection(const Oz3::Matrix4&, const float*) override {}
  void SetRenderTarget(RenderTarget*) override {}
  void GetRenderTargetSize(RenderTarget*, int& w, int& h) override { w = h = 0; }
  int ReservedA(int, int, int, int, int, int, int) override { return 0; }
  DeviceTexture* CreateTexture(int, int, int, const void*, uint32_t, DeviceTexture*) override {
    return nullptr;
  }
  int ReservedB(int, int, int, int, int) override { return 0; }
  DeviceTexture* LoadTexture(void*, uint32_t, uint32_t, int*, int*) override { return nullptr; }
  void GetTextureInfo(DeviceTexture*, int*, int*, int*) override {}
  void DestroyTexture(DeviceTexture*) override {}
  bool ReadTexture(DeviceTexture*, void*) override { return false; }
  DataBuffer* CreateVertexBuffer(uint32_t, bool) override { return nullptr; }
  DataBuffer* CreateIndexBuffer(uint32_t, bool) override { return nullptr; }
  void* LockVertexBuffer(DataBuffer*, int) override { return nullptr; }
  void UnlockVertexBuffer(DataBuffer*) override {}
  void DestroyVertexBuffer(DataBuffer*) override {}
  // Both arguments are ignored, so every buffer, null included, shares the same bytes from their
  // start. The lock is counted even when it yields null. Emptiness is tested explicitly because
  // data() of an empty vector need not be null.
  void* LockIndexBuffer(DataBuffer*, int) override {
    ++indexLocks;
    return indexBytes.empty() ? nullptr : indexBytes.data();
  }
  // What the caller wrote stays in indexBytes after the unlock, for the test to read.
  void UnlockIndexBuffer(DataBuffer*) override { ++indexUnlocks; }
  void DestroyIndexBuffer(DataBuffer*) override {}
  void DrawFromMemory(int, const void*, int, int, int, VertexElement*, int, int, int) override {}
  void DrawBuffers(int, DataBuffer*, int, int, int, VertexElement*, int, int, int) override {}
  void DrawLines(const float*, int) override {}
  Handle GetEffect(const char* const*, const int32_t*, const char*) override { return 0; }
  Handle GetTechnique(Handle, const char*) override { return 0; }
  void ReservedD(int) override {}
  Handle GetPass(Handle) override { return 0; }
  Handle NextPass(Handle) override { return 0; }
  void BeginPass(Handle) override {}
  void EndPass(Handle) override {}
  Handle GetParameterByName(const char*) override { return 0; }
  void SetParameter(Handle, const float*, int) override {}
  void ReservedE(const char*, const float*, int, int) override {}
  void SetTexture(Handle, DeviceTexture*) override {}
  void GetDescription(std::string& text) override { text = "recording"; }
  uint32_t GetCaps() override { return 0; }
};

}  // namespace oztest
