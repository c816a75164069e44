// OpenAL buffers and voices. Every voice operation runs under the sound mutex; buffers
// are made and filled on the loading thread, outside it.
#include "engine/sound/al_backend.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "engine/sound/sound_loader.h"

namespace Oz3 {
namespace {

ALenum AlFormatFor(int format, int channels) {
  bool wide;
  if (format == kSampleU8 || format == kSampleS8) wide = false;
  else if (format >= kSampleS16 && format <= kSampleF32BE) wide = true;
  else return 0;
  if (channels == 1) return wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
  if (channels == 2) return wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
  return 0;
}

constexpr int64_t kUploadClaimLimit = int64_t{1} << 28;
int64_t gUploadClaimLimit = kUploadClaimLimit;

// OpenAL's storage mapped for writing: frames decoded straight into it spare the copy
// alBufferData makes. The storage is cleared when made, so only a claim of a moderate
// size is trusted with it.
constexpr int64_t kMappedClaimLimit = int64_t{1} << 26;
constexpr unsigned kMapBits = 0x1 | 0x2;  // read and write
using BufferStorageFn = void(AL_APIENTRY*)(ALuint, ALenum, const ALvoid*, ALsizei, ALsizei,
                                           unsigned);
using MapBufferFn = void*(AL_APIENTRY*)(ALuint, ALsizei, ALsizei, unsigned);
using UnmapBufferFn = void(AL_APIENTRY*)(ALuint);

struct BufferMapping {
  BufferStorageFn storage = nullptr;
  MapBufferFn map = nullptr;
  UnmapBufferFn unmap = nullptr;
};

// Looked up per load: the extension belongs to the current context's device.
BufferMapping FindBufferMapping() {
  BufferMapping m;
  if (!alIsExtensionPresent("AL_SOFT_map_buffer") && !alIsExtensionPresent("AL_SOFTX_map_buffer"))
    return m;
  m.storage = reinterpret_cast<BufferStorageFn>(alGetProcAddress("alBufferStorageSOFT"));
  m.map = reinterpret_cast<MapBufferFn>(alGetProcAddress("alMapBufferSOFT"));
  m.unmap = reinterpret_cast<UnmapBufferFn>(alGetProcAddress("alUnmapBufferSOFT"));
  if (!m.storage || !m.map || !m.unmap) m = {};
  return m;
}

// Reads up to `wanted` frames into `out` in pieces; the frames delivered.
int ReadFrames(BasicSoundLoader& loader, uint8_t* out, int wanted, int format, int64_t frameBytes) {
  constexpr int kChunk = 65536;
  int done = 0;
  while (done < wanted) {
    int want = std::min(kChunk, wanted - done);
    int got = loader.ReadInterleavedAs(out + done * frameBytes, want, format);
    if (got <= 0) break;
    done += std::min(got, want);
  }
  return done;
}

}  // namespace

void SetUploadClaimLimitForTesting(int64_t bytes) {
  gUploadClaimLimit = bytes > 0 ? bytes : kUploadClaimLimit;
}

// ---- ALBuffer ----

ALBuffer* ALBuffer::Create(int format, int samples, int channels, int loopStart) {
  ALenum alFormat = AlFormatFor(format, channels);
  if (alFormat == 0 || samples < 0) return nullptr;
  ALBuffer* b = new ALBuffer;
  b->alFormat_ = alFormat;
  b->samples_ = samples;
  alGenBuffers(1, &b->buffer_);
  // A loop start at or past the end leaves nothing to loop but the whole sample.
  if (loopStart > 0 && loopStart < samples) {
    b->loopStart_ = loopStart;
    alGenBuffers(1, &b->loopBuffer_);
  }
  if (b->buffer_ == 0 || (b->loopStart_ > 0 && b->loopBuffer_ == 0)) {
    delete b;
    return nullptr;
  }
  return b;
}

ALBuffer::~ALBuffer() {
  if (buffer_) alDeleteBuffers(1, &buffer_);
  if (loopBuffer_) alDeleteBuffers(1, &loopBuffer_);
}

bool ALBuffer::Upload(BasicSoundLoader& loader) {
  SoundFormat f = loader.Format();
  int upload = (f.format == kSampleU8 || f.format == kSampleS8)        ? kSampleU8
               : (f.format >= kSampleS16 && f.format <= kSampleF32BE) ? kSampleS16
                                                                       : 0;
  int channels = alFormat_ == AL_FORMAT_MONO8 || alFormat_ == AL_FORMAT_MONO16 ? 1 : 2;
  if (upload == 0 || f.channels != channels || f.rate <= 0) return false;
  int wanted = samples_;
  if (f.samples >= 0) wanted = std::min(wanted, f.samples);
  int64_t frameBytes = FrameBytes(1, upload, channels);
  if (wanted * frameBytes > INT_MAX) return false;

  const int64_t wantedBytes = wanted * frameBytes;
  if (!loopBuffer_ && wanted > 0 && wantedBytes <= std::min(gUploadClaimLimit, kMappedClaimLimit)) {
    const BufferMapping mapping = FindBufferMapping();
    if (mapping.storage) {
      alGetError();
      mapping.storage(buffer_, alFormat_, nullptr, static_cast<ALsizei>(wantedBytes), f.rate,
                      kMapBits);
      void* mapped = alGetError() == AL_NO_ERROR
                         ? mapping.map(buffer_, 0, static_cast<ALsizei>(wantedBytes), kMapBits)
                         : nullptr;
      if (mapped) {
        const int done = ReadFrames(loader, static_cast<uint8_t*>(mapped), wanted, upload, frameBytes);
        if (done == wanted) {
          mapping.unmap(buffer_);
          return true;
        }
        // The file held fewer frames than it claimed: the buffer gets only those.
        std::vector<uint8_t> held;
        try {
          held.assign(static_cast<uint8_t*>(mapped), static_cast<uint8_t*>(mapped) + done * frameBytes);
        } catch (const std::bad_alloc&) {
          mapping.unmap(buffer_);
          return false;
        }
        mapping.unmap(buffer_);
        alBufferData(buffer_, alFormat_, held.data(), static_cast<ALsizei>(held.size()), f.rate);
        return true;
      }
    }
  }

  // Room for the length the file claims is taken at once and never cleared: only the
  // pages written are touched, so a claim the file does not hold costs address space
  // rather than memory. A claim past the limit grows as its frames arrive.
  constexpr int kChunk = 65536;
  int64_t capacity = std::min(wantedBytes, gUploadClaimLimit);
  std::unique_ptr<uint8_t[]> data;
  int done = 0;
  try {
    data.reset(new uint8_t[static_cast<size_t>(std::max<int64_t>(capacity, 1))]);
    while (done < wanted) {
      int want = std::min(kChunk, wanted - done);
      if ((done + want) * frameBytes > capacity) {
        const int64_t grown = std::min(std::max(capacity * 2, (done + want) * frameBytes), wantedBytes);
        std::unique_ptr<uint8_t[]> larger(new uint8_t[static_cast<size_t>(grown)]);
        std::memcpy(larger.get(), data.get(), static_cast<size_t>(done * frameBytes));
        data = std::move(larger);
        capacity = grown;
      }
      int got = loader.ReadInterleavedAs(data.get() + done * frameBytes, want, upload);
      if (got <= 0) break;
      done += std::min(got, want);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  const uint8_t* bytes = data.get();
  if (loopBuffer_) {
    int head = std::min(done, loopStart_);
    int tail = std::max(done - loopStart_, 0);
    alBufferData(buffer_, alFormat_, bytes, static_cast<ALsizei>(head * frameBytes), f.rate);
    alBufferData(loopBuffer_, alFormat_, bytes + head * frameBytes,
                 static_cast<ALsizei>(tail * frameBytes), f.rate);
  } else {
    alBufferData(buffer_, alFormat_, bytes, static_cast<ALsizei>(done * frameBytes), f.rate);
  }
  return true;
}

// ---- ALVoice ----

void ALVoice::DropProcessedBlocks() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0) {
    ALuint block = 0;
    alSourceUnqueueBuffers(source_, 1, &block);
    if (block) alDeleteBuffers(1, &block);
  }
}

void ALVoice::ReleaseSource() {
  alSourceStop(source_);
  std::vector<ALuint> blocks;
  if (streaming_) {
    // A stopped source counts every queued block as processed.
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    blocks.resize(std::max(processed, 0));
    if (!blocks.empty()) alSourceUnqueueBuffers(source_, static_cast<ALsizei>(blocks.size()), blocks.data());
  }
  // Detached before they are deleted: OpenAL refuses to delete a buffer in use.
  alSourcei(source_, AL_BUFFER, 0);
  if (!blocks.empty()) alDeleteBuffers(static_cast<ALsizei>(blocks.size()), blocks.data());
  loopQueueState_ = 0;
}

void ALVoice::SetState(int state) {
  wantedState_ = state;
  switch (state) {
    case kVoiceStopped:
      ReleaseSource();
      if (streaming_) streamEnded_ = true;
      break;
    case kVoicePaused: alSourcePause(source_); break;
    case kVoicePlaying: alSourcePlay(source_); break;
    default: break;
  }
}

int ALVoice::GetState() {
  if (streaming_) return wantedState_;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) return kVoicePlaying;
  if (state == AL_PAUSED) return kVoicePaused;
  return kVoiceStopped;
}

