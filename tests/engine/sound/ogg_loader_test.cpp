// The Ogg Vorbis decoder against vorbisfile's own output and oggdec's, on chained,
// truncated and unseekable files.
#include <gtest/gtest.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/sound/ogg_loader.h"
#include "engine/sound/sample_convert.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/ogg_writer.h"

namespace {

using Planes = std::vector<std::vector<float>>;

// The noise is seeded with a constant, so equal arguments give equal samples. Links that are
// joined into one chained file need different serials, since Ogg tells its logical streams apart
// by them.
std::vector<uint8_t> EncodeSine(int channels, int frames, int rate, int serial) {
  return tools::EncodeOggVorbis(oztest::NoisySine(channels, frames, 100.0), rate, 0.3f, serial);
}

// Everything vorbisfile itself decodes from the file, planar.
Planes ReferenceDecode(const std::string& path, int channels) {
  OggVorbis_File vf;
  Planes out(channels);
  // A failed open gives back empty planes, so callers check the size of the other side before
  // comparing, or two empty results would pass as equal.
  if (ov_fopen(path.c_str(), &vf) != 0) return out;
  for (;;) {
    // vorbisfile owns these planes and reuses them on the next read, so the samples are copied out
    // before the loop goes round.
    float** pcm;
    int link;
    long got = ov_read_float(&vf, &pcm, 4096, &link);
    // OV_HOLE is negative too, so it has to be tested before the check below, which would end the
    // decode at a gap in the data instead of going on after it.
    if (got == OV_HOLE) continue;
    if (got <= 0) break;
    // Copies the first planes of whatever link is being decoded, so asking for 1 channel takes the
    // left one of a stereo link. The count must not exceed the channels of any link in the file.
    for (int c = 0; c < channels; ++c) out[c].insert(out[c].end(), pcm[c], pcm[c] + got);
  }
  ov_clear(&vf);
  return out;
}

// Reads from the loader's current position to its end and leaves it there; a second pass needs a
// Seek first. The step is in frames per channel.
Planes DecodeAll(Oz3::SoundLoader& loader, int channels, int step = 1000) {
  Planes out(channels);
  std::vector<std::vector<float>> chunk(channels, std::vector<float>(step));
  std::vector<void*> pointers;
  for (auto& c : chunk) pointers.push_back(c.data());
  for (;;) {
    int got = loader.ReadPlanar(pointers.data(), step);
    if (got <= 0) break;
    // Only the first got frames are new; the rest of the chunk still holds the previous read. With
    // full reads of 777, a file of 30000 frames ends on one of 474.
    for (int c = 0; c < channels; ++c) out[c].insert(out[c].end(), chunk[c].begin(), chunk[c].begin() + got);
  }
  return out;
}

// A file that does not report itself seekable, as a pipe would not.
class UnseekableFile final : public Oz3::IFile {
 public:
  explicit UnseekableFile(std::unique_ptr<Oz3::IFile> inner) : inner_(std::move(inner)) {}
  // Clears just the one flag. Seek below still reaches the inner file, so a loader has to go by
  // the caps to treat this file as a pipe.
  uint32_t GetCaps() const override { return inner_->GetCaps() & ~kSeekable; }
  const std::string& GetPath() const override { return inner_->GetPath(); }
  uint64_t Read(void* b, uint64_t n) override { return inner_->Read(b, n); }
  uint64_t Write(const void* b, uint64_t n) override { return inner_->Write(b, n); }
  uint64_t Tell() const override { return inner_->Tell(); }
  bool Seek(uint64_t p) override { return inner_->Seek(p); }
  uint64_t GetSize() override { return inner_->GetSize(); }
  // Wraps the inner copy again, or a clone would report itself seekable.
  std::unique_ptr<IFile> Clone() override { return std::make_unique<UnseekableFile>(inner_->Clone()); }

 private:
  std::unique_ptr<Oz3::IFile> inner_;
};

class OggLoaderTest : public testing::Test {
 protected:
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = dir_.file(name);
    oztest::WriteBytes(path, bytes);
    return path;
  }
  // Gives up ownership: the raw pointer goes straight into OpenFile, and the tests never delete
  // it.
  static Oz3::IFile* OpenPath(const std::string& path) {
    return Oz3::GetFileSystem().Open(path, "r").release();
  }
  oztest::TempDir dir_;
};

