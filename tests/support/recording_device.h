// A rendering device without a graphics API, for tests of the render core and the layers
// above it. Textures, render targets and buffers live in memory; effects, techniques,
// passes, parameters, textures and draws are answered from small tables and logged, both
// as lines in `calls` and as records a test can inspect.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/gl/effect_names.h"
#include "engine/render/gl/data_buffer.h"
#include "engine/render/gl/device.h"
#include "engine/render/gl/texture_formats.h"

namespace oztest {

class RecordingDevice : public Device {
 public:
  struct ModeCall {
    int mode, width, height;
  };
  // A vertex or index buffer in memory.
  struct MemoryBuffer final : DataBuffer {
    MemoryBuffer(uint32_t size, bool isIndex) : DataBuffer(size), bytes(size), index(isIndex) {}
    void* Map(bool, bool) override { return bytes.data(); }
    uintptr_t Bind() override { return reinterpret_cast<uintptr_t>(bytes.data()); }
    void Upload(const void* data) override { std::memcpy(bytes.data(), data, bytes.size()); }

    std::vector<uint8_t> bytes;
    bool index = false;
  };
  struct DrawCall {
    Handle pass;
    int primitive;
    DataBuffer* indices;
    int indexBits, firstIndex, indexCount;
    int streamCount;
    int minIndex, maxIndex;
    std::vector<float> modelMatrix;  // the values bound when it was drawn
    std::vector<float> colour;
    // Draws from memory only: the indices, and each stream's components of every vertex
    // they reach as floats, by semantic.
    std::vector<uint32_t> indexList;
    std::map<uint32_t, std::vector<float>> vertices;
    std::map<std::string, DeviceTexture*> textures;  // bound when it was drawn
  };
  struct EffectCall {
    std::string name;
    std::set<std::string> defined;  // the define names with a non-zero flag
  };
  struct ParameterCall {
    std::string name;
    std::vector<float> values;
  };
  struct TextureCall {
    std::string name;
    DeviceTexture* texture;
  };

  // ---- What the device answers --------------------------------------------------------
  uint32_t caps = 0;
  float aspect = 1.0f;
  int windowWidth = 640, windowHeight = 480;
  std::set<std::string> unknownParameters;  // these get the handle 0
  std::set<std::string> missingTechniques;  // these get the technique 0
  std::map<std::string, int> passCounts;    // passes per technique name; 1 when not listed
  bool effectsAvailable = true;             // false: every effect is 0, as on the fixed device
  bool failRenderTargets = false;           // CreateRenderTarget gives null
  // LoadTexture of a non-empty block gives a texture of this size; 0: it gives null.
  int loadedSize = 1;
  // Buffers made before every further creation fails; -1: none fails.
  int buffersBeforeFailure = -1;
  // False: nothing is recorded but the counts below, so that benchmarks time the caller.
  bool logging = true;
  // Runs at the start of every LoadTexture, on the loading thread: a real device's upload
  // waits there for the frame thread.
  std::function<void()> beforeLoad;

  // ---- What it recorded ---------------------------------------------------------------
  std::vector<ModeCall> modes;
  // The texture cache's threads call the device too (a real device takes their calls on
  // its own thread): the log takes one line at a time.
  struct CallLog : std::vector<std::string> {
    void push_back(std::string line) {
      const std::lock_guard<std::mutex> hold(mutex);
      std::vector<std::string>::push_back(std::move(line));
    }
    std::mutex mutex;
  };
  CallLog calls;
  std::vector<DrawCall> draws;
  std::vector<EffectCall> effects;
  std::vector<ParameterCall> parameterCalls;
  std::vector<TextureCall> textureCalls;
  std::map<std::string, std::vector<float>> values;     // last value of each parameter
  std::map<std::string, DeviceTexture*> boundTextures;  // last texture of each parameter
  std::vector<std::vector<float>> lineBatches;          // 14 floats per line
  std::vector<uint8_t> indexBytes;  // what locking the null index buffer hands out
  int indexLocks = 0, indexUnlocks = 0;
  int presents = 0, clears = 0, drawCount = 0, textureReads = 0;
  RenderTarget* currentTarget = nullptr;
  Oz3::Matrix4 projection;                 // as last set
  std::vector<std::string> loadingNames;   // the loading texture name during each load
  std::vector<DeviceTexture*> grabCopies;  // the texture of each screen copy
  struct ClearCall {
    bool colour, depth;
    RenderTarget* target;  // the target it cleared, null for the window
  };
  std::vector<ClearCall> clearCalls;
  std::vector<std::vector<uint8_t>> loadedTextureFiles;  // what LoadTexture was given
  int buffersMade = 0;
  int unknownDestroys = 0;  // buffers or textures destroyed that were not live