void ALVoice::SetPitch(float pitch) { alSourcef(source_, AL_PITCH, pitch); }

void ALVoice::SetVolume(const float* gains) {
  alSourcef(source_, AL_GAIN, (gains[0] + gains[1]) * 0.5f);
}

void ALVoice::SetOffsetSeconds(float seconds) { alSourcef(source_, AL_SEC_OFFSET, seconds); }

float ALVoice::GetOffsetSeconds() {
  ALfloat seconds = 0.0f;
  alGetSourcef(source_, AL_SEC_OFFSET, &seconds);
  return seconds;
}

float ALVoice::GetLengthSeconds() {
  ALint buffer = 0;
  alGetSourcei(source_, AL_BUFFER, &buffer);
  if (buffer == 0) return 0.0f;
  ALint size = 0, channels = 0, bits = 0, frequency = 0;
  ALuint name = static_cast<ALuint>(buffer);
  alGetBufferi(name, AL_SIZE, &size);
  alGetBufferi(name, AL_CHANNELS, &channels);
  alGetBufferi(name, AL_BITS, &bits);
  alGetBufferi(name, AL_FREQUENCY, &frequency);
  if (bits / 8 == 0 || channels == 0 || frequency == 0) return 0.0f;
  int frames = size / channels / (bits / 8);
  return static_cast<float>(frames) / static_cast<float>(frequency);
}

