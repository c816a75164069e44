// The conversion rule: a source sample is read into the common scale of its code (a
// big-endian code is byte-reversed first) and written in the target's scale:
//   8-bit targets take the high byte of a 16-bit value (arithmetic shift), 16-bit targets
//   widen 8-bit values by 256, floats scale by 1/128 and 1/32768; float sources clamp
//   trunc(x * 32767) to the 16-bit range first.
#include "engine/sound/sample_convert.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/sound/sound_loader.h"

namespace Oz3 {
namespace {

template <class T>
T LoadRaw(const uint8_t* p, bool swap) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, p, sizeof(T));
  if (swap) {
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  T value;
  std::memcpy(&value, bytes, sizeof(T));
  return value;
}

template <class T>
void StoreRaw(uint8_t* p, T value, bool swap) {
  uint8_t bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  if (swap) {
    for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
  }
  std::memcpy(p, bytes, sizeof(T));
}

// clamp(trunc(x * 32767), -32768, 32767); NaN counts as the lowest value.
inline int16_t FloatToWord(float x) {
  float v = x * 32767.0f;
  if (!(v > -32768.0f)) return -32768;
  if (v >= 32767.0f) return 32767;
  return static_cast<int16_t>(v);
}

// One source sample in the scales the targets need.
struct Sample {
  enum Kind { kByte, kWord, kFloat } kind;
  int byteValue;   // signed 8-bit scale
  int wordValue;   // signed 16-bit scale
  float floatValue;
};

template <int Code>
inline Sample Read(const uint8_t* p) {
  if constexpr (Code == kSampleU8) {
    int v = static_cast<int>(*p) - 128;
    return {Sample::kByte, v, 0, 0.0f};
  } else if constexpr (Code == kSampleS8) {
    int v = static_cast<int8_t>(*p);
    return {Sample::kByte, v, 0, 0.0f};
  } else if constexpr (Code == kSampleS16 || Code == kSampleS16BE) {
    int v = LoadRaw<int16_t>(p, Code == kSampleS16BE);
    return {Sample::kWord, 0, v, 0.0f};
  } else {
    float v = LoadRaw<float>(p, Code == kSampleF32BE);
    return {Sample::kFloat, 0, 0, v};
  }
}

inline int ToByteScale(const Sample& s) {
  switch (s.kind) {
    case Sample::kByte: return s.byteValue;
    case Sample::kWord: return s.wordValue >> 8;
    default: return FloatToWord(s.floatValue) >> 8;
  }
}

inline int16_t ToWordScale(const Sample& s) {
  switch (s.kind) {
    case Sample::kByte: return static_cast<int16_t>(s.byteValue * 256);
    case Sample::kWord: return static_cast<int16_t>(s.wordValue);
    default: return FloatToWord(s.floatValue);
  }
}

inline float ToFloatScale(const Sample& s) {
  switch (s.kind) {
    case Sample::kByte: return static_cast<float>(s.byteValue) * 0.0078125f;
    case Sample::kWord: return static_cast<float>(s.wordValue) * 3.0517578125e-5f;
    default: return s.floatValue;
  }
}

template <int Code>
inline void Write(uint8_t* p, const Sample& s) {
  if constexpr (Code == kSampleU8) {
    *p = static_cast<uint8_t>(ToByteScale(s) + 128);
  } else if constexpr (Code == kSampleS8) {
    *p = static_cast<uint8_t>(static_cast<int8_t>(ToByteScale(s)));
  } else if constexpr (Code == kSampleS16 || Code == kSampleS16BE) {
    StoreRaw<int16_t>(p, ToWordScale(s), Code == kSampleS16BE);
  } else {
    StoreRaw<float>(p, ToFloatScale(s), Code == kSampleF32BE);
  }
}

constexpr int SizeOf(int code) { return code <= 2 ? 1 : code <= 4 ? 2 : 4; }

template <int From, int To>
void ConvertRun(const uint8_t* src, uint8_t* dst, size_t count) {
  constexpr int kIn = SizeOf(From);
  constexpr int kOut = SizeOf(To);
  if constexpr (kOut > kIn) {
    for (size_t i = count; i-- > 0;) Write<To>(dst + i * kOut, Read<From>(src + i * kIn));
  } else {
    for (size_t i = 0; i < count; ++i) Write<To>(dst + i * kOut, Read<From>(src + i * kIn));
  }
}

using Converter = void (*)(const uint8_t*, uint8_t*, size_t);

template <int From>
constexpr Converter Row(int to) {
  switch (to) {
    case 1: return &ConvertRun<From, 1>;
    case 2: return &ConvertRun<From, 2>;
    case 3: return &ConvertRun<From, 3>;
    case 4: return &ConvertRun<From, 4>;
    case 5: return &ConvertRun<From, 5>;
    default: return &ConvertRun<From, 6>;
  }
}

Converter Pick(int from, int to) {
  switch (from) {
    case 1: return Row<1>(to);
    case 2: return Row<2>(to);
    case 3: return Row<3>(to);
    case 4: return Row<4>(to);
    case 5: return Row<5>(to);
    default: return Row<6>(to);
  }
}

#if defined(__SSE2__)
// FloatToWord four at a time: a NaN or a value out of range truncates to 0x80000000, so
// both ends are chosen by their masks before the saturating pack, which then keeps all.
inline __m128i WordsOf(const float* p) {
  const __m128 v = _mm_mul_ps(_mm_loadu_ps(p), _mm_set1_ps(32767.0f));
  const __m128i low = _mm_castps_si128(_mm_cmpngt_ps(v, _mm_set1_ps(-32768.0f)));
  const __m128i high = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(32767.0f)));
  __m128i t = _mm_cvttps_epi32(v);
  t = _mm_or_si128(_mm_andnot_si128(high, t), _mm_and_si128(high, _mm_set1_epi32(32767)));
  return _mm_or_si128(_mm_andnot_si128(low, t), _mm_and_si128(low, _mm_set1_epi32(-32768)));
}
#endif

}  // namespace

