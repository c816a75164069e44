// The WAV decoder: hand-made headers (chunk order, padding, unsupported formats, sizes
// that do not fit the file), files written by sox, and reads that stop at the data's end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/core/memory_file.h"
#include "engine/sound/wav_loader.h"
#include "tests/engine/sound/sound_test_support.h"
#include "tests/support/temp_dir.h"
#include "tools/wav_writer.h"

namespace {

using tools::WavChunk;
using tools::WavFile;
using tools::WavFmtBytes;

// Builds WAV files in memory or has sox write them, opens them with WAVLoader and compares the
// format, the printed line and the decoded bytes with what is expected. The header table drives
// one test, while the others build their own files and go on to read, seek and clone. A loader has
// to open its file before its format or samples are asked for. The byte pattern repeats only after
// 256 bytes, so a read from a slightly wrong offset does not match.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> file;
  bool opens;
  // Format is 1 for 8-bit and 3 for 16-bit samples. Samples counts frames, not single values: 4000
  // bytes of 16-bit stereo are 4000 / 4 = 1000. For a file that must not open these stay 0 and are
  // not compared.
  int format, channels, rate, samples;
  const char* message;  // the one line printed, or "" for none
};

std::vector<HeaderCase> HeaderCases() {
  auto fmt16s = WavFmtBytes(1, 2, 22050, 16);
  std::vector<HeaderCase> cases;
  cases.push_back({"stereo 16-bit, 4000 data bytes", WavFile({{"fmt ", fmt16s}, {"data", Pattern(4000)}}),
                   true, 3, 2, 22050, 1000, ""});
  cases.push_back({"mono 8-bit", WavFile({{"fmt ", WavFmtBytes(1, 1, 8000, 8)}, {"data", Pattern(301)}}),
                   true, 1, 1, 8000, 301, ""});
  // RIFF chunks start on even offsets, so 13 bytes are followed by a pad byte. A loader that
  // skipped just 13 would look for fmt one byte early.
  cases.push_back({"odd LIST chunk before fmt",
                   WavFile({{"LIST", Pattern(13)}, {"fmt ", fmt16s}, {"data", Pattern(40)}}), true, 3,
                   2, 22050, 10, ""});
  // The two zero bytes are an extension length of 0, making the chunk 18 bytes. The loader must
  // step over them to reach the data.
  auto fmt18 = WavFmtBytes(1, 1, 44100, 16);
  fmt18.push_back(0);
  fmt18.push_back(0);
  cases.push_back({"fmt chunk with an extension", WavFile({{"fmt ", fmt18}, {"data", Pattern(20)}}), true, 3,
                   1, 44100, 10, ""});
  cases.push_back({"data before fmt", WavFile({{"data", Pattern(8)}, {"fmt ", fmt16s}}), false, 0, 0, 0, 0,
                   "fmt chunk not found before data chunk\n"});
  cases.push_back({"float format 3", WavFile({{"fmt ", WavFmtBytes(3, 1, 8000, 32)}, {"data", Pattern(8)}}),
                   false, 0, 0, 0, 0, "Only uncompressed signed 8/16 bit PCM wav files supported\n"});
  cases.push_back({"extensible format 0xFFFE",
                   WavFile({{"fmt ", WavFmtBytes(0xFFFE, 2, 8000, 16)}, {"data", Pattern(8)}}), false, 0, 0,
                   0, 0, "Only uncompressed signed 8/16 bit PCM wav files supported\n"});
  cases.push_back({"24-bit PCM", WavFile({{"fmt ", WavFmtBytes(1, 1, 8000, 24)}, {"data", Pattern(9)}}), false,
                   0, 0, 0, 0, "Only uncompressed signed 8/16 bit PCM wav files supported\n"});
  // With no channels a frame would be zero bytes long, and the data size could not be divided into
  // frames.
  cases.push_back({"0 channels", WavFile({{"fmt ", WavFmtBytes(1, 0, 8000, 16)}, {"data", Pattern(8)}}), false,
                   0, 0, 0, 0, "Only uncompressed signed 8/16 bit PCM wav files supported\n"});
  auto fmtShort = WavFmtBytes(1, 1, 8000, 16);
  // Cuts off the last two bytes, which hold the bits per sample.
  fmtShort.resize(14);
  cases.push_back({"fmt chunk under 16 bytes", WavFile({{"fmt ", fmtShort}, {"data", Pattern(8)}}), false, 0,
                   0, 0, 0, "Short read on fmt subchunk\n"});
  // One byte short of the 12-byte RIFF header; this refusal prints nothing.
  cases.push_back({"file of 11 bytes", std::vector<uint8_t>{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'},
                   false, 0, 0, 0, 0, ""});
  auto wrongMagic = WavFile({{"fmt ", fmt16s}, {"data", Pattern(8)}});
  // Offset 8 is the form type, after "RIFF" and the size. The message shows both tags as
  // little-endian words, so "AVI " reads 20495641.
  std::memcpy(wrongMagic.data() + 8, "AVI ", 4);
  cases.push_back({"not WAVE", wrongMagic, false, 0, 0, 0, 0, "Invalid wave header (46464952 20495641)\n"});
  cases.push_back({"no data chunk", WavFile({{"fmt ", fmt16s}}), false, 0, 0, 0, 0, "Short read on subchunk\n"});
  // The third value replaces the size written in the chunk's header. Rounded up to even in 32
  // bits, 0xFFFFFFFF would become 0, and the skip would not move at all.
  cases.push_back({"chunk size past the end", WavFile({{"junk", Pattern(4), 0xFFFFFFFFu}, {"fmt ", fmt16s}}),
                   false, 0, 0, 0, 0, "Short read on subchunk\n"});
  // The size claims 1000000 bytes but 400 are there, so the count comes from the file: 400 / 4 =
  // 100 frames.
  cases.push_back({"data larger than the file",
                   WavFile({{"fmt ", fmt16s}, {"data", Pattern(400), 1000000u}}), true, 3, 2, 22050, 100, ""});
  return cases;
}

TEST(WAVLoader, HandMadeHeaders) {
  for (HeaderCase& c : HeaderCases()) {
    SCOPED_TRACE(c.name);
    Oz3::WAVLoader loader;
    // Passing true hands the file to the loader, so the test does not delete it, even when the
    // open fails.
    auto* file = new Oz3::MemoryFile(c.file);
    testing::internal::CaptureStdout();
    bool opened = loader.OpenFile(file, true);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(printed, c.message);
    if (!opened) continue;
    Oz3::SoundFormat f = loader.Format();
    EXPECT_EQ(f.format, c.format);
    EXPECT_EQ(f.channels, c.channels);
    EXPECT_EQ(f.rate, c.rate);
    EXPECT_EQ(f.samples, c.samples);
  }
}

// Reads stop at the end of the data chunk, even with more chunks behind it, and never
// hand out bytes the file does not hold.
TEST(WAVLoader, ReadsStopAtTheEndOfTheData) {
  std::vector<uint8_t> data = Pattern(10);
  auto bytes = WavFile({{"fmt ", WavFmtBytes(1, 1, 8000, 16)}, {"data", data}, {"LIST", Pattern(64)}});
  Oz3::WAVLoader loader;
  ASSERT_TRUE(loader.OpenFile(new Oz3::MemoryFile(bytes), true));
  // The filler shows whether a read writes past the frames it reports.
  std::vector<uint8_t> out(4000, 0xEE);
  // Ten bytes of 16-bit mono are 5 frames, however many are asked for. Running on into the LIST
  // chunk would overwrite out[10].
  EXPECT_EQ(loader.ReadInterleaved(out.data(), 100), 5);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), out.begin()));
  EXPECT_EQ(out[10], 0xEE);
  EXPECT_EQ(loader.ReadInterleaved(out.data(), 100), 0);

  // Claims 4000 bytes and holds 402. At 4 bytes a frame that is 100 whole frames, and the 2 bytes
  // left over are not counted.
  auto truncated = WavFile({{"fmt ", WavFmtBytes(1, 2, 8000, 16)}, {"data", Pattern(402), 4000u}});
  Oz3::WAVLoader short_;
  ASSERT_TRUE(short_.OpenFile(new Oz3::MemoryFile(truncated), true));
  EXPECT_EQ(short_.Format().samples, 100);
  EXPECT_EQ(short_.ReadInterleaved(out.data(), 1000), 100);
}

