// Ogg Vorbis output through libvorbisenc. Concatenating two encoded streams gives a
// chained file.
#pragma once

#include <cstdint>
#include <vector>

namespace tools {

// Encodes planar float samples (one vector per channel, all the same length) at a VBR
// quality of -0.1 to 1.0; the serial number tells the logical streams of a chain apart.
// Empty on an encoder failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<std::vector<float>>& channels, int rate,
                                     float quality, int serial);

}  // namespace tools
