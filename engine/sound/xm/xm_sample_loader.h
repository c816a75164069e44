// One sample of a module, read straight from the player's file while the driver uploads it:
// XM stores each sample value as the difference from the one before.
#pragma once

#include <cstdint>

#include "engine/sound/sound_loader.h"
#include "engine/sound/xm/xm_services.h"

class XMSoundLoader final : public Oz3::BasicSoundLoader {
 public:
  // The rate every module sample reports; the driver scales the pitch to it.
  static constexpr int kRate = 64000;
  static constexpr int kFormatSigned8 = 2;
  static constexpr int kFormatSigned16 = 3;
  static constexpr int kFormat4Bit = 7;

  // The sample format code of an upload's format: 8-bit 2, 16-bit 3, 4-bit 7, else 0.
  static int FormatCode(int format);

  // format: XmSampleUpload::kFormat8, kFormat16, kFormat4 or kFormatNone. frames: what the
  // loader hands out (the loop end of a looping sample, else its length). dataBytes: the
  // sample's bytes in the file, all of which the destructor reads past.
  XMSoundLoader(XmFileHooks& file, int format, uint32_t frames, uint64_t dataBytes);
  // Reads past the frames not yet read, so the next sample starts at the right place.
  ~XMSoundLoader() override;
  XMSoundLoader(const XMSoundLoader&) = delete;
  XMSoundLoader& operator=(const XMSoundLoader&) = delete;

  // Mono at kRate; the format code, 0 for a sample without a known format. Returns the
  // sample count.
  int GetFormat(int& format, int& channels, int& rate, int& sampleCount) override;
  // Decoded frames in the loader's own format; returns how many were read. The base's
  // converting reads turn signed 8-bit into the unsigned 8-bit OpenAL plays.
  int ReadPlanar(void* const* channels, int frames) override;
  int ReadInterleaved(void* buffer, int frames) override;

 private:
  XmFileHooks& file_;
  int format_;
  uint32_t frames_;
  uint32_t framesRead_ = 0;
  uint64_t dataBytes_;
  uint64_t bytesRead_ = 0;
  int16_t previous_ = 0;
};