TEST_F(OggLoaderTest, FloatOutputEqualsVorbisfile) {
  std::string path = Write("sine.ogg", EncodeSine(2, 30000, 44100, 7));
  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(OpenPath(path), true));
  Oz3::SoundFormat f = loader.Format();
  EXPECT_EQ(f.format, 5);
  EXPECT_EQ(f.channels, 2);
  EXPECT_EQ(f.rate, 44100);
  EXPECT_EQ(f.samples, 30000);
  Planes ours = DecodeAll(loader, 2, 777);
  Planes reference = ReferenceDecode(path, 2);
  // Also makes sure that the comparison below is not between two empty decodes.
  ASSERT_EQ(ours[0].size(), 30000u);
  EXPECT_EQ(ours, reference);
  EXPECT_EQ(loader.Tell(), 30000);
}

TEST_F(OggLoaderTest, Signed16BitWithinTwoStepsOfOggdec) {
  std::string path = Write("sine.ogg", EncodeSine(2, 20000, 22050, 3));
  std::string raw = dir_.file("sine.raw");
  // Needs oggdec on the path. It writes headerless signed 16-bit little-endian samples, which the
  // memcpy below takes over as they are, so the host must be little-endian too.
  ASSERT_EQ(oztest::RunCommand("oggdec -Q -R -b 16 -e 0 -s 1 -o " + raw + " " + path), 0);
  std::vector<unsigned char> bytes = oztest::ReadBytes(raw);
  std::vector<int16_t> expected(bytes.size() / 2);
  std::memcpy(expected.data(), bytes.data(), expected.size() * 2);

  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(OpenPath(path), true));
  std::vector<int16_t> ours(expected.size() + 16);
  int frames = loader.ReadInterleavedAs(ours.data(), 30000, 3);
  ASSERT_EQ(static_cast<size_t>(frames) * 2, expected.size());
  int worst = 0;
  // Both samples are promoted to int before the subtraction, so even a difference of 65535 does
  // not overflow.
  for (size_t i = 0; i < expected.size(); ++i) worst = std::max(worst, std::abs(ours[i] - expected[i]));
  EXPECT_LE(worst, 2);
}

// Reads in another format come straight from the decoder, in pieces that cut through its
// packets: every piece size and format gives the floats of a plain read, converted.
TEST_F(OggLoaderTest, ConvertedReadsOfAnyPieceSizeAreTheFloatsConverted) {
  constexpr int kFrames = 9000;
  for (int channels : {1, 2}) {
    const std::string path = Write("pieces.ogg", EncodeSine(channels, kFrames, 22050, 10 + channels));
    Oz3::OggLoader plain;
    ASSERT_TRUE(plain.OpenFile(OpenPath(path), true));
    std::vector<float> floats(static_cast<size_t>(kFrames) * channels);
    ASSERT_EQ(plain.ReadInterleaved(floats.data(), kFrames), kFrames);
    // 5 is left out because it is the float format of the plain read, the source of the conversion
    // below.
    for (int format : {1, 2, 3, 4, 6}) {
      std::vector<uint8_t> expected(Oz3::FrameBytes(kFrames, format, channels));
      Oz3::ConvertSamples(floats.data(), 5, expected.data(), format, floats.size());
      for (int piece : {37, 511, 1000, 4097}) {
        Oz3::OggLoader loader;
        ASSERT_TRUE(loader.OpenFile(OpenPath(path), true));
        // One spare piece lets each read ask for a full piece, even the last one that returns
        // nothing: pieces of 4097 are requested at frames 0, 4097, 8194 and finally 9000. The 0xee
        // filling makes bytes that were never written show up in the comparison.
        std::vector<uint8_t> ours(Oz3::FrameBytes(kFrames + piece, format, channels), 0xee);
        int done = 0, got;
        while ((got = loader.ReadInterleavedAs(ours.data() + Oz3::FrameBytes(done, format, channels),
                                               piece, format)) > 0)
          done += got;
        EXPECT_EQ(done, kFrames) << channels << " " << format << " " << piece;
        // Drops the spare piece, so that only the bytes of the real frames are compared.
        ours.resize(expected.size());
        EXPECT_EQ(ours, expected) << channels << " channels, format " << format << ", pieces of "
                                  << piece;
      }
    }
  }
}

