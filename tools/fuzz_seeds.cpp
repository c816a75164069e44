/*
 * Generates the starting inputs for fuzzing, small files in each format, in one folder per fuzz
 * target below a common directory. WriteFuzzSeeds creates one collector and hands it to a function
 * per group of formats, which builds the bytes in memory and puts them under a target and a name.
 * The collector remembers a failure while later seeds are still written, and its flag decides the
 * final result. The image group is the exception to building in memory: it writes pictures
 * directly and reads two of them back, so its steps depend on their order.
 */
#include "tools/fuzz_seeds.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/render/gl/device_gl_arb_programs.h"
#include "tools/gui_fuzz_seeds.h"
#include "tools/byte_writer.h"
#include "tools/font_writer.h"
#include "tools/image_writer.h"
#include "tools/language_folder_writer.h"
#include "tools/map_writer.h"
#include "tools/ogg_writer.h"
#include "tools/sample_scene.h"
#include "tools/save_image_writer.h"
#include "tools/scene_author.h"
#include "tools/scene_writer.h"
#include "tools/shared_records_scene.h"
#include "tools/wav_writer.h"
#include "tools/xm_reshape.h"
#include "tools/xm_writer.h"

namespace tools {
namespace {

// The flag only ever goes from true to false, so one failed seed marks the whole run without
// stopping it.
class Seeds {
 public:
  explicit Seeds(std::string dir) : dir_(std::move(dir)) {}
  void Put(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes) {
    // An empty buffer counts as a failed generator: it is reported and no file is written for it.
    if (bytes.empty()) {
      std::fprintf(stderr, "fuzz-seeds: %s/%s came out empty\n", target.c_str(), name.c_str());
      ok_ = false;
      return;
    }
    // The write stands left of the && so that it still runs after an earlier failure; the other
    // way round, one bad seed would suppress all that follow.
    ok_ = WriteFile(Path(target, name), bytes) && ok_;
  }
  void PutText(const std::string& target, const std::string& name, const std::string& text) {
    Put(target, name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string Path(const std::string& target, const std::string& name) const {
    return dir_ + "/" + target + "/" + name;
  }
  bool Ok() const { return ok_; }
  void Fail() { ok_ = false; }

 private:
  std::string dir_;
  bool ok_ = true;
};

// A file that cannot be opened gives an empty vector, with no other sign of the failure.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture with some structure: a gradient with a transparent corner.
Picture Gradient(int w, int h) {
  Picture p(w, h);
  // Red grows along x and green along y while blue stays at 0x80. For a width of 5 the reds are 0,
  // 51, 102, 153 and 204. Alpha is zero where x + y is below 3, which is six pixels of a 5x3
  // picture.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.Set(x, y, uint32_t(x * 255 / w) << 24 | uint32_t(y * 255 / h) << 16 | 0x8000 |
                      (x + y < 3 ? 0 : 0xFF));
  return p;
}

// A DDS header: 32-bit BGRA, or a FourCC code when one is given.
std::vector<uint8_t> DdsHeader(uint32_t w, uint32_t h, uint32_t mips, const char* fourCC, bool cube) {
  ByteWriter out;
  out.Text("DDS ");
  // The header's own size, not counting the four magic bytes before it, so the pixel data starts
  // at byte 128.
  out.U32(124);
  // The basic flags announce caps, height, width and pixel format; 0x20000 says that the mip count
  // is valid.
  out.U32(0x1007 | (mips ? 0x20000 : 0));
  // Height comes before width in this format.
  out.U32(h);
  out.U32(w);
  out.U32(0);
  out.U32(0);
  out.U32(mips);
  for (int i = 0; i < 11; ++i) out.U32(0);
  out.U32(32);
  if (fourCC) {
    // Both branches must fill the same 32-byte pixel format, size field included, or the caps
    // below would shift. Here that is flags, a code of exactly four characters and five zero
    // words.
    out.U32(0x4);
    out.Text(fourCC);
    for (int i = 0; i < 5; ++i) out.U32(0);
  } else {
    // Uncompressed colour with alpha. The masks are in red, green, blue, alpha order, which for a
    // little-endian pixel puts blue in the first byte.
    out.U32(0x41);
    out.U32(0);
    out.U32(32);
    for (uint32_t m : {0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u}) out.U32(m);
  }
  // Mipmapped and cube textures both count as complex, 0x8; a mip chain adds 0x400000.
  out.U32(0x1000 | (mips ? 0x400008 : 0) | (cube ? 0x8 : 0));
  // The cube map bit, 0x200, together with the bits of all six faces, 0xFC00.
  out.U32(cube ? 0xFE00 : 0);
  out.U32(0);
  out.U32(0);
  out.U32(0);
  return out.Take();
}

// Filler that starts 11, 48, 85. The step is odd, so all 256 byte values appear before the
// sequence repeats.
void AppendPattern(std::vector<uint8_t>& out, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(i * 37 + 11));
}

void WriteDdsSeeds(Seeds& s) {
  std::vector<uint8_t> plain = DdsHeader(4, 4, 0, nullptr, false);
  AppendPattern(plain, 4 * 4 * 4);
  s.Put("dds", "bgra_4x4.dds", plain);
  // DXT1 8x8 with its whole chain: 4 + 1 + 1 + 1 blocks.
  std::vector<uint8_t> dxt1 = DdsHeader(8, 8, 4, "DXT1", false);
  // A DXT1 block takes 8 bytes, a DXT3 or DXT5 block 16, so this chain needs 56 bytes.
  AppendPattern(dxt1, 7 * 8);
  s.Put("dds", "dxt1_8x8_mips.dds", dxt1);
  // DXT5 of a size that is not a multiple of 4: 2 x 2 blocks.
  std::vector<uint8_t> dxt5 = DdsHeader(6, 5, 0, "DXT5", false);
  AppendPattern(dxt5, 4 * 16);
  s.Put("dds", "dxt5_6x5.dds", dxt5);
  std::vector<uint8_t> cube = DdsHeader(4, 4, 0, "DXT3", true);
  // Six faces of one 4x4 block each, 96 bytes in all.
  AppendPattern(cube, 6 * 16);
  s.Put("dds", "dxt3_cube.dds", cube);
}

void WriteImageSeeds(Seeds& s) {
  const Picture small = Gradient(5, 3);
  for (const char* ext : {"png", "bmp", "tga", "jpg"}) {
    const std::string path = s.Path("image_library", std::string("gradient_5x3.") + ext);
    if (!WritePicture(path, small)) s.Fail();
  }
  if (!WritePicture(s.Path("image_library", "square_16x16.png"), Gradient(16, 16))) s.Fail();
  // jpga: a colour JPEG and a PNG alpha image, and one without alpha.
  const std::vector<uint8_t> colour = ReadBytes(s.Path("image_library", "gradient_5x3.jpg"));
  // Both parts are read back from files the first loop wrote, so that loop has to run before this.
  const std::vector<uint8_t> alpha = ReadBytes(s.Path("image_library", "gradient_5x3.png"));
  for (bool withAlpha : {true, false}) {
    ByteWriter out;
    out.Text("jpga");
    // With alpha, this word holds the PNG's offset from the start of the file, with bit 30 set.
    // The 8 counts the tag and the word itself: a JPEG of 700 bytes puts the PNG at 708. Without
    // alpha the word is zero.
    out.U32(withAlpha ? static_cast<uint32_t>(8 + colour.size()) | (1u << 30) : 0);
    out.Bytes(colour.data(), colour.size());
    if (withAlpha) out.Bytes(alpha.data(), alpha.size());
    s.Put("jpga", withAlpha ? "with_alpha.jpga" : "colour_only.jpga", out.Take());
  }
}

// The material is added first because the box needs the index it returns. One mesh, one light and
// one camera, each with a single matrix, keep the model small.
SceneFiles TinyScene() {
  SceneAuthor author;
  author.SetComments("tiny");
  const int material = author.AddMaterial("solid", {0.5f, 0.5f, 0.5f}, "Data/textures/a.png",
                                          "ADD SRC_ALPHA ONE_MINUS_SRC_ALPHA", 0.5f);
  author.AddMesh("box", 0, 0, {TranslationMatrix(0, 0, 0)}, BoxMesh(1, 1, 1, material));
  author.AddLight("lamp", 0, 0, {TranslationMatrix(0, 0, 5)}, {1, 1, 1});
  author.AddCamera("Camera001", 0, {CameraMatrix({0, -5, 5}, {0, 0, 0}, {0, 0, 1})}, {45});
  author.AddSideFileEntry({SideFileEntry::kNode, "box*", 1, 0, 0});
  return author.Finish();
}

void WriteSceneSeeds(Seeds& s) {
  const SceneFiles tiny = TinyScene();
  const SceneFiles sample = SampleScene();
  // The same model bytes serve three targets, so each has a minimal and a fuller scene to start
  // from.
  for (const char* target : {"scene_container", "scene_records", "scene_load"}) {
    s.Put(target, "tiny.3dn", WriteSceneModel(tiny.model));
    s.Put(target, "sample.3dn", WriteSceneModel(sample.model));
  }
  // Records naming the same vertex buffer, triangle buffer or track many times over: each
  // past the load's budget, and one within it.
  struct Crafted {
    const char* name;
    SharedRecordsShape shape;
  };
  // The cost lies in the product, not in the file's size: 2000 meshes naming one buffer of 1200
  // vertices amount to 2.4 million vertices if each use is expanded. The last shape comes to only
  // 2400 vertices.
  const Crafted crafted[] = {
      {"shared_vertex_buffer.3dn", {.meshes = 2000, .vertices = 1200}},
      {"shared_triangle_buffer.3dn", {.meshes = 1000, .triangles = 1500}},
      {"shared_track.3dn", {.nodes = 300, .frames = 500}},
      {"chained_track.3dn", {.nodes = 100, .frames = 500, .chained = true}},
      {"shared_within_budget.3dn", {.meshes = 8, .vertices = 300, .nodes = 8, .frames = 40}},
  };
  for (const Crafted& c : crafted) s.Put("scene_load", c.name, WriteSharedRecordsScene(c.shape));
  // This one is made at container level, with no scene behind it: an integer, a text and an empty
  // value, in two identical nodes.
  SceneContainerNode node;
  node.AddInt("count", 3);
  node.AddText("name", "node");
  node.Add("empty", {});
  s.Put("scene_container", "two_nodes.3dn", WriteSceneContainer({node, node}));

  s.Put("material_library", "tiny.3dnmat", WriteMaterialLibrary(tiny.library));
  s.Put("material_library", "sample.3dnmat", WriteMaterialLibrary(sample.library));
  std::vector<LibraryMaterial> versions;
  for (uint32_t v = 1; v <= 3; ++v) {
    LibraryMaterial m;
    m.name = "v" + std::to_string(v);
    m.version = v;
    m.description = "version " + std::to_string(v);
    m.texts = {{"blend", "ADD ONE ONE"}};
    m.AddVector("diffuse", {1, 0.5f, 0.25f, 1});
    m.AddTexture("map16", "Data/textures/b.png");
    // Filled in by hand rather than through an Add helper, so that the list also holds a parameter
    // of type 7.
    LibraryParam other;
    other.key = "unused";
    other.type = 7;
    m.params.push_back(other);
    versions.push_back(m);
  }
  s.Put("material_library", "versions.3dnmat", WriteMaterialLibrary(versions));

  // Names with and without a star and in mixed case, plus two kinds of entry that carry no name.
  const std::vector<SideFileEntry> side = {
      {SideFileEntry::kNode, "Box*", 3, 0, 0},
      {SideFileEntry::kNode, "Board", 1, 0, 0},
      {SideFileEntry::kMaterial, "box02", 0, 1, 5},
      {SideFileEntry::kNoSelfIllum, "", 0, 0, 0},
      {SideFileEntry::kSpreadLayers, "", 0, 0, 0},
  };
  s.PutText("scene_side_file", "all.xml", WriteSideFile(side));
  s.PutText("scene_side_file", "tiny.xml", WriteSideFile(tiny.sideFile));
}

void WriteFontSeeds(Seeds& s) {
  FontSpec spec;
  spec.pixelSize = 8;
  // The order here does not matter, since rendering sorts the codes: the space comes first in both
  // tables and 0xE9, beyond ASCII, last.
  spec.codes = {'A', 'B', 'a', '0', ' ', 0xE9};
  const RenderedFont atlas = RenderFontAtlas(spec);
  const RenderedFont strip = RenderFontStrip(spec);
  s.PutText("font_data", "text.data", FontDataText(atlas));
  s.Put("font_data", "codes.data", FontDataCodeList(strip));
}

void WriteSoundSeeds(Seeds& s) {
  std::vector<uint8_t> bytes8;
  // 8-bit WAV samples are unsigned around 128; an amplitude of 100 keeps them between 28 and 228,
  // clear of wrapping.
  for (int i = 0; i < 64; ++i) bytes8.push_back(static_cast<uint8_t>(128 + 100 * std::sin(i * 0.3)));
  s.Put("wav", "mono8.wav", PcmWav(1, 11025, 8, bytes8));
  std::vector<int16_t> stereo;
  for (int i = 0; i < 64; ++i) {
    // Each turn adds one frame, left sample then right, as interleaved PCM needs: 64 frames make
    // 128 values.
    stereo.push_back(static_cast<int16_t>(20000 * std::sin(i * 0.2)));
    stereo.push_back(static_cast<int16_t>(-20000 * std::sin(i * 0.1)));
  }
  s.Put("wav", "stereo16.wav", PcmWav16(2, 22050, stereo));
  // The LIST chunk stands between format and data, so a reader has to step over it by its size to
  // find the samples.
  s.Put("wav", "list_chunk.wav",
        WavFile({{"fmt ", WavFmtBytes(1, 1, 8000, 16)}, {"LIST", {'I', 'N', 'F', 'O'}},
                 {"data", std::vector<uint8_t>(32, 0x40)}}));

  // A tenth of a second at 22050 Hz.
  std::vector<float> tone(2205);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.5f * std::sin(i * 0.05f);
  const std::vector<uint8_t> mono = EncodeOggVorbis({tone}, 22050, 0.0f, 1);
  const std::vector<uint8_t> stereoOgg = EncodeOggVorbis({tone, tone}, 22050, 0.0f, 2);
  s.Put("ogg", "mono.ogg", mono);
  s.Put("ogg", "stereo.ogg", stereoOgg);
  // Two complete streams end to end form a chained Ogg file; the channel count goes from one to
  // two at the join.
  std::vector<uint8_t> chained = mono;
  chained.insert(chained.end(), stereoOgg.begin(), stereoOgg.end());
  s.Put("ogg", "chained.ogg", chained);
}

// A small module: two channels, one pattern of notes and effects, one looping instrument
// with envelopes.
XmModuleDef SmallModule() {
  XmModuleDef m;
  m.channels = 2;
  m.orders = {0, 1, 0};
  XmPatternDef a(8, 2), b(4, 2);
  // A cell is note, instrument, volume column, effect and parameter, addressed by row and channel.
  // Note 97 is the key-off.
  a.At(0, 0) = {49, 1, 0x40, 0, 0};
  a.At(2, 1) = {61, 1, 0, 0x04, 0x37};
  a.At(4, 0) = {0, 0, 0, 0x0A, 0x0F};
  a.At(6, 0) = {97, 0, 0, 0, 0};
  b.At(0, 1) = {37, 1, 0, 0x03, 0x10};
  // A position jump to order 0, which sends play back to the start from the pattern's last row.
  b.At(3, 0) = {0, 0, 0, 0x0B, 0x00};
  m.patterns = {a, b};
  XmInstrumentDef inst;
  inst.name = "square";
  inst.samples.push_back(XmWaveSample(XmWave::kSquare, false, 16, 4, true));
  inst.volumeEnvelope.points = {{0, 64}, {8, 32}, {16, 48}};
  inst.volumeEnvelope.on = true;
  inst.volumeEnvelope.sustain = true;
  // The index of a point, not a tick: the envelope holds at tick 8, volume 32, until the key-off
  // releases it.
  inst.volumeEnvelope.sustainPoint = 1;
  inst.panningEnvelope.points = {{0, 0}, {10, 64}};
  inst.panningEnvelope.on = true;
  inst.fadeout = 512;
  m.instruments.push_back(inst);
  // No cell names this second instrument, so it matters to loading rather than to playing.
  XmInstrumentDef wide;
  wide.samples.push_back(XmWaveSample(XmWave::kSaw, true, 8, 2, false));
  m.instruments.push_back(wide);
  return m;
}

// Every effect and extended effect with and without a parameter, every kind of volume
// column byte, key-offs and empty cells, on eight channels over two patterns; five
// instruments: 8- and 16-bit samples of a thousand frames or more with forward, ping-pong
// and no loops, one of them split over two samples by its sample map, both envelopes with
// sustain and loop, a fadeout, and an instrument without samples. About 14 KB: the fuzzer
// takes its longest seed for the longest input it makes.
XmModuleDef EveryEffectModule() {
  XmModuleDef m;
  m.name = "every effect";
  m.channels = 8;
  m.speed = 4;
  m.bpm = 140;
  m.restart = 1;
  m.orders = {0, 1, 0, 1};
  XmPatternDef a(64, 8), b(64, 8);
  for (int row = 0; row < 64; ++row) {
    const auto r = static_cast<uint8_t>(row);
    // Effects 0 to 0x19 with a parameter on even rows and without on odd ones, on every
    // instrument in turn; a position jump or break only near the end.
    const uint8_t effect = static_cast<uint8_t>(row % 0x1A);
    // Rows 11, 13, 37 and 39 would leave the pattern early, so they get effect 0 in place of the
    // jump or break. Row 63 keeps its 0x0B.
    const bool jumps = effect == 0x0B || effect == 0x0D;
    a.At(row, 0) = {static_cast<uint8_t>(1 + row % 96), static_cast<uint8_t>(1 + row % 5), 0,
                    jumps && row < 56 ? uint8_t(0) : effect,
                    row % 2 ? uint8_t(0) : static_cast<uint8_t>(0x11 * (1 + row % 15))};
    // The extended effects, each sub-effect with two values.
    a.At(row, 1) = {row % 4 ? uint8_t(0) : static_cast<uint8_t>(40 + row % 20), 2, 0, 0x0E,
                    static_cast<uint8_t>((row % 16) << 4 | (row % 3 ? 1 + row % 15 : 0))};
    // The volume column from 0x10 to 0xFF.
    a.At(row, 2) = {row % 8 ? uint8_t(0) : uint8_t(49), 3, static_cast<uint8_t>(0x10 + r * 15 % 0xF0), 0, 0};
    // Effect 0x0F sets the speed below 0x20 and the tempo from there up. Odd rows give speeds of 2
    // to 30, even rows after row 0 tempos of 37 to 217. Every sixteenth row is a key-off.
    a.At(row, 3) = {row % 16 == 15 ? uint8_t(97) : static_cast<uint8_t>(row % 3 ? 0 : 30 + row), 5, 0,
                    0x0F, static_cast<uint8_t>(row % 2 ? 1 + row % 30 : 31 + row * 3)};
    // Instrument 4 is the one without samples, so these notes ask for a sample offset where there
    // is no data.
    if (row % 5 == 0) a.At(row, 4) = {static_cast<uint8_t>(60 + row % 30), 4, 0x40, 0x09, r};
    if (row % 7 == 0) a.At(row, 5) = {0, 1, 0, 0x10, static_cast<uint8_t>(row)};
    if (row % 6 == 0) a.At(row, 6) = {static_cast<uint8_t>(20 + row), 3, 0, 0x03, 0x08};
    if (row % 9 == 0) a.At(row, 7) = {96, 1, 0xC8, 0x19, 0x0F};
    // One cell per row, moving a channel to the right each time. Instrument numbers run to 6
    // although the module has five, so every sixth row names a missing one. The parameter wraps at
    // 256: row 52 gives 4.
    b.At(row, row % 8) = {static_cast<uint8_t>(1 + (row * 7) % 97), static_cast<uint8_t>(1 + row % 6),
                          static_cast<uint8_t>(row % 3 ? 0 : 0x50), static_cast<uint8_t>(row % 0x1A),
                          static_cast<uint8_t>(row * 5)};
  }
  // Set after the loop because it replaces a cell the loop wrote: a break to row 5 of the next
  // pattern. The jump below it goes to order 2.
  a.At(60, 0) = {0, 0, 0, 0x0D, 0x05};
  b.At(63, 0) = {0, 0, 0, 0x0B, 0x02};
  m.patterns = {a, b};

  XmInstrumentDef square;
  square.name = "square";
  square.samples.push_back(XmWaveSample(XmWave::kSquare, false, 64, 16, true));
  square.volumeEnvelope.points = {{0, 64}, {6, 30}, {20, 50}, {40, 10}};
  square.volumeEnvelope.on = square.volumeEnvelope.sustain = square.volumeEnvelope.loop = true;
  // These three are indices into the points: the loop spans ticks 6 to 40, and the sustain point
  // at tick 20 lies inside it.
  square.volumeEnvelope.sustainPoint = 2;
  square.volumeEnvelope.loopStart = 1;
  square.volumeEnvelope.loopEnd = 3;
  square.panningEnvelope.points = {{0, 0}, {16, 64}, {32, 32}};
  square.panningEnvelope.on = square.panningEnvelope.loop = true;
  square.panningEnvelope.loopEnd = 2;
  square.fadeout = 0x400;
  XmInstrumentDef saw;
  saw.samples.push_back(XmWaveSample(XmWave::kSaw, true, 128, 16, true));
  // Loop type 2 is the ping-pong loop; it and the range below replace what the wave helper set.
  saw.samples[0].loop = 2;
  saw.samples[0].loopStart = 512;
  saw.samples[0].loopLength = 1024;
  saw.samples[0].finetune = -64;
  saw.volumeEnvelope.points = {{0, 10}, {30, 64}};
  saw.volumeEnvelope.on = true;
  XmInstrumentDef split;
  split.samples.push_back(XmWaveSample(XmWave::kSine, false, 96, 10, false));
  split.samples.push_back(XmWaveSample(XmWave::kSine, true, 48, 20, true));
  split.samples[0].relativeNote = 12;
  split.samples[1].relativeNote = -24;
  split.samples[1].panning = 20;
  // The map counts notes from 0, so entry 48 belongs to note 49; the upper half of the 96 notes
  // plays the second sample.
  for (int n = 48; n < 96; ++n) split.sampleMap[n] = 1;
  XmInstrumentDef pan;
  pan.samples.push_back(XmWaveSample(XmWave::kSquare, true, 32, 32, false));
  pan.samples[0].volume = 32;
  pan.panningEnvelope.points = {{0, 64}, {12, 0}};
  pan.panningEnvelope.on = pan.panningEnvelope.sustain = true;
  // The order fixes the numbers the cells use, counted from 1: the empty instrument has to stay
  // fourth.
  m.instruments = {square, saw, split, XmInstrumentDef(), pan};
  return m;
}

void WriteXmSeeds(Seeds& s) {
  const std::vector<uint8_t> everyEffect = WriteXm(EveryEffectModule());
  // The same module with its instruments stripped to 33 bytes, as packers write them, and
  // with pattern and instrument headers longer than their fields.
  std::vector<uint8_t> longHeaders = everyEffect;
  const XmHeaderOffsets headers = FindXmHeaders(longHeaders);
  // Growing a header moves everything behind it, so the work goes from the last header to the
  // first and the offsets still to be used stay valid. Instruments come before patterns for the
  // same reason, as they lie behind them in the file.
  for (size_t i = headers.instruments.size(); i-- > 0;)
    ResizeXmHeader(longHeaders, headers.instruments[i], 300);
  for (size_t i = headers.patterns.size(); i-- > 0;) ResizeXmHeader(longHeaders, headers.patterns[i], 16);
  for (const char* target : {"xm_load", "xm_play"}) {
    s.Put(target, "small.xm", WriteXm(SmallModule()));
    s.Put(target, "demo0.xm", WriteXm(DemoModule(0)));
    s.Put(target, "wide_demo2.xm", WriteXm(WideDemoModule(2)));
    s.Put(target, "every_effect.xm", everyEffect);
    s.Put(target, "every_effect_stripped.xm", StripXmInstruments(everyEffect));
    s.Put(target, "every_effect_long_headers.xm", longHeaders);
  }
}

void WriteTextSeeds(Seeds& s) {
  // The options record: defaults, and a full-screen one with other volumes.
  for (int variant = 0; variant < 2; ++variant) {
    // Five 32-bit values, 20 bytes: the second variant holds 1, 1, 3, 0.25 and 0.75.
    ByteWriter out;
    out.U32(variant);
    out.U32(variant);
    out.U32(1 + 2 * variant);
    out.F32(variant ? 0.25f : 1.0f);
    out.F32(variant ? 0.75f : 1.0f);
    s.Put("config", variant ? "fullscreen.bin" : "defaults.bin", out.Take());
  }
  std::vector<uint8_t> image(46980);
  AppendPattern(image, 0);
  // Every 97th byte takes the low byte of its own offset, so byte 291 holds 35; the bytes between
  // stay zero.
  for (size_t i = 0; i < image.size(); i += 97) image[i] = static_cast<uint8_t>(i);
  s.Put("backup_save", "image.dat", image);
  // The same image broken off after 5000 of its 46980 bytes.
  s.Put("backup_save", "short.dat", std::vector<uint8_t>(image.begin(), image.begin() + 5000));

  s.PutText("arb_shader", "refraction_fog.txt", ArbPrograms::BuiltInText(1, 3));
  s.PutText("arb_shader", "textured.txt", ArbPrograms::BuiltInText(0, 1));
  s.PutText("arb_shader", "descriptor.mat", "1 770 771\n");
}

void WriteGameSeeds(Seeds& s) {
  // Maps: an early and a late generated one, and a short one whose count claims more
  // records than it holds.
  s.Put("map_file", "0001.map", BrixelData::mapBytes(BrixelData::generateMap(1)));
  s.Put("map_file", "1001.map", BrixelData::mapBytes(BrixelData::generateMap(1001)));
  std::vector<uint8_t> cut = BrixelData::mapBytes(BrixelData::generateMap(7));
  // 101 bytes: six leading ones, three whole records of 28 and 11 bytes of a fourth, so the data
  // ends inside a record.
  cut.resize(6 + 28 * 3 + 11);
  s.Put("map_file", "cut.map", cut);
  s.PutText("world_text", "world_1.txt", BrixelData::worldAnimText(1));
  s.PutText("world_text", "world_4_colors.txt", BrixelData::worldColourText(4));
  // Mixes both kinds of line with a comment, a blank line, CRLF and LF endings and a negative
  // number.
  s.PutText("world_text", "mixed.txt", "// both kinds\r\nanim 3 0.5 2.0\n\n3 12\nanim 61 1.5 1 20\n-1 4\n");
}

}  // namespace

bool WriteFuzzSeeds(const std::string& dir) {
  Seeds seeds(dir);
  WriteTextSeeds(seeds);
  WriteDdsSeeds(seeds);
  WriteImageSeeds(seeds);
  WriteSceneSeeds(seeds);
  WriteFontSeeds(seeds);
  WriteSoundSeeds(seeds);
  WriteXmSeeds(seeds);
  // The loop after this one copies bytes 5960 to 14163 of the same images without checking their
  // size, so each must be at least 14164 bytes long.
  for (const auto& [name, bytes] : SaveImageFuzzSeeds()) seeds.Put("save_image", name, bytes);
  // The first snapshot entry of each image (8204 bytes at 5960), for the snapshot's replay.
  for (const auto& [name, bytes] : SaveImageFuzzSeeds())
    seeds.Put("level_snapshot", name,
              std::vector<uint8_t>(bytes.begin() + 5960, bytes.begin() + 5960 + 8204));
  WriteGameSeeds(seeds);
  // A failure here ends the run at once, before the GUI seeds are written.
  if (!WriteLanguageFuzzSeeds(dir)) return false;
  // The GUI seeds stand first so that they are written even when an earlier seed has failed.
  return WriteGuiFuzzSeeds(dir) && seeds.Ok();
}

}  // namespace tools
