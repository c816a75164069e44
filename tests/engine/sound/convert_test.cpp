// Sample formats and conversions: the rule for every pair of codes, the in-place and
// chunked read paths (lengths around the 4096-byte scratch), the planar bridges and the
// memory loader.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/sound/sample_convert.h"
#include "engine/sound/sound_loader.h"

namespace {

using Oz3::MemSoundLoader;

// The bytes are split off by shifting, so the result is the same on any host: 0x0102 gives 02 01,
// or 01 02 when bigEndian is set. The cast to uint16_t keeps the bit pattern of negative values,
// so -2 gives FE FF.
std::vector<uint8_t> Bytes16(std::initializer_list<int16_t> values, bool bigEndian) {
  std::vector<uint8_t> out;
  for (int16_t v : values) {
    auto u = static_cast<uint16_t>(v);
    uint8_t lo = u & 0xFF, hi = u >> 8;
    if (bigEndian) std::swap(lo, hi);
    out.push_back(lo);
    out.push_back(hi);
  }
  return out;
}

// Unlike Bytes16, this copies the float as it lies in memory, so the flag matches the real byte
// order only on a little-endian host. Swapping the outer and the inner pair reverses all four
// bytes.
std::vector<uint8_t> BytesF(std::initializer_list<float> values, bool bigEndian) {
  std::vector<uint8_t> out;
  for (float f : values) {
    uint8_t b[4];
    std::memcpy(b, &f, 4);
    if (bigEndian) {
      std::swap(b[0], b[3]);
      std::swap(b[1], b[2]);
    }
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// Turns readable numbers into the raw bytes of a format code: 1 and 2 are single bytes, 3 and 4
// are 16-bit little- and big-endian, and the rest are floats, big-endian for 6.
std::vector<uint8_t> Encode(int format, std::initializer_list<double> values) {
  std::vector<uint8_t> out;
  switch (format) {
    case 1:
    case 2:
      // Going through int makes a negative value wrap to its byte pattern; casting a negative
      // double straight to uint8_t would be undefined. Code 2 rows can therefore give -128 as 0x80
      // or as -128 & 0xFF.
      for (double v : values) out.push_back(static_cast<uint8_t>(static_cast<int>(v)));
      return out;
    case 3:
    case 4: {
      for (double v : values) {
        auto b = Bytes16({static_cast<int16_t>(v)}, format == 4);
        out.insert(out.end(), b.begin(), b.end());
      }
      return out;
    }
    default:
      for (double v : values) {
        auto b = BytesF({static_cast<float>(v)}, format == 6);
        out.insert(out.end(), b.begin(), b.end());
      }
      return out;
  }
}

// Both lists hold numbers for Encode, not bytes, and must have equal length, because the input
// count alone decides how many samples are converted. An initializer_list does not own its
// elements; these stay valid because the table that they initialize is static.
struct ConversionCase {
  int from;
  std::initializer_list<double> in;
  int to;
  std::initializer_list<double> out;
};

// Every ordered pair of different codes 1 to 6, with the values that show its rule.
const ConversionCase kConversions[] = {
    {1, {0, 128, 255}, 2, {-128 & 0xFF, 0, 127}},
    {1, {0, 128, 255}, 3, {-32768, 0, 32512}},
    {1, {0, 128, 255}, 4, {-32768, 0, 32512}},
    {1, {0, 128, 255}, 5, {-1.0, 0.0, 0.9921875}},
    {1, {0, 128, 255}, 6, {-1.0, 0.0, 0.9921875}},
    {2, {0x80, 0, 0x7F}, 1, {0, 128, 255}},
    {2, {0x80, 0xFF, 0x7F}, 3, {-32768, -256, 32512}},
    {2, {0x80, 0xFF, 0x7F}, 4, {-32768, -256, 32512}},
    {2, {0x80, 0xFF, 0x40}, 5, {-1.0, -0.0078125, 0.5}},
    {2, {0x80, 0xFF, 0x40}, 6, {-1.0, -0.0078125, 0.5}},
    {3, {-32768, -1, 255, 256, 32767}, 1, {0, 127, 128, 129, 255}},
    {3, {-32768, -1, 256, 32767}, 2, {0x80, 0xFF, 1, 0x7F}},
    {3, {0x0102, -2}, 4, {0x0102, -2}},
    {3, {-32768, 16384, 1}, 5, {-1.0, 0.5, 3.0517578125e-5}},
    {3, {-32768, 16384, 1}, 6, {-1.0, 0.5, 3.0517578125e-5}},
    {4, {-32768, 255, 32767}, 1, {0, 128, 255}},
    {4, {-32768, 256, 32767}, 2, {0x80, 1, 0x7F}},
    {4, {0x0102, -2}, 3, {0x0102, -2}},
    {4, {-32768, 16384}, 5, {-1.0, 0.5}},
    {4, {-32768, 16384}, 6, {-1.0, 0.5}},
    {5, {1.0, -1.0, 0.0, 2.0, -2.0}, 1, {255, 0, 128, 255, 0}},
    {5, {1.0, -1.0, 0.5}, 2, {0x7F, 0x80, 0x3F}},
    {5, {1.5, -1.5, 0.99999, -0.99999, 0.5}, 3, {32767, -32768, 32766, -32766, 16383}},
    {5, {1.5, -1.5, 0.99999}, 4, {32767, -32768, 32766}},
    {5, {0.25, -3.5}, 6, {0.25, -3.5}},
    {6, {1.0, -1.0}, 1, {255, 0}},
    {6, {1.0, -1.0}, 2, {0x7F, 0x80}},
    {6, {1.5, -1.5, 0.99999}, 3, {32767, -32768, 32766}},
    {6, {1.5, 0.99999}, 4, {32767, 32766}},
    {6, {0.25, -3.5}, 5, {0.25, -3.5}},
};

// The rows pin down rounding as well as scale. Going from 16 to 8 bits rounds downwards, so -1
// becomes 127 and 255 becomes 128. Floats scale by 32767 and truncate, so 0.5 becomes 16383, while
// 16384 read as float is exactly 0.5.
TEST(SampleConversion, EveryPairFollowsTheRule) {
  for (const ConversionCase& c : kConversions) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    std::vector<uint8_t> in = Encode(c.from, c.in);
    std::vector<uint8_t> expected = Encode(c.to, c.out);
    // The filler makes a sample that was never written show up as a mismatch, which zeros could
    // hide.
    std::vector<uint8_t> out(expected.size(), 0xCD);
    ASSERT_TRUE(Oz3::ConvertSamples(in.data(), c.from, out.data(), c.to, c.in.size()));
    EXPECT_EQ(out, expected);
  }
}

TEST(SampleConversion, FourBitAndUnknownCodesConvertNothing) {
  uint8_t in[4] = {1, 2, 3, 4}, out[4] = {};
  // Each bad code is tried as source and as target, with the valid code 3 on the other side, so
  // both arguments have to be checked.
  for (int bad : {0, 7, 8, 9, -1}) {
    EXPECT_FALSE(Oz3::ConvertSamples(in, bad, out, 3, 2));
    EXPECT_FALSE(Oz3::ConvertSamples(in, 3, out, bad, 2));
  }
  // Code 7 has a known size even though it cannot be converted, so a positive bit count does not
  // mean that ConvertSamples accepts the code.
  EXPECT_EQ(Oz3::GetBitsPerSample(7), 4);
  EXPECT_EQ(Oz3::GetBitsPerSample(9), -1);
}

// A big-endian 16-bit loader read as little-endian swaps each sample's bytes, nothing else.
TEST(SampleConversion, BigEndianReadAsLittleEndianSwapsBytes) {
  std::vector<uint8_t> data = {0x01, 0x02, 0x03, 0x04};
  MemSoundLoader loader(data.data(), 4, 1, 8000, 2);
  uint8_t out[4];
  ASSERT_EQ(loader.ReadInterleavedAs(out, 2, 3), 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{0x02, 0x01, 0x04, 0x03}));
}

// The expected value of sample i of a test ramp after the conversion, computed sample by
// sample through ConvertSamples itself (which the table above pins down).
std::vector<uint8_t> ConvertOneByOne(const std::vector<uint8_t>& in, int from, int to, size_t count) {
  // Whole bytes per sample, which holds for codes 1 to 6 only; the 4 bits of code 7 would divide
  // to 0.
  int inSize = Oz3::GetBitsPerSample(from) / 8, outSize = Oz3::GetBitsPerSample(to) / 8;
  std::vector<uint8_t> out(count * outSize);
  for (size_t i = 0; i < count; ++i)
    Oz3::ConvertSamples(in.data() + i * inSize, from, out.data() + i * outSize, to, 1);
  return out;
}

// The ramp repeats every 509 samples, a prime, so it never falls in step with power-of-two chunks,
// and a chunk that is repeated or misplaced changes the data. Its values stay inside the range of
// every format, so nothing clips here.
std::vector<uint8_t> Ramp(int format, size_t samples) {
  std::vector<uint8_t> out(samples * (Oz3::GetBitsPerSample(format) / 8));
  for (size_t i = 0; i < samples; ++i) {
    // The cast to int comes before the subtraction because i is unsigned and would wrap below 254.
    // Sample 0 gives -254/256, sample 254 gives 0.
    double x = static_cast<double>(static_cast<int>(i % 509) - 254) / 256.0;  // -0.99 .. 0.99
    uint8_t* p = out.data() + i * (Oz3::GetBitsPerSample(format) / 8);
    switch (format) {
      case 1: *p = static_cast<uint8_t>(x * 127 + 128); break;
      // The int8_t step keeps the negative half defined: the lowest value, -126, is stored as
      // 0x82.
      case 2: *p = static_cast<uint8_t>(static_cast<int8_t>(x * 127)); break;
      case 3:
      case 4: {
        auto b = Bytes16({static_cast<int16_t>(x * 32000)}, format == 4);
        std::memcpy(p, b.data(), 2);
        break;
      }
      default: {
        auto b = BytesF({static_cast<float>(x)}, format == 6);
        std::memcpy(p, b.data(), 4);
      }
    }
  }
  return out;
}

// Interleaved and planar converting reads, for every pair, at frame counts below, at and
// beyond one 4096-byte scratch chunk: wider and same-size reads convert in place, narrower
// ones go through the scratch.
TEST(SampleConversion, ConvertingReadsMatchSampleBySample) {
  for (int channels : {1, 2}) {
    // 4096 bytes hold 1024 floats or 2048 16-bit samples, so in mono 1023 to 1025 straddle the
    // edge for floats and 2048 fills it exactly for 16-bit. 4097 and 9001 need several chunks with
    // a short last one.
    for (int frames : {1, 1023, 1024, 1025, 2048, 4097, 9001}) {
      for (int from = 1; from <= 6; ++from) {
        // Equal codes run too, a pairing that the table above leaves out.
        for (int to = 1; to <= 6; ++to) {
          SCOPED_TRACE(testing::Message() << channels << "ch " << frames << " frames " << from
                                          << " -> " << to);
          size_t samples = static_cast<size_t>(frames) * channels;
          std::vector<uint8_t> source = Ramp(from, samples);
          std::vector<uint8_t> expected = ConvertOneByOne(source, from, to, samples);
          MemSoundLoader interleaved(source.data(), from, channels, 22050, frames);
          size_t outSize = Oz3::GetBitsPerSample(to) / 8;
          size_t inSize = Oz3::GetBitsPerSample(from) / 8;
          // Sized for the wider of the two formats, so source samples also fit before they are
          // narrowed: 1024 mono floats read as 8-bit get 4096 bytes, of which the first 1024 are
          // the result.
          std::vector<uint8_t> out(samples * std::max(inSize, outSize), 0xCD);
          ASSERT_EQ(interleaved.ReadInterleavedAs(out.data(), frames, to), frames);
          out.resize(samples * outSize);
          ASSERT_EQ(out, expected);

          // Planar: the memory loader's interleaved data split through the default bridge.
          MemSoundLoader planarSource(source.data(), from, channels, 22050, frames);
          std::vector<std::vector<uint8_t>> planes(
              channels, std::vector<uint8_t>(frames * std::max(inSize, outSize), 0xCD));
          // Mono has no second plane, so planes[1] must not be touched.
          void* pointers[2] = {planes[0].data(), channels > 1 ? planes[1].data() : nullptr};
          ASSERT_EQ(planarSource.ReadPlanarAs(pointers, frames, to), frames);
          // Sample c of frame i sits at i * channels + c in the interleaved data; in stereo, the
          // right sample of frame 3 is number 7.
          for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
              ASSERT_EQ(std::memcmp(planes[c].data() + i * outSize,
                                    expected.data() + (static_cast<size_t>(i) * channels + c) * outSize,
                                    outSize),
                        0)
                  << "channel " << c << " frame " << i;
        }
      }
    }
  }
}

// An unsigned 8-bit stereo loader read as 16-bit fills exactly 4 bytes per frame.
TEST(SampleConversion, WideningFillsExactlyTheTargetFrames) {
  std::vector<uint8_t> data = {0, 255, 128, 64};
  MemSoundLoader loader(data.data(), 1, 2, 8000, 2);
  // Two stereo frames of 16 bits take 8 bytes; the last 4 are a guard that must keep its filler.
  std::vector<uint8_t> out(12, 0xCD);
  ASSERT_EQ(loader.ReadInterleavedAs(out.data(), 2, 3), 2);
  // 0 becomes -32768 (00 80), 255 becomes 32512 (00 7F), 128 becomes 0 and 64 becomes -16384 (00
  // C0).
  EXPECT_EQ(out, (std::vector<uint8_t>{0x00, 0x80, 0x00, 0x7F, 0x00, 0x00, 0x00, 0xC0, 0xCD,
                                       0xCD, 0xCD, 0xCD}));
}

TEST(MemSoundLoader, ReadsTheRemainderThenNothing) {
  std::vector<int16_t> data = {1, 2, 3, 4, 5, 6};
  MemSoundLoader loader(data.data(), 3, 2, 11025, 3);
  Oz3::SoundFormat f = loader.Format();
  EXPECT_EQ(f.format, 3);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 11025);
  EXPECT_EQ(f.samples, 3);
  int16_t out[8] = {};
  EXPECT_EQ(loader.ReadInterleaved(out, 2), 2);
  // Two stereo frames filled four values, hence the offset. Five frames would need ten values
  // where only four are left, so the loader must cut the request to the one remaining frame before
  // it writes.
  EXPECT_EQ(loader.ReadInterleaved(out + 4, 5), 1);
  EXPECT_EQ(out[5], 6);
  EXPECT_EQ(loader.ReadInterleaved(out, 5), 0);
}

// The arrays have no terminating zero, so the factory may look at these four bytes only and must
// not treat them as a C string.
TEST(SoundLoaderFactory, PicksByExactlyFourCaseSensitiveBytes) {
  const uint8_t riff[4] = {'R', 'I', 'F', 'F'}, ogg[4] = {'O', 'g', 'g', 'S'},
                lower[4] = {'r', 'i', 'f', 'f'}, other[4] = {'F', 'O', 'R', 'M'};
  EXPECT_NE(Oz3::CreateSoundLoader(riff), nullptr);
  EXPECT_NE(Oz3::CreateSoundLoader(ogg), nullptr);
  EXPECT_EQ(Oz3::CreateSoundLoader(lower), nullptr);
  EXPECT_EQ(Oz3::CreateSoundLoader(other), nullptr);
}

}  // namespace