void InterleaveFloatsToWords(const float* const* planes, int channels, size_t frames,
                             int16_t* out) {
  static const float kSilence[8] = {};
  size_t i = 0;
#if defined(__SSE2__)
  // Eight frames at a time for the one- and two-channel sounds the hardware plays.
  if (channels == 1 && planes[0]) {
    const float* a = planes[0];
    for (; i + 8 <= frames; i += 8)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_packs_epi32(WordsOf(a + i), WordsOf(a + i + 4)));
  } else if (channels == 2) {
    const float* a = planes[0] ? planes[0] : kSilence;
    const float* b = planes[1] ? planes[1] : kSilence;
    const size_t stepA = planes[0] ? 8 : 0, stepB = planes[1] ? 8 : 0;
    for (; i + 8 <= frames; i += 8, a += stepA, b += stepB) {
      const __m128i left = _mm_packs_epi32(WordsOf(a), WordsOf(a + 4));
      const __m128i right = _mm_packs_epi32(WordsOf(b), WordsOf(b + 4));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi16(left, right));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 8), _mm_unpackhi_epi16(left, right));
    }
  }
#endif
  for (; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      out[i * channels + c] = planes[c] ? FloatToWord(planes[c][i]) : 0;
}

bool ConvertSamples(const void* src, int srcFormat, void* dst, int dstFormat, size_t count) {
  if (srcFormat < 1 || srcFormat > 6 || dstFormat < 1 || dstFormat > 6) return false;
  if (srcFormat == dstFormat) {
    if (src != dst) std::memmove(dst, src, count * SizeOf(srcFormat));
    return true;
  }
  Pick(srcFormat, dstFormat)(static_cast<const uint8_t*>(src), static_cast<uint8_t*>(dst), count);
  return true;
}

}  // namespace Oz3
