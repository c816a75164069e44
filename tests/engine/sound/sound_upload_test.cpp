// Whole uploads of loaders whose claimed length is right, too long or too short, with the
// room taken at once or grown past a lowered limit; and the decoder's planes interleaved
// straight into words, against interleaving first and converting.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/sound/al_backend.h"
#include "engine/sound/sample_convert.h"
#include "engine/sound/sound_loader.h"
#include "tests/engine/sound/sound_test_support.h"

namespace {

using oztest::Loopback;

// Mono 16-bit frames in memory that claim another length than they hold.
class ClaimingLoader final : public Oz3::BasicSoundLoader {
 public:
  ClaimingLoader(const std::vector<int16_t>& held, int claimed)
      : inner_(held.data(), Oz3::kSampleS16, 1, Loopback::kRate, static_cast<int>(held.size())),
        claimed_(claimed) {}
  int ReadInterleaved(void* buffer, int frames) override {
    return inner_.ReadInterleaved(buffer, frames);
  }
  int GetFormat(int& format, int& channels, int& rate, int& samples) override {
    inner_.GetFormat(format, channels, rate, samples);
    samples = claimed_;
    return samples;
  }

 private:
  Oz3::MemSoundLoader inner_;
  int claimed_;
};

class SoundUploadTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Loopback::Start()); }
  void TearDown() override { Oz3::SetUploadClaimLimitForTesting(0); }
  oztest::VoiceTableScope scope_;
};

// Past one read of 65 536 frames, so a grown buffer keeps what the first read wrote.
TEST_F(SoundUploadTest, UploadsTheFramesHeldUpToTheClaim) {
  constexpr int kHeld = 70001;
  std::vector<int16_t> held(kHeld);
  for (int i = 0; i < kHeld; ++i) held[i] = static_cast<int16_t>((i * 37) % 20000 - 10000);
  const struct {
    int claimed;
    int64_t limit;  // 0: the default
    const char* what;
  } kCases[] = {
      {kHeld, 0, "true claim, room at once"},
      {kHeld, 1000, "true claim, grown twice"},
      {kHeld + 1, 0, "one frame too many, room at once"},
      {500000000, 0, "a gigabyte claimed, room up to the limit"},
      {100000, 1000, "too long, grown"},
      {30000, 1000, "too short: the claim is the end"},
      {30000, 0, "too short, room at once"},
      {0, 0, "nothing claimed"},
  };
  for (const auto& c : kCases) {
    Oz3::SetUploadClaimLimitForTesting(c.limit);
    ClaimingLoader loader(held, c.claimed);
    std::unique_ptr<Oz3::ALBuffer> buffer(Oz3::ALBuffer::Create(Oz3::kSampleS16, c.claimed, 1, 0));
    ASSERT_NE(buffer, nullptr) << c.what;
    ASSERT_TRUE(buffer->Upload(loader)) << c.what;
    const int frames = std::min(kHeld, c.claimed);
    ALint size = -1;
    alGetBufferi(buffer->Buffer(), AL_SIZE, &size);
    EXPECT_EQ(size, 2 * frames) << c.what;
    if (frames == 0) continue;

    // What plays is what the loader held.
    Oz3::ALVoice* voice;
    {
      Oz3::SoundLock lock;
      Oz3::VoiceHandle handle;
      voice = static_cast<Oz3::ALVoice*>(Oz3::AllocateVoices(100, 1, handle));
      ASSERT_NE(voice, nullptr);
      voice->SetBuffer(buffer.get(), 0, false);
      voice->SetState(Oz3::kVoicePlaying);
    }
    std::vector<float> left;
    while (static_cast<int>(left.size()) < frames) {
      std::vector<float> both = Loopback::Render(4096);
      for (size_t i = 0; i < both.size(); i += 2) left.push_back(both[i]);
    }
    const float gain = left[1000] / (held[1000] / 32768.0f);
    ASSERT_GT(gain, 0.3f) << c.what;
    int wrong = 0;
    for (int t = 128; t < frames; ++t)
      wrong += std::fabs(left[t] - gain * held[t] / 32768.0f) > 0.002f;
    EXPECT_EQ(wrong, 0) << c.what;
    Oz3::SoundLock lock;
    voice->SetState(Oz3::kVoiceStopped);
  }
}

// Odd frame counts leave a tail past the eight-frame steps; the values include both ends
// of the range, just past them, infinities, NaN and negative zero.
TEST(InterleaveFloatsToWords, GivesTheWordsOfInterleavingAndConverting) {
  const float kEdges[] = {0.0f,      -0.0f,     1.0f,      -1.0f,      0.99999f,
                          1.00003f,  -1.00002f, -1.00006f, 0.5f,       -0.25f,
                          1e-40f,    -1e-40f,   1e30f,     -1e30f,     3e-5f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()};
  constexpr int kEdgeCount = sizeof kEdges / sizeof kEdges[0];
  for (int channels : {1, 2, 3}) {
    for (size_t frames : {0u, 1u, 7u, 8u, 9u, 17u, 67u}) {
      for (int silent = -1; silent < channels; ++silent) {
        std::vector<std::vector<float>> planes(channels, std::vector<float>(frames));
        std::vector<const float*> pointers(channels);
        std::vector<float> interleaved(frames * channels, 0.0f);
        for (int c = 0; c < channels; ++c) {
          for (size_t i = 0; i < frames; ++i) {
            planes[c][i] = kEdges[(i * 5 + c * 3) % kEdgeCount];
            if (c != silent) interleaved[i * channels + c] = planes[c][i];
          }
          pointers[c] = c == silent ? nullptr : planes[c].data();
        }
        std::vector<int16_t> expected(frames * channels + 1, 0x5555);
        Oz3::ConvertSamples(interleaved.data(), Oz3::kSampleF32, expected.data(), Oz3::kSampleS16,
                            interleaved.size());
        std::vector<int16_t> ours(frames * channels + 1, 0x5555);
        Oz3::InterleaveFloatsToWords(pointers.data(), channels, frames, ours.data());
        EXPECT_EQ(ours, expected) << channels << " channels, " << frames << " frames, silent "
                                  << silent;
      }
    }
  }
}

}  // namespace