void ALVoice::SetBuffer(HWBuffer* buffer, int, bool loop) {
  ReleaseSource();
  streaming_ = false;
  if (!buffer) return;
  auto* al = static_cast<ALBuffer*>(buffer);
  ALuint head = al->Buffer();
  if (!al->HasLoopPart()) {
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(head));
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    return;
  }
  // The sweeper keeps the loop part queued; OpenAL's own looping would repeat the head.
  alSourcei(source_, AL_LOOPING, AL_FALSE);
  ALuint tail = al->LoopBuffer();
  alSourceQueueBuffers(source_, 1, &head);
  if (!loop) {
    // Head and loop part once each, then the voice ends like any other.
    alSourceQueueBuffers(source_, 1, &tail);
    return;
  }
  for (int i = 0; i < kLoopCopies; ++i) alSourceQueueBuffers(source_, 1, &tail);
  loopQueueState_ = 1;
}

void ALVoice::BeginStream(int channels, int rate) {
  ReleaseSource();
  streaming_ = true;
  streamEnded_ = false;
  streamChannels_ = channels;
  streamRate_ = rate;
}

int ALVoice::StreamNeedsBytes(int* format) {
  if (format) *format = kSampleS16;
  if (!streaming_ || streamEnded_) return -1;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  if (processed > 0) {
    ALuint block = 0;
    alSourceUnqueueBuffers(source_, 1, &block);
    if (block) alDeleteBuffers(1, &block);
    return kStreamBlockBytes;
  }
  ALint queued = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  return queued < kStreamQueueDepth ? kStreamBlockBytes : 0;
}

void ALVoice::StreamQueue(const void* data, int bytes) {
  if (bytes <= 0) {
    streamEnded_ = true;
    return;
  }
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A source that ran dry would start again from its first queued block: blocks it has
  // already played go first.
  if (state == AL_STOPPED) DropProcessedBlocks();
  ALuint block = 0;
  alGenBuffers(1, &block);
  if (block == 0) return;
  ALenum format = streamChannels_ == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
  alBufferData(block, format, data, bytes, streamRate_);
  alSourceQueueBuffers(source_, 1, &block);
  if (state != AL_PLAYING && wantedState_ == kVoicePlaying) alSourcePlay(source_);
}

bool ALVoice::Sweep() {
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (loopQueueState_ > 0) {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    if (processed > 0) {
      ALuint names[kMaxRecycle];
      int n = std::min<int>(processed, kMaxRecycle);
      alSourceUnqueueBuffers(source_, n, names);
      int first = 0;
      if (loopQueueState_ == 1) {
        loopQueueState_ = 2;
        first = 1;  // the head plays once
      }
      if (n > first) alSourceQueueBuffers(source_, n - first, names + first);
      if (state == AL_STOPPED) alSourcePlay(source_);
    }
    return false;
  }
  return state == AL_STOPPED && (!streaming_ || streamEnded_);
}

}  // namespace Oz3