  // Buffers and textures made and not yet destroyed.
  int LiveBuffers() const { return static_cast<int>(buffers_.size()); }
  int LiveTextures() const {
    int n = 0;
    for (const auto& t : textures_) n += t->glName != 0;
    return n;
  }

  // Forgets the records, keeps the textures, buffers and answers.
  void ClearLog() {
    calls.clear();
    clearCalls.clear();
    draws.clear();
    effects.clear();
    parameterCalls.clear();
    textureCalls.clear();
    lineBatches.clear();
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& c : calls) n += c == line;
    return n;
  }
  int ParameterSets(const std::string& name) const {
    int n = 0;
    for (const ParameterCall& c : parameterCalls) n += c.name == name;
    return n;
  }
  std::vector<float> Value(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? std::vector<float>{} : it->second;
  }
  DeviceTexture* BoundTexture(const std::string& name) const {
    auto it = boundTextures.find(name);
    return it == boundTextures.end() ? nullptr : it->second;
  }
  const std::string& ParameterName(Handle h) const { return parameterNames_.at(h - 1); }

  DeviceTexture* MakeTexture(int width, int height) {
    return CreateTexture(kTextureRgba, width, height, nullptr, 0, nullptr);
  }
  RenderTarget* MakeRenderTarget(int width, int height) {
    return CreateRenderTarget(width, height, nullptr, nullptr);
  }
  MemoryBuffer* BufferOf(DataBuffer* buffer) { return static_cast<MemoryBuffer*>(buffer); }

  // ---- Window and frame ---------------------------------------------------------------
  bool SetMode(int mode, int& width, int& height, const std::wstring&) override {
    modes.push_back({mode, width, height});
    return true;
  }
  bool IsModeAvailable(int, int, int) override { return true; }
  bool Init(int) override { return true; }
  void Clear(float, float, float, bool colour, bool depth) override {
    ++clears;
    if (logging) clearCalls.push_back({colour, depth, currentTarget});
    if (logging) calls.push_back("Clear");
  }
  void Present() override {
    ++presents;
    if (logging) calls.push_back("Present");
  }
  void SetViewport(int, int, int, int) override {}
  float GetAspect() override { return aspect; }
  void SetProjection(const Oz3::Matrix4& p, const float*) override {
    projection = p;
    if (logging) calls.push_back("SetProjection");
  }

  // ---- Render targets -----------------------------------------------------------------
  void SetRenderTarget(RenderTarget* target) override {
    currentTarget = target;
    if (logging) calls.push_back(target ? "SetRenderTarget image" : "SetRenderTarget window");
  }
  void GetRenderTargetSize(RenderTarget* target, int& w, int& h) override {
    w = target ? target->viewportWidth : windowWidth;
    h = target ? target->viewportHeight : windowHeight;
  }
  RenderTarget* CreateRenderTarget(int width, int height, DeviceTexture* const colour[4],
                                   DeviceTexture* depth) override {
    if (failRenderTargets) return nullptr;
    auto target = std::make_unique<RenderTarget>();
    if (colour) std::copy(colour, colour + 4, target->colour);
    target->depth = depth;
    target->viewportWidth = width;
    target->viewportHeight = height;
    targets_.push_back(std::move(target));
    return targets_.back().get();
  }
  void DestroyRenderTarget(RenderTarget* target) override {
    const std::lock_guard<std::recursive_mutex> hold(textureMutex_);
    if (!target) return;
    for (DeviceTexture* t : target->colour) DestroyTexture(t);
    DestroyTexture(target->depth);
    calls.push_back("DestroyRenderTarget");
  }
  int ReservedA(int, int, int, int, int, int, int) override { return 0; }

