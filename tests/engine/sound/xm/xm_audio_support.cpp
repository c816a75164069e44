/*
 * Paces a timer thread by hand and measures the sound it produced. A thread inside
 * SleepMilliseconds blocks until Advance or Release raises the limit past its target, then moves
 * the time on and renders up to it. Advance returns true once the thread is blocked again, so the
 * rendered frames can then be read without the lock. The measures below are pure functions of
 * those frames: Fft serves PeakFrequency and Spectrogram, and Magnitude refines the peak that Fft
 * finds.
 */
#include "tests/engine/sound/xm/xm_audio_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <limits>

#include "engine/sound/al_backend.h"
#include "tests/engine/sound/sound_test_support.h"

namespace xmtest {
namespace {

constexpr uint64_t kSweepPeriod = 100000;

using Complex = std::complex<double>;

// In-place forward transform, unscaled; the size must be a power of 2.
void Fft(std::vector<Complex>& a) {
  const size_t n = a.size();
  // Reorders by reversed index bits: j counts up from the top bit, so for n = 8, index 3 (011)
  // pairs with 6 (110). Testing i < j swaps each pair once.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const Complex step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      Complex w = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const Complex u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// The windowed frames' magnitude at one frequency (cycles per frame).
double Magnitude(const std::vector<double>& x, double cycles) {
  Complex sum = 0.0, w = 1.0;
  const Complex step = std::polar(1.0, -2.0 * M_PI * cycles);
  for (double v : x) {
    sum += v * w;
    w *= step;
  }
  return std::abs(sum);
}

}  // namespace

uint64_t VirtualClock::NowMicroseconds() {
  std::lock_guard<std::mutex> lock(mutex_);
  return now_;
}

void VirtualClock::SleepMilliseconds(uint32_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++sleeps_;
  const uint64_t target = now_ + uint64_t{milliseconds} * 1000;
  waiting_ = true;
  waitTarget_ = target;
  // Wakes an Advance that waits on the same condition variable for this sleep.
  changed_.notify_all();
  changed_.wait(lock, [&] { return target <= limit_; });
  waiting_ = false;
  now_ = target;
  // Rendering runs outside the lock, with waiting_ already false, so Advance keeps waiting until
  // the next sleep begins and never returns in mid-render.
  lock.unlock();
  RenderTo(target);
}

void VirtualClock::RenderTo(uint64_t to) {
  if (!render_) return;
  // Counted from time 0 and not per sleep, so rounding down never accumulates.
  const uint64_t frames = to * kRate / 1000000;
  while (rendered_ < frames) {
    // Sweeps fall between the frames rendered before and after their time.
    const uint64_t nextSweep = (swept_ + 1) * kSweepPeriod;
    // Up to 250000 us, from nothing rendered, this gives blocks of 4410, 4410 and 2205 frames,
    // with a sweep after each of the first two.
    const uint64_t until = std::min(frames, nextSweep * kRate / 1000000);
    if (until > rendered_) {
      const std::vector<float> block = oztest::Loopback::Render(static_cast<int>(until - rendered_));
      audio_.insert(audio_.end(), block.begin(), block.end());
      rendered_ = until;
    }
    if (rendered_ >= nextSweep * kRate / 1000000) {
      Oz3::SweepVoices();
      ++swept_;
    }
  }
}

bool VirtualClock::Advance(uint64_t microseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Limits add up even when no sleep ends: with a sleep of 20 ms pending, three calls of 5 ms
  // return at once and the fourth lets it finish.
  limit_ = std::max(limit_, now_) + microseconds;
  changed_.notify_all();
  return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return waiting_ && waitTarget_ > limit_; });
}

void VirtualClock::Release() {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = std::numeric_limits<uint64_t>::max();
  changed_.notify_all();
}

uint64_t VirtualClock::Sleeps() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sleeps_;
}

std::vector<float> Mono(const std::vector<float>& stereo) {
  std::vector<float> mono(stereo.size() / 2);
  for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
  return mono;
}

