#include "tests/engine/sound/xm/xm_test_support.h"

#include <cstdlib>

#include "engine/core/memory_file.h"

namespace xmtest {
namespace {

int gAllocations = 0;
// Index of the first allocation to fail; negative lets all through. With 2, allocations 0 and 1
// succeed and the third and later ones return null.
int gFailFrom = -1;

void* TestAllocate(size_t size, int) {
  const int n = gAllocations++;
  if (gFailFrom >= 0 && n >= gFailFrom) return nullptr;
  return std::malloc(size);
}

void TestFree(void* block, int) { std::free(block); }

const XmMemoryHooks kTestMemory{&TestAllocate, &TestFree};

void SetUpOnce() {
  static const bool done = [] {
    xm_set_memory_hooks(&kTestMemory);
    xm_set_lock_hooks(&Oz3::kXmNoLocks);
    xm_set_driver(&Driver());
    return true;
  }();
  (void)done;
}

}  // namespace

std::unique_ptr<Oz3::IFile> MemoryFileSystem::Open(const std::string& path, const char* mode) {
  auto it = files_.find(path);
  if (it == files_.end() || !mode || mode[0] != 'r') return nullptr;
  return std::make_unique<Oz3::MemoryFile>(it->second, path);
}

RecordingDriver& Driver() {
  static RecordingDriver driver;
  return driver;
}

void FailAllocationsFrom(int n) {
  gAllocations = 0;
  gFailFrom = n;
}

// Null when the channel is out of range, which is also counted, or when no tick has opened a row
// yet. The pointer lasts only until the log or its last row is resized.
ChannelTick* RecordingDriver::Current(uint8_t channel) {
  if (channel >= kChannels) {
    ++foreignChannelCalls;
    return nullptr;
  }
  if (log.empty()) return nullptr;
  if (log.back().size() < kChannels) log.back().resize(kChannels);
  return &log.back()[channel];
}

// Current runs before the checks so that a foreign channel is counted even when the slot is empty.
// An empty slot changes neither the log nor the playing state.
void RecordingDriver::Play(uint8_t channel, int32_t slot, uint32_t offset) {
  ChannelTick* t = Current(channel);
  if (channel >= kChannels || !slots_.Get(slot)) return;
  playing_[channel] = true;
  if (t) {
    t->played = true;
    t->slot = slot;
    t->offset = offset;
  }
}

void RecordingDriver::Stop(uint8_t channel) {
  ChannelTick* t = Current(channel);
  if (channel >= kChannels) return;
  // Set even without a log row, so a stop between ticks still takes effect.
  playing_[channel] = false;
  if (t) t->stopped = true;
}

void RecordingDriver::SetVolume(uint8_t channel, uint8_t volume) {
  if (ChannelTick* t = Current(channel)) t->volume = volume;
}

void RecordingDriver::SetPanning(uint8_t channel, uint8_t panning) {
  if (ChannelTick* t = Current(channel)) t->panning = panning;
}

void RecordingDriver::SetFrequency(uint8_t channel, uint32_t hertz) {
  if (ChannelTick* t = Current(channel)) t->frequency = hertz;
}

bool RecordingDriver::IsPlaying(uint8_t channel) {
  if (channel >= kChannels) {
    ++foreignChannelCalls;
    return false;
  }
  return playing_[channel];
}

// The slots call create during Upload, while the loader is still alive, so the frames are decoded
// there and kept for tests to compare.
int32_t RecordingDriver::UploadSample(const XmSampleUpload& sample) {
  uploads.push_back(sample);
  uploads.back().loader = nullptr;  // gone once the upload returns
  auto create = [&](int code, uint32_t frames, int, uint32_t loopStart) -> std::unique_ptr<UploadedSample> {
    // Like the hardware buffer: only 8- and 16-bit formats make a buffer.
    if (code != XMSoundLoader::kFormatSigned8 && code != XMSoundLoader::kFormatSigned16) return nullptr;
    auto s = std::make_unique<UploadedSample>();
    s->formatCode = code;
    s->frames = frames;
    s->loopStart = loopStart;
    if (code == XMSoundLoader::kFormatSigned8) {
      std::vector<int8_t> bytes(frames);
      const int n = sample.loader->ReadInterleaved(bytes.data(), static_cast<int>(frames));
      // 8-bit values are kept unscaled: -123 stays -123.
      s->data.assign(bytes.begin(), bytes.begin() + n);
    } else {
      s->data.resize(frames);
      // Trimmed to the frames actually read, so data may be shorter than frames.
      s->data.resize(sample.loader->ReadInterleaved(s->data.data(), static_cast<int>(frames)));
    }
    return s;
  };
  return slots_.Upload(sample, create);
}

void RecordingDriver::FreeSample(int32_t slot) { slots_.Free(slot); }

void RecordingDriver::StopAll() {
  for (uint8_t ch = 0; ch < kChannels; ++ch) Stop(ch);
}

// Uploaded slots stay; they belong to the loaded module.
void RecordingDriver::ClearLog() {
  log.clear();
  uploads.clear();
  foreignChannelCalls = 0;
  for (bool& p : playing_) p = false;
}

const UploadedSample* RecordingDriver::Uploaded(int32_t slot) const {
  const auto* s = slots_.Get(slot);
  return s ? s->buffer.get() : nullptr;
}

int RecordingDriver::SlotsUsed() const {
  int n = 0;
  for (int i = 0; i < Oz3::XmSampleSlots<UploadedSample>::kCount; ++i) n += slots_.Get(i) ? 1 : 0;
  return n;
}

// The log is cleared last, which also wipes driver calls made while the old module is let go.
Player::Player() {
  SetUpOnce();
  FailAllocationsFrom(-1);
  xm_set_file_hooks(&reader);
  xm_set_module(nullptr);
  Driver().ClearLog();
}

// The player must drop the module before it is freed, and the file hooks point into this object.
Player::~Player() {
  xm_set_module(nullptr);
  if (module) xm_free_module(module);
  xm_set_file_hooks(nullptr);
  FailAllocationsFrom(-1);
}

int Player::LoadBytes(std::vector<uint8_t> bytes, const std::string& path) {
  files.Put(path, std::move(bytes));
  xm_set_module(nullptr);  // the player lets go of the module it replaces
  if (!module) module = xm_new_module();
  return xm_load_module(path.c_str(), module, true, true);
}

int Player::Load(const tools::XmModuleDef& def, const std::string& path) {
  return LoadBytes(tools::WriteXm(def), path);
}

void Player::Start() {
  xm_set_module(module);
  xm_start();
  // Drops what xm_start logged, so row 0 is the first tick and lines up with positions[0].
  Driver().log.clear();
  positions.clear();
}

void Player::Tick(int n) {
  RecordingDriver& d = Driver();
  for (int i = 0; i < n; ++i) {
    d.BeginTick();
    // Gives a tick without driver calls a full row too.
    d.log.back().resize(RecordingDriver::kChannels);
    xm_tick();
    // Sampled after the tick: a channel played and then stopped within it has both flags set but
    // is not playing.
    for (uint8_t ch = 0; ch < RecordingDriver::kChannels; ++ch) d.log.back()[ch].playing = d.IsPlaying(ch);
    const XmPlayerState& s = *xm_player_state();
    positions.push_back({s.playedOrder, s.playedRow, s.speed, s.bpm, d.tickPeriod});
  }
}

tools::XmModuleDef SimpleModule(int channels) {
  tools::XmModuleDef m;
  m.channels = channels;
  tools::XmInstrumentDef ins;
  ins.name = "square";
  ins.samples.push_back(tools::XmWaveSample(tools::XmWave::kSquare, false, 32, 1, true));
  ins.samples[0].panning = 128;
  m.instruments.push_back(ins);
  m.patterns.emplace_back(64, channels);
  m.orders = {0};
  return m;
}

// Effect and parameter come before volume here, unlike the brace order of XmCellDef; swapped
// arguments would still compile.
tools::XmCellDef Cell(uint8_t note, uint8_t instrument, uint8_t effect, uint8_t parameter, uint8_t volume) {
  tools::XmCellDef c;
  c.note = note;
  c.instrument = instrument;
  c.effect = effect;
  c.parameter = parameter;
  c.volume = volume;
  return c;
}

}  // namespace xmtest
