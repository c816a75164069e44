// Image fixtures of the texture tests: small asymmetric pictures written through the image
// library, DDS files from ImageMagick (a writer independent of our reader) and DDS blobs
// built here byte by byte, and "jpga" containers put together from two images.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/byte_writer.h"
#include "tools/image_writer.h"

namespace oztest {

// 0xRRGGBBAA colours that survive DXT's 5:6:5 colours exactly.
constexpr uint32_t kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF,
                   kWhite = 0xFFFFFFFF, kBlack = 0x000000FF, kYellow = 0xFFFF00FF;

// Every pixel its own colour, so that a row or column in the wrong place shows.
inline tools::Picture GradientPicture(int width, int height, bool alpha = false) {
  tools::Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      p.Set(x, y, uint32_t(x * 255 / (width > 1 ? width - 1 : 1)) << 24 |
                      uint32_t(y * 255 / (height > 1 ? height - 1 : 1)) << 16 |
                      uint32_t((x + 2 * y) * 37 % 256) << 8 | (alpha ? uint32_t(40 + x * 7 % 200) : 255u));
  return p;
}

// Four 4x4 quadrants of uniform colour (whole DXT blocks): red, green above blue, white.
inline tools::Picture QuadrantPicture(int width = 8, int height = 8) {
  tools::Picture p(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool right = x >= width / 2, bottom = y >= height / 2;
      p.Set(x, y, bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed));
    }
  return p;
}

inline std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<unsigned char> b = ReadBytes(path);
  return std::vector<uint8_t>(b.begin(), b.end());
}

inline std::vector<uint8_t> PictureFile(const TempDir& dir, const std::string& name,
                                        const tools::Picture& picture) {
  const std::string path = dir.file(name);
  if (!tools::WritePicture(path, picture)) return {};
  return FileBytes(path);
}

// A DDS file written by ImageMagick from the picture; compression "none", "dxt1" or
// "dxt5"; mipmaps 0 for the top level alone. Empty when the tool fails.
inline std::vector<uint8_t> ImageMagickDds(const TempDir& dir, const tools::Picture& picture,
                                           const std::string& compression, int mipmaps = 0) {
  const std::string png = dir.file("source.png"), dds = dir.file("out.dds");
  if (!tools::WritePicture(png, picture)) return {};
  const std::string command = "convert '" + png + "' -define dds:compression=" + compression +
                              " -define dds:mipmaps=" + std::to_string(mipmaps) + " '" + dds + "'";
  if (std::system(command.c_str()) != 0) return {};
  return FileBytes(dds);
}

// A DDS header for hand-built files; the caller appends the surfaces.
struct DdsHeader {
  uint32_t width = 4, height = 4, mipCount = 0;
  uint32_t flags = 0x1007;  // caps, height, width, pixel format
  uint32_t pfFlags = 0x41;  // RGB with alpha
  uint32_t fourCC = 0;
  uint32_t bits = 32;
  uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
  uint32_t caps = 0x1000, caps2 = 0;
  uint32_t headerSize = 124, pfSize = 32;

  static DdsHeader Compressed(const char (&code)[5], uint32_t w, uint32_t h) {
    DdsHeader d;
    d.width = w;
    d.height = h;
    d.pfFlags = 0x4;
    d.fourCC = uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 |
               uint32_t(uint8_t(code[2])) << 16 | uint32_t(uint8_t(code[3])) << 24;
    d.bits = 0;
    for (uint32_t& m : d.masks) m = 0;
    return d;
  }
  DdsHeader& Mipmaps(uint32_t count) {
    mipCount = count;
    flags |= 0x20000;
    caps |= 0x400008;
    return *this;
  }
  DdsHeader& CubeMap() {
    caps |= 0x8;
    caps2 = 0x200 | 0xFC00;
    return *this;
  }

  std::vector<uint8_t> Bytes() const {
    tools::ByteWriter out;
    out.Bytes("DDS ", 4);
    out.U32(headerSize);
    out.U32(flags);
    out.U32(height);
    out.U32(width);
    out.U32(0);
    out.U32(0);
    out.U32(mipCount);
    for (int i = 0; i < 11; ++i) out.U32(0);
    out.U32(pfSize);
    out.U32(pfFlags);
    out.U32(fourCC);
    out.U32(bits);
    for (uint32_t m : masks) out.U32(m);
    out.U32(caps);
    out.U32(caps2);
    out.U32(0);
    out.U32(0);
    out.U32(0);
    return out.Take();
  }
};

// A DXT1 block of one colour (5:6:5) with every pixel on colour 0.
inline void AppendSolidDxt1(std::vector<uint8_t>& out, uint16_t colour565) {
  const uint8_t block[8] = {uint8_t(colour565), uint8_t(colour565 >> 8), uint8_t(colour565),
                            uint8_t(colour565 >> 8), 0, 0, 0, 0};
  out.insert(out.end(), block, block + 8);
}

// A "jpga" container: colour image, then the alpha image when there is one; offset 0 marks
// none. markBit30 sets the marker bit stored files carry.
inline std::vector<uint8_t> Jpga(const std::vector<uint8_t>& colour, const std::vector<uint8_t>& alpha,
                                 bool markBit30 = false) {
  tools::ByteWriter out;
  out.Bytes("jpga", 4);
  uint32_t offset = alpha.empty() ? 0 : static_cast<uint32_t>(8 + colour.size());
  if (markBit30) offset |= 0x40000000u;
  out.U32(offset);
  out.Bytes(colour.data(), colour.size());
  out.Bytes(alpha.data(), alpha.size());
  return out.Take();
}

}  // namespace oztest