  // ---- Textures -----------------------------------------------------------------------
  DeviceTexture* CreateTexture(int, int width, int height, const void* pixels, uint32_t flags,
                               DeviceTexture* reuse) override {
    const std::lock_guard<std::recursive_mutex> hold(textureMutex_);
    DeviceTexture* texture = reuse;
    if (!texture) {
      textures_.push_back(std::make_unique<DeviceTexture>());
      texture = textures_.back().get();
      texture->glName = ++lastName_;
    }
    texture->width = width;
    texture->height = height;
    texture->flags = flags;
    std::vector<uint8_t>& stored = pixels_[texture];
    stored.assign(static_cast<size_t>(width) * height * 4, 0);
    if (pixels) std::memcpy(stored.data(), pixels, stored.size());
    calls.push_back("CreateTexture");
    return texture;
  }
  int ReservedB(int, int, int, int, int) override { return 0; }
  DeviceTexture* LoadTexture(void* data, uint32_t size, uint32_t flags, int* width,
                             int* height) override {
    if (beforeLoad) beforeLoad();
    const std::lock_guard<std::recursive_mutex> hold(textureMutex_);
    loadingNames.push_back(Oz3::GetLoadingTextureName());
    const auto* bytes = static_cast<const uint8_t*>(data);
    loadedTextureFiles.emplace_back(bytes, bytes + size);
    if (!data || size == 0 || loadedSize == 0) return nullptr;
    if (width) *width = loadedSize;
    if (height) *height = loadedSize;
    return CreateTexture(kTextureRgba, loadedSize, loadedSize, nullptr, flags, nullptr);
  }
  void GetTextureInfo(DeviceTexture* texture, int* width, int* height, int* kind) override {
    if (width) *width = texture ? texture->width : 0;
    if (height) *height = texture ? texture->height : 0;
    if (kind) *kind = texture ? texture->kind : 0;
  }
  void DestroyTexture(DeviceTexture* texture) override {
    const std::lock_guard<std::recursive_mutex> hold(textureMutex_);
    if (!texture) return;
    if (texture->glName == 0) ++unknownDestroys;
    texture->glName = 0;
    calls.push_back("DestroyTexture");
  }
  bool ReadTexture(DeviceTexture* texture, void* out) override {
    ++textureReads;
    auto it = pixels_.find(texture);
    if (!texture || it == pixels_.end()) return false;
    std::memcpy(out, it->second.data(), it->second.size());
    return true;
  }
  void CopyScreenToTexture(DeviceTexture* texture, int, int, int, int, int, float*) override {
    grabCopies.push_back(texture);
    calls.push_back("CopyScreenToTexture");
  }

