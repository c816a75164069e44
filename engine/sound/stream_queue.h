// The feeder of one play of a streamed sound: a detached thread that asks its voice how
// many bytes it can take, decodes that much as signed 16-bit samples from its own copies
// of the stream's decoder and hands the block over. It ends itself when its decoders run
// out, when its voice is stopped or given to another use, and deletes itself.
#pragma once

#include <list>
#include <memory>

#include "engine/sound/sound_loader.h"
#include "engine/sound/voice_handle.h"
#include "engine/core/thread.h"

namespace Oz3 {

class StreamQueue final : public Thread {
 public:
  // Enters itself in the stream owner table for the handle's voice (when the handle still
  // resolves) and starts its thread at once. Made under the sound mutex by the play that
  // prepared the voice. It waits for the first Enqueue: until then an empty decode is not
  // the end.
  StreamQueue(VoiceHandle handle, int channels, int rate);
  ~StreamQueue() override;

  // Appends a copy of the decoder. The gains and pitch are the voice's already. The feeder
  // may delete itself as soon as this returns: do not touch it afterwards.
  void Enqueue(SoundLoader& source, const float* gains, float pitch, bool loop);

  // Feeders whose objects still exist; shutdown waits for this to reach 0.
  static int LiveCount();

 protected:
  int Run() override;

 private:
  struct Entry {
    std::unique_ptr<SoundLoader> decoder;
    bool loop;
    bool rewound;  // rewound and nothing read since: an empty loop gives up here
  };

  // Bytes the voice wants now (format in *format), or -1 when the feed must end.
  int Ask(int* format);
  // Decodes up to frames frames into block; the frames delivered.
  int Decode(uint8_t* block, int frames, int format);
  void HandOver(const uint8_t* block, int bytes);
  bool Starting();

  Mutex queueMutex_;  // guards entries_ and starting_
  int channels_;
  int rate_;
  bool starting_ = true;
  std::list<Entry> entries_;
  VoiceHandle handle_;  // the feeder thread's own once it runs
};

// Tests only: called by Oz3::Sound::PlayStream once its voice is prepared and the sound
// mutex let go, before the feeder gets its decoder; another play may take the voice here.
void SetStreamPlayHookForTesting(void (*hook)(VoiceHandle handle));

}  // namespace Oz3
