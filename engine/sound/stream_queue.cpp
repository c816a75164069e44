// The feeder thread. It holds the sound mutex only to ask and to hand over, the queue
// mutex only around its list, never both; decoding holds neither.
#include "engine/sound/stream_queue.h"

#include <atomic>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/sound/voice_table.h"

namespace Oz3 {
namespace {

std::atomic<int> gLiveFeeders{0};

}  // namespace

StreamQueue::StreamQueue(VoiceHandle handle, int channels, int rate)
    : channels_(channels), rate_(rate), handle_(handle) {
  gLiveFeeders.fetch_add(1);
  Log(0, "Allocated QPBC %p [%d %d]", static_cast<void*>(this), channels, rate);
  {
    SoundLock lock;
    // A voice already given to another use is not claimed: the feeder then finds its
    // handle stale at its first ask and ends.
    VoiceHandle current = handle;
    int index;
    if (current.Resolve(index)) SetStreamOwner(index, this);
  }
  Start(true);
}

StreamQueue::~StreamQueue() {
  Log(0, "Releasing QPBC %p", static_cast<void*>(this));
  entries_.clear();
  gLiveFeeders.fetch_sub(1);
}

int StreamQueue::LiveCount() { return gLiveFeeders.load(); }

void StreamQueue::Enqueue(SoundLoader& source, const float*, float, bool loop) {
  std::unique_ptr<SoundLoader> copy = source.Clone();
  MutexLock lock(queueMutex_);
  if (copy) entries_.push_back(Entry{std::move(copy), loop, false});
  starting_ = false;
}

bool StreamQueue::Starting() {
  MutexLock lock(queueMutex_);
  return starting_;
}

int StreamQueue::Ask(int* format) {
  SoundLock lock;
  int index;
  HWVoice* voice = handle_.Resolve(index);
  bool missing = voice == nullptr;
  bool foreign = !missing && GetStreamOwner(index) != this;
  if (missing || foreign) {
    Log(0, "stream tag [%d] or context [%d] mismatch, voice probably stopped", missing ? 1 : 0,
        foreign ? 1 : 0);
    return -1;
  }
  return voice->StreamNeedsBytes(format);
}

void StreamQueue::HandOver(const uint8_t* block, int bytes) {
  SoundLock lock;
  int index;
  HWVoice* voice = handle_.Resolve(index);
  if (!voice || GetStreamOwner(index) != this) return;
  voice->StreamQueue(block, bytes);
  if (bytes == 0) SetStreamOwner(index, nullptr);
}

int StreamQueue::Decode(uint8_t* block, int frames, int format) {
  int done = 0;
  while (done < frames) {
    Entry* entry;
    bool last;
    {
      MutexLock lock(queueMutex_);
      if (entries_.empty()) break;
      entry = &entries_.front();
      last = entries_.size() == 1;
    }
    int got = entry->decoder->ReadInterleavedAs(block + FrameBytes(done, format, channels_),
                                                frames - done, format);
    if (got >= 1) {
      done += std::min(got, frames - done);
      entry->rewound = false;
      continue;
    }
    // Rewinding a loop that has just yielded nothing after a rewind would spin for ever.
    if (last && entry->loop && !entry->rewound) {
      entry->decoder->Seek(0);
      entry->rewound = true;
      continue;
    }
    MutexLock lock(queueMutex_);
    entries_.pop_front();
  }
  return done;
}

int StreamQueue::Run() {
  for (;;) {
    int format = kSampleS16;
    int bytes = Ask(&format);
    if (bytes < 0) {
      while (Starting()) Sleep(10);
      Log(0, "QPBC break due to stream stop");
      return 0;
    }
    if (bytes == 0) {
      Sleep(10);
      continue;
    }
    int bits = GetBitsPerSample(format);
    int frames = bits > 0 ? bytes * 8 / bits / channels_ : 0;
    std::vector<uint8_t> block(static_cast<size_t>(bytes));
    int got = Decode(block.data(), frames, format);
    while (got == 0 && Starting()) {
      Sleep(1);
      got = Decode(block.data(), frames, format);
    }
    HandOver(block.data(), static_cast<int>(FrameBytes(got, format, channels_)));
    if (got == 0) {
      Log(0, "QPBC break due to eof and no eof lock");
      return 0;
    }
  }
}

}  // namespace Oz3