std::vector<float> Rms(const std::vector<float>& mono, int block) {
  std::vector<float> out;
  // A last block that is not full is dropped; block must be above 0.
  for (size_t start = 0; start + block <= mono.size(); start += block) {
    double sum = 0.0;
    for (int i = 0; i < block; ++i) sum += double{mono[start + i]} * mono[start + i];
    out.push_back(static_cast<float>(std::sqrt(sum / block)));
  }
  return out;
}

int64_t FirstAbove(const std::vector<float>& mono, int64_t from, float level) {
  for (int64_t i = std::max<int64_t>(from, 0); i < static_cast<int64_t>(mono.size()); ++i)
    if (std::fabs(mono[i]) > level) return i;
  return -1;
}

double PeakFrequency(const std::vector<float>& mono, int64_t from, int64_t count, int rate) {
  // A range outside the frames gives 0 Hz.
  if (from < 0 || count <= 0 || from + count > static_cast<int64_t>(mono.size())) return 0.0;
  std::vector<double> x(count);
  for (int64_t i = 0; i < count; ++i)
    x[i] = mono[from + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / (count - 1)));
  // Zero padding to at least twice the length narrows the bins: 4410 frames give n = 16384, or
  // about 2.7 Hz a bin at 44100 Hz. One bin either side then stays within the window's main lobe,
  // which has a single peak to search.
  size_t n = 1;
  while (n < static_cast<size_t>(count) * 2) n <<= 1;
  std::vector<Complex> spectrum(n);
  std::copy(x.begin(), x.end(), spectrum.begin());
  Fft(spectrum);
  // Bin 0 is skipped, so a constant offset can't win.
  size_t best = 1;
  for (size_t k = 1; k < n / 2; ++k)
    if (std::abs(spectrum[k]) > std::abs(spectrum[best])) best = k;
  // Golden-section search for the true peak within a bin either side.
  double lo = (static_cast<double>(best) - 1.0) / n, hi = (static_cast<double>(best) + 1.0) / n;
  // With this ratio one inner point of each interval is reused in the next, costing one Magnitude
  // a pass; 60 passes shrink the interval by about 3e-13.
  const double g = (std::sqrt(5.0) - 1.0) / 2.0;
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
  double fa = Magnitude(x, a), fb = Magnitude(x, b);
  for (int i = 0; i < 60; ++i) {
    if (fa < fb) {
      lo = a;
      a = b;
      fa = fb;
      b = lo + g * (hi - lo);
      fb = Magnitude(x, b);
    } else {
      hi = b;
      b = a;
      fb = fa;
      a = hi - g * (hi - lo);
      fa = Magnitude(x, a);
    }
  }
  return 0.5 * (lo + hi) * rate;
}

std::vector<std::vector<float>> Spectrogram(const std::vector<float>& mono, int hop, int size, int bins) {
  std::vector<std::vector<float>> out;
  std::vector<Complex> run(size);
  for (size_t start = 0; start + size <= mono.size(); start += hop) {
    for (int i = 0; i < size; ++i)
      run[i] = mono[start + i] * (0.5 - 0.5 * std::cos(2.0 * M_PI * i / (size - 1)));
    // The transform overwrites run, which is why the loop above refills all of it for each start.
    Fft(run);
    std::vector<float>& magnitudes = out.emplace_back(bins);
    for (int k = 0; k < bins; ++k) magnitudes[k] = static_cast<float>(std::abs(run[k]));
  }
  return out;
}

double Similarity(const std::vector<float>& a, const std::vector<float>& b) {
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
    ab += double{a[k]} * b[k];
    aa += double{a[k]} * a[k];
    bb += double{b[k]} * b[k];
  }
  // Loudness cancels out, and a silent spectrum gives 0 instead of a division by zero.
  return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Both frequencies must be above 0; 880 against 440 gives 1200.
double Cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

}  // namespace xmtest