// Later links with more channels than the first must not write past buffers sized for
// the first; fewer channels leave the missing ones silent.
TEST_F(OggLoaderTest, ChainedLinksKeepTheFirstLinksChannels) {
  std::vector<uint8_t> monoThenStereo = EncodeSine(1, 50000, 22050, 1);
  std::vector<uint8_t> stereo = EncodeSine(2, 60000, 22050, 2);
  // Ogg files are chained by plain concatenation; the claimed length is then the sum over the
  // links, 50000 + 60000 frames.
  monoThenStereo.insert(monoThenStereo.end(), stereo.begin(), stereo.end());
  std::string path = Write("chain.ogg", monoThenStereo);
  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(OpenPath(path), true));
  EXPECT_EQ(loader.Format().channels, 1);
  EXPECT_EQ(loader.Format().samples, 110000);
  Planes ours = DecodeAll(loader, 1);
  ASSERT_EQ(ours[0].size(), 110000u);
  Planes reference = ReferenceDecode(path, 1);
  EXPECT_EQ(ours[0], reference[0]);

  std::vector<uint8_t> stereoThenMono = EncodeSine(2, 50000, 22050, 3);
  std::vector<uint8_t> mono = EncodeSine(1, 60000, 22050, 4);
  stereoThenMono.insert(stereoThenMono.end(), mono.begin(), mono.end());
  Oz3::OggLoader second;
  ASSERT_TRUE(second.OpenFile(new Oz3::MemoryFile(stereoThenMono), true));
  Planes both = DecodeAll(second, 2);
  ASSERT_EQ(both[1].size(), 110000u);
  // The mono link starts at frame 50000; from there the second plane must be zeros, not leftovers
  // of the stereo link.
  for (size_t i = 50000; i < 110000; ++i) ASSERT_EQ(both[1][i], 0.0f) << i;
  // The mono samples land in the first plane, so the zeros above are not just a link that decoded
  // to silence.
  EXPECT_NE(both[0][80000], 0.0f);
}

TEST_F(OggLoaderTest, TruncatedFilesDecodeWhatTheyHold) {
  std::vector<uint8_t> whole = EncodeSine(2, 200000, 44100, 5);
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() * 7 / 10);
  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(new Oz3::MemoryFile(cut), true));
  Planes ours = DecodeAll(loader, 2);
  // The bounds are loose because 70 percent of the bytes is not exactly 70 percent of the frames.
  EXPECT_GT(ours[0].size(), 50000u);
  EXPECT_LT(ours[0].size(), 200000u);

  // 60 bytes hold the first Ogg page, 58 bytes with the Vorbis identification header, but not the
  // comment and setup headers that decoding needs, so opening must fail.
  std::vector<uint8_t> headersOnly(whole.begin(), whole.begin() + 60);
  Oz3::OggLoader broken;
  EXPECT_FALSE(broken.OpenFile(new Oz3::MemoryFile(headersOnly), true));
}

// An unseekable file has no known length; rewinding it for a loop reopens it by path.
TEST_F(OggLoaderTest, UnseekableFileStreamsAndRewindsByReopening) {
  std::string path = Write("pipe.ogg", EncodeSine(1, 12000, 22050, 6));
  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(new UnseekableFile(Oz3::GetFileSystem().Open(path, "r")), true));
  EXPECT_EQ(loader.Format().samples, -1);
  Planes first = DecodeAll(loader, 1);
  ASSERT_EQ(first[0].size(), 12000u);
  EXPECT_EQ(loader.Seek(0), 0);
  Planes again = DecodeAll(loader, 1);
  EXPECT_EQ(again, first);
}

TEST_F(OggLoaderTest, CloneStartsAtTheBeginning) {
  std::string path = Write("sine.ogg", EncodeSine(2, 9000, 22050, 8));
  Oz3::OggLoader loader;
  ASSERT_TRUE(loader.OpenFile(OpenPath(path), true));
  float a[4000], b[4000];
  void* pointers[2] = {a, b};
  // Moves the original to frame 4000 of 9000 first, so a clone that took over its position would
  // be noticed.
  ASSERT_EQ(loader.ReadPlanar(pointers, 4000), 4000);
  std::unique_ptr<Oz3::SoundLoader> copy = loader.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Tell(), 0);
  Planes fromCopy = DecodeAll(*copy, 2);
  EXPECT_EQ(fromCopy, ReferenceDecode(path, 2));
  // Decoding the copy to its end must not move the original, which would happen if both read
  // through one file position.
  EXPECT_EQ(loader.Tell(), 4000);
  EXPECT_EQ(loader.Seek(100), 100);
  EXPECT_EQ(loader.Tell(), 100);
}

}  // namespace