  // ---- Buffers and drawing ------------------------------------------------------------
  DataBuffer* CreateVertexBuffer(uint32_t size, bool) override { return MakeBuffer(size, false); }
  DataBuffer* CreateIndexBuffer(uint32_t size, bool) override { return MakeBuffer(size, true); }
  void* LockVertexBuffer(DataBuffer* buffer, int) override {
    return buffer ? BufferOf(buffer)->bytes.data() : nullptr;
  }
  void UnlockVertexBuffer(DataBuffer*) override {}
  void DestroyVertexBuffer(DataBuffer* buffer) override {
    calls.push_back("DestroyVertexBuffer");
    FreeBuffer(buffer);
  }
  void* LockIndexBuffer(DataBuffer* buffer, int) override {
    ++indexLocks;
    if (buffer) return BufferOf(buffer)->bytes.data();
    return indexBytes.empty() ? nullptr : indexBytes.data();
  }
  void UnlockIndexBuffer(DataBuffer*) override { ++indexUnlocks; }
  void DestroyIndexBuffer(DataBuffer* buffer) override {
    calls.push_back("DestroyIndexBuffer");
    FreeBuffer(buffer);
  }
  void DrawFromMemory(int, const void* indices, int indexBits, int, int indexCount,
                      VertexElement* streams, int streamCount, int, int) override {
    ++drawCount;
    if (!logging) return;
    calls.push_back("DrawFromMemory");
    DrawCall draw{currentPass_, 1, nullptr, indexBits, 0, indexCount, streamCount, 0, 0,
                  Value("model_matrix"), Value("color"), {}, {}, {}};
    uint32_t vertexCount = 0;
    for (int i = 0; i < indexCount; ++i) {
      const uint32_t index = indexBits == 16 ? static_cast<const uint16_t*>(indices)[i]
                                             : static_cast<const uint32_t*>(indices)[i];
      draw.indexList.push_back(index);
      vertexCount = std::max(vertexCount, index + 1);
    }
    for (int s = 0; s < streamCount; ++s) {
      const VertexElement& e = streams[s];
      std::vector<float>& out = draw.vertices[e.semantic];
      for (uint32_t v = 0; v < vertexCount; ++v) {
        const auto* at = reinterpret_cast<const uint8_t*>(e.offset) + size_t(v) * e.stride;
        for (uint32_t c = 0; c < e.count; ++c) {
          float f;
          if (e.type == VertexElement::kUnsignedByte)
            f = at[c];
          else
            std::memcpy(&f, at + 4 * c, sizeof f);
          out.push_back(f);
        }
      }
    }
    draw.textures = boundTextures;
    draws.push_back(std::move(draw));
  }
  void DrawBuffers(int primitive, DataBuffer* indices, int indexBits, int first, int indexCount,
                   VertexElement*, int streamCount, int minIndex, int maxIndex) override {
    ++drawCount;
    if (logging)
      LogDrawBuffers(primitive, indices, indexBits, first, indexCount, streamCount, minIndex,
                     maxIndex);
  }
  void DrawLines(const float* vertices, int lineCount) override {
    if (!logging) return;
    calls.push_back("DrawLines");
    lineBatches.emplace_back(vertices, vertices + 14 * lineCount);
  }

  // ---- Effects ------------------------------------------------------------------------
  // "default2d" is effect 1; "default3d" gets one effect per distinct define set, from 2.
  Handle GetEffect(const char* const* defines, const int32_t* flags, const char* name) override {
    if (!logging) return effectsAvailable ? 2 : 0;
    EffectCall call{name ? name : "", {}};
    if (defines && flags)
      for (int i = 0; defines[i]; ++i)
        if (flags[i]) call.defined.insert(defines[i]);
    std::string line = "GetEffect " + call.name;
    for (const std::string& d : call.defined) line += " " + d;
    calls.push_back(line);
    effects.push_back(call);
    if (!effectsAvailable) return 0;
    if (call.name == Effects::k2D) return 1;
    if (call.name != Effects::k3D) return 0;
    auto [it, added] = effectIds_.emplace(line, static_cast<Handle>(effectIds_.size() + 2));
    return it->second;
  }
  // A technique is its name's id (Effects::TechniqueIdOf) plus 1000 x its name's position
  // among the names asked for, so that passes can be told apart by name.
  Handle GetTechnique(Handle, const char* name) override {
    if (logging) calls.push_back(std::string("GetTechnique ") + name);
    if (missingTechniques.count(name)) return 0;
    for (size_t i = 0; i < techniqueNames_.size(); ++i)
      if (techniqueNames_[i] == name) return TechniqueHandle(i);
    techniqueNames_.push_back(name);
    return TechniqueHandle(techniqueNames_.size() - 1);
  }
  void ReservedD(int) override {}
  // Pass handles: technique x 16 + pass number from 1.
  Handle GetPass(Handle technique) override {
    return PassCount(technique) > 0 ? technique * 16 + 1 : 0;
  }
  Handle NextPass(Handle pass) override {
    const Handle technique = pass / 16;
    return static_cast<int>(pass % 16) < PassCount(technique) ? pass + 1 : 0;
  }
  void BeginPass(Handle pass) override {
    currentPass_ = pass;
    if (logging) LogBeginPass(pass);
  }
  void EndPass(Handle) override {
    currentPass_ = 0;
    if (logging) LogCall("EndPass");
  }
  Handle GetParameterByName(const char* name) override {
    if (unknownParameters.count(name)) return 0;
    for (size_t i = 0; i < parameterNames_.size(); ++i)
      if (parameterNames_[i] == name) return static_cast<Handle>(i + 1);
    parameterNames_.push_back(name);
    return static_cast<Handle>(parameterNames_.size());
  }
  // The checks first and the logging apart: a benchmark times the caller, not a frame
  // set up for a log it does not keep.
  void SetParameter(Handle parameter, const float* v, int count) override {
    if (parameter && logging) LogParameter(parameter, v, count);
  }
  void ReservedE(const char* name, const float*, int, int count) override {
    if (logging) calls.push_back(std::string("Upload ") + name + " " + std::to_string(count));
  }
  void SetTexture(Handle parameter, DeviceTexture* texture) override {
    if (parameter && logging) LogTexture(parameter, texture);
  }

