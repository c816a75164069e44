/*
 * Decodes one sample from the module file while the driver uploads it, handing out mono frames in
 * the file's own width. Successive reads continue from the same file position, frame count and
 * running value, so nothing else may move the file in between. Destroying the loader moves the
 * file to the end of the sample's data.
 */
#include "engine/sound/xm/xm_sample_loader.h"

#include <algorithm>

XMSoundLoader::XMSoundLoader(XmFileHooks& file, int format, uint32_t frames, uint64_t dataBytes)
    : file_(file), format_(format), frames_(frames), dataBytes_(dataBytes) {}

XMSoundLoader::~XMSoundLoader() {
  // Data past a loop end is skipped here too: with 8-bit data of 3000 bytes and 1000 frames read,
  // the file moves on 2000 bytes.
  if (bytesRead_ < dataBytes_) file_.Seek(file_.Tell() + (dataBytes_ - bytesRead_));
}

int XMSoundLoader::FormatCode(int format) {
  switch (format) {
    case XmSampleUpload::kFormat8: return kFormatSigned8;
    case XmSampleUpload::kFormat16: return kFormatSigned16;
    case XmSampleUpload::kFormat4: return kFormat4Bit;
    default: return 0;
  }
}

int XMSoundLoader::GetFormat(int& format, int& channels, int& rate, int& sampleCount) {
  format = FormatCode(format_);
  channels = 1;
  rate = kRate;
  sampleCount = static_cast<int>(frames_);
  return static_cast<int>(frames_);
}

int XMSoundLoader::ReadPlanar(void* const* channels, int frames) {
  if (frames <= 0 || !channels || !channels[0]) return 0;
  const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(frames), frames_ - framesRead_);
  switch (format_) {
    case XmSampleUpload::kFormat8: {
      auto* out = static_cast<int8_t*>(channels[0]);
      for (uint32_t i = 0; i < n; ++i) {
        // The sum wraps in 8 bits, as the differences expect: 100 + 100 gives -56. previous_
        // carries over between calls, so a sample may be read in pieces.
        previous_ = static_cast<int8_t>(previous_ + static_cast<int8_t>(file_.Read8()));
        out[i] = static_cast<int8_t>(previous_);
      }
      bytesRead_ += n;
      break;
    }
    case XmSampleUpload::kFormat16: {
      auto* out = static_cast<int16_t*>(channels[0]);
      for (uint32_t i = 0; i < n; ++i) {
        previous_ = static_cast<int16_t>(previous_ + static_cast<int16_t>(file_.Read16()));
        out[i] = previous_;
      }
      bytesRead_ += uint64_t{n} * 2;
      break;
    }
    case XmSampleUpload::kFormat4: {
      // Two frames to a byte, copied as they are.
      const uint32_t bytes = (n + 1) / 2;
      file_.Read(channels[0], bytes);
      bytesRead_ += bytes;
      break;
    }
    default:
      return 0;
  }
  framesRead_ += n;
  return static_cast<int>(n);
}

int XMSoundLoader::ReadInterleaved(void* buffer, int frames) {
  void* const channels[1] = {buffer};
  return ReadPlanar(channels, frames);
}
