// Spectra for the music tests: Blackman-Harris windowed (sidelobes some 92 dB down, so that
// a partial's leakage does not pass for an image beside it), radix-2.
#pragma once

#include <cmath>
#include <complex>
#include <numbers>
#include <utility>
#include <vector>

namespace musictest {

// |X[k]|^2 of the windowed frames (their count a power of 2), bins 0 to count / 2.
inline std::vector<double> PowerSpectrum(const std::vector<double>& frames) {
  const size_t n = frames.size();
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    x[i] = frames[i] * w;
  }
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t at = 0; at < n; at += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> a = x[at + k], b = x[at + k + len / 2] * w;
        x[at + k] = a + b;
        x[at + k + len / 2] = a - b;
      }
    }
  }
  std::vector<double> power(n / 2 + 1);
  for (size_t k = 0; k <= n / 2; ++k) power[k] = std::norm(x[k]);
  return power;
}

// The window's mean square, to turn a band's power into the frames' mean square.
inline double WindowPower(size_t n) {
  double sum = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
    const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    sum += w * w;
  }
  return sum / static_cast<double>(n);
}

}  // namespace musictest