  // ---- Queries ------------------------------------------------------------------------
  void GetDescription(std::string& text) override { text = "recording"; }
  uint32_t GetCaps() override { return caps; }

  const std::string& TechniqueName(Handle technique) const {
    return techniqueNames_.at(technique / 1000 - 1);
  }

 private:
  std::recursive_mutex textureMutex_;
  [[gnu::noinline]] void LogCall(const char* line) { calls.push_back(line); }
  [[gnu::noinline]] void LogParameter(Handle parameter, const float* v, int count) {
    const std::string& name = ParameterName(parameter);
    calls.push_back("Set " + name);
    parameterCalls.push_back({name, std::vector<float>(v, v + count)});
    values[name] = parameterCalls.back().values;
  }
  [[gnu::noinline]] void LogTexture(Handle parameter, DeviceTexture* texture) {
    const std::string& name = ParameterName(parameter);
    if (texture && texture->glName == 0) texture = nullptr;
    calls.push_back("Texture " + name);
    textureCalls.push_back({name, texture});
    boundTextures[name] = texture;
  }
  [[gnu::noinline]] void LogBeginPass(Handle pass) {
    calls.push_back("BeginPass " + TechniqueName(pass / 16) + " " + std::to_string(pass % 16));
  }
  [[gnu::noinline]] void LogDrawBuffers(int primitive, DataBuffer* indices, int indexBits,
                                        int first, int indexCount, int streamCount, int minIndex,
                                        int maxIndex) {
    calls.push_back("DrawBuffers");
    draws.push_back({currentPass_, primitive, indices, indexBits, first, indexCount, streamCount,
                     minIndex, maxIndex, Value("model_matrix"), Value("color"), {}, {}, {}});
  }
  Handle TechniqueHandle(size_t position) const {
    return static_cast<Handle>((position + 1) * 1000 +
                               Effects::TechniqueIdOf(techniqueNames_[position].c_str()));
  }
  int PassCount(Handle technique) const {
    if (technique / 1000 == 0 || technique / 1000 > techniqueNames_.size()) return 0;
    if (passCounts.empty()) return 1;  // no name to look for
    auto it = passCounts.find(TechniqueName(technique));
    return it == passCounts.end() ? 1 : it->second;
  }
  DataBuffer* MakeBuffer(uint32_t size, bool index) {
    if (buffersBeforeFailure >= 0 && buffersMade >= buffersBeforeFailure) return nullptr;
    ++buffersMade;
    buffers_.push_back(std::make_unique<MemoryBuffer>(size, index));
    return buffers_.back().get();
  }
  // Destroyed buffers are freed, so that a later use of one is caught.
  void FreeBuffer(DataBuffer* buffer) {
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
      if (it->get() != buffer) continue;
      buffers_.erase(it);
      return;
    }
    ++unknownDestroys;
  }

  std::vector<std::unique_ptr<DeviceTexture>> textures_;
  std::map<DeviceTexture*, std::vector<uint8_t>> pixels_;
  std::vector<std::unique_ptr<RenderTarget>> targets_;
  std::vector<std::unique_ptr<MemoryBuffer>> buffers_;
  std::vector<std::string> parameterNames_;
  std::vector<std::string> techniqueNames_;
  std::map<std::string, Handle> effectIds_;
  uint32_t lastName_ = 0;
  Handle currentPass_ = 0;
};

}  // namespace oztest
