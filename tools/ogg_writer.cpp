/*
 * Encodes planar float samples into an Ogg Vorbis stream held in memory. Samples pass through the
 * Vorbis analysis in steps, the resulting packets go into one Ogg stream, and each finished page
 * is appended to the output. The three header packets must come first, and a write of zero samples
 * marks the end of the input.
 */
#include "tools/ogg_writer.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstring>

namespace tools {
namespace {

// The page only points into the stream's own memory, which later calls on the stream may reuse, so
// its bytes are copied out at once.
void Append(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> EncodeOggVorbis(const std::vector<std::vector<float>>& channels, int rate,
                                     float quality, int serial) {
  std::vector<uint8_t> out;
  if (channels.empty()) return out;
  vorbis_info info;
  vorbis_info_init(&info);
  // Only info has been set up at this point, so it is all that needs clearing on failure.
  if (vorbis_encode_init_vbr(&info, static_cast<long>(channels.size()), rate, quality) != 0) {
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);

  ogg_packet header, commentHeader, codeHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

  // The first channel's length counts for all of them; the copy below reads the same range from
  // each.
  const size_t total = channels[0].size();
  constexpr size_t kStep = 1024;
  size_t done = 0;
  bool ended = false;
  while (!ended) {
    // With 2500 samples the steps are 1024, 1024, 452 and then 0, the last one telling the encoder
    // that the input is over.
    size_t n = std::min(kStep, total - done);
    if (n == 0) {
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
      for (size_t c = 0; c < channels.size(); ++c)
        std::memcpy(buffer[c], channels[c].data() + done, n * sizeof(float));
      vorbis_analysis_wrote(&dsp, static_cast<int>(n));
      done += n;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          Append(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // If the end marker has not come out on a page by now, the rest is flushed and the loop ended
    // here, since no more input will follow.
    if (n == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);
      ended = true;
    }
  }

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace tools