TEST(WAVLoader, SeekTellAndCloneShareThePosition) {
  auto bytes = WavFile({{"fmt ", WavFmtBytes(1, 2, 8000, 16)}, {"data", Pattern(400)}});
  Oz3::WAVLoader loader;
  ASSERT_TRUE(loader.OpenFile(new Oz3::MemoryFile(bytes), true));
  EXPECT_EQ(loader.Seek(30), 30);
  EXPECT_EQ(loader.Tell(), 30);
  std::unique_ptr<Oz3::SoundLoader> copy = loader.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Tell(), 30);
  uint8_t a[16], b[16];
  ASSERT_EQ(loader.ReadInterleaved(a, 4), 4);
  // Both reads must give frames 30 to 33. If the copy moved along with the original, it would give
  // frames 34 to 37 here.
  ASSERT_EQ(copy->ReadInterleaved(b, 4), 4);
  EXPECT_EQ(std::memcmp(a, b, 16), 0);
  // Frame 30 starts at byte 30 * 4 = 120 of the data.
  EXPECT_EQ(std::memcmp(a, Pattern(400).data() + 120, 16), 0);
  EXPECT_EQ(loader.Seek(1000), 100);  // held to the data
}

// Files written by another program: sox's unsigned 8-bit and signed 16-bit, mono and
// stereo, decode to the same samples sox writes as raw data.
TEST(WAVLoader, ReadsWhatSoxWrites) {
  oztest::TempDir dir;
  struct Variant {
    const char* encoding;
    int bits, channels, format;
  } variants[] = {{"unsigned-integer", 8, 1, 1},
                  {"unsigned-integer", 8, 2, 1},
                  {"signed-integer", 16, 1, 3},
                  {"signed-integer", 16, 2, 3}};
  for (const Variant& v : variants) {
    SCOPED_TRACE(testing::Message() << v.encoding << " " << v.channels);
    std::string wav = dir.file("sox.wav"), raw = dir.file("sox.raw");
    // Used for both commands, so that the raw file has the same rate, width and encoding as the
    // WAV and can be compared byte for byte.
    std::string spec = " -r 11025 -c " + std::to_string(v.channels) + " -b " + std::to_string(v.bits) +
                       " -e " + v.encoding + " ";
    ASSERT_EQ(oztest::RunCommand("sox -n" + spec + wav + " synth 0.2 sine 440 sine 660 2>/dev/null"), 0);
    ASSERT_EQ(oztest::RunCommand("sox " + wav + " -t raw" + spec + raw + " 2>/dev/null"), 0);
    std::vector<unsigned char> expected = oztest::ReadBytes(raw);
    Oz3::WAVLoader loader;
    ASSERT_TRUE(loader.OpenFile(Oz3::GetFileSystem().Open(wav, "r").release(), true));
    Oz3::SoundFormat f = loader.Format();
    EXPECT_EQ(f.format, v.format);
    EXPECT_EQ(f.channels, v.channels);
    EXPECT_EQ(f.rate, 11025);
    // 0.2 seconds at 11025 Hz are 2205 frames.
    EXPECT_EQ(f.samples, 2205);
    std::vector<unsigned char> got(expected.size() + 64);
    // Asks for far more frames than the buffer holds, so it relies on the read stopping at the end
    // of the data.
    int frames = loader.ReadInterleaved(got.data(), 100000);
    EXPECT_EQ(frames, 2205);
    // Cut to the bytes actually decoded, so the comparison checks the length as well as the
    // content.
    got.resize(Oz3::FrameBytes(frames, f.format, f.channels));
    EXPECT_EQ(got, expected);
  }
}

}  // namespace
