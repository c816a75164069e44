// What the tests of the wired-up module player share: a clock of the test's own for the
// timer thread, which renders the loopback device as it advances so that the module plays
// in exactly its own time; and the measures taken of what it rendered.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/sound/xm/xm_thread.h"

namespace xmtest {

// The timer thread's time stands still until the test lets it run. While it runs, each
// sleep moves it on and renders the loopback device (when asked to) for as long, sweeping
// the voices every 100 ms of its time as the sweeper thread would.
class VirtualClock final : public Oz3::XmTickSource {
 public:
  static constexpr int kRate = 44100;

  explicit VirtualClock(bool render) : render_(render) {}

  uint64_t NowMicroseconds() override;
  void SleepMilliseconds(uint32_t milliseconds) override;

  // Lets the thread run for the time and waits until it sleeps past it; false when no
  // thread came to sleep within 20 seconds.
  bool Advance(uint64_t microseconds);
  // Lets the thread run freely, as before a stop that joins it.
  void Release();
  // The rendered frames, interleaved stereo; read once Advance has returned.
  const std::vector<float>& Audio() const { return audio_; }
  uint64_t Sleeps();

 private:
  void RenderTo(uint64_t to);

  const bool render_;
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t now_ = 0;
  uint64_t limit_ = 0;
  bool waiting_ = false;
  uint64_t waitTarget_ = 0;
  uint64_t sleeps_ = 0;
  // The timer thread's alone while it runs.
  std::vector<float> audio_;
  uint64_t rendered_ = 0;
  uint64_t swept_ = 0;
};

// Mean of the two channels.
std::vector<float> Mono(const std::vector<float>& stereo);
// Root mean square of each block of frames.
std::vector<float> Rms(const std::vector<float>& mono, int block);
// The first frame at or after from whose magnitude exceeds the level, or -1.
int64_t FirstAbove(const std::vector<float>& mono, int64_t from, float level);
// The strongest frequency of the frames [from, from + count) in Hz: the peak of a
// Hann-windowed spectrum, refined between bins.
double PeakFrequency(const std::vector<float>& mono, int64_t from, int64_t count, int rate);
// Magnitude spectra of Hann-windowed runs of size frames (a power of 2) every hop frames,
// bins 0 to bins - 1.
std::vector<std::vector<float>> Spectrogram(const std::vector<float>& mono, int hop, int size, int bins);
// Cosine similarity of two spectra.
double Similarity(const std::vector<float>& a, const std::vector<float>& b);
// 1200 x log2(measured / expected).
double Cents(double measured, double expected);

}  // namespace xmtest
