// Ogg Vorbis decoding through vorbisfile. The callbacks read the engine's IFile; close
// does nothing because the file belongs to the loader.
#include "engine/sound/ogg_loader.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/log.h"
#include "engine/sound/sample_convert.h"

namespace Oz3 {
namespace {

// Follows the fread contract: the result counts whole items, so the bytes read are divided by the
// item size. With 1-byte items and 1000 bytes left, a request for 4096 gives 1000. An item size of
// 0 is answered first because it would divide by zero.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  auto* file = static_cast<IFile*>(source);
  return static_cast<size_t>(file->Read(buffer, static_cast<uint64_t>(size) * count) / size);
}

// Turns the three whence modes into one absolute position, with SEEK_SET leaving the base at 0. A
// target before the start of the file is refused without moving it.
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<IFile*>(source);
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(file->Tell());
  else if (whence == SEEK_END) base = static_cast<int64_t>(file->GetSize());
  int64_t target = base + offset;
  if (target < 0 || !file->Seek(static_cast<uint64_t>(target))) return -1;
  // vorbisfile only tests for -1; a position past the int range must not look like it.
  uint64_t position = file->Tell();
  return position > INT_MAX ? INT_MAX : static_cast<int>(position);
}

int RefuseSeekCallback(void*, ogg_int64_t, int) { return -1; }

int CloseCallback(void*) { return 0; }

long TellCallback(void* source) { return static_cast<long>(static_cast<IFile*>(source)->Tell()); }

}  // namespace

OggLoader::OggLoader() {
  std::memset(&callbacks_, 0, sizeof callbacks_);
  std::memset(&vf_, 0, sizeof vf_);
}

// The decoder state is not copied: OggVorbis_File owns heap memory, and two copies would both free
// it in ov_clear. The copy starts closed and needs its own Open, which Clone makes.
OggLoader::OggLoader(const OggLoader& other) : SoundLoader(other) {
  std::memset(&callbacks_, 0, sizeof callbacks_);
  std::memset(&vf_, 0, sizeof vf_);
}

OggLoader::~OggLoader() { Close(); }

void OggLoader::Close() {
  if (!open_) return;
  ov_clear(&vf_);
  open_ = false;
  channels_ = 0;
  rate_ = 0;
}

bool OggLoader::Open(IFile* file) {
  // Has to come before ov_open_callbacks, which overwrites vf_ and would lose the memory of a
  // decoder still open.
  Close();
  callbacks_.read_func = &ReadCallback;
  callbacks_.seek_func = (file->GetCaps() & IFile::kSeekable) ? &SeekCallback : &RefuseSeekCallback;
  callbacks_.close_func = &CloseCallback;
  callbacks_.tell_func = &TellCallback;
  // After a failure open_ stays false, so reads give 0 frames and Close does not touch vf_. The
  // file is not stored in file_ here; that is up to the caller.
  if (ov_open_callbacks(file, &vf_, nullptr, 0, callbacks_) != 0) return false;
  open_ = true;
  vorbis_info* info = ov_info(&vf_, -1);
  if (info) {
    channels_ = info->channels;
    rate_ = static_cast<int>(info->rate);
  }
  return true;
}

int OggLoader::GetFormat(int& format, int& channels, int& rate, int& samples) {
  format = kSampleF32;
  channels = channels_;
  rate = rate_;
  if (!open_) {
    samples = -1;
    return samples;
  }
  ogg_int64_t total = ov_pcm_total(&vf_, -1);
  samples = total == OV_EINVAL ? -1 : static_cast<int>(static_cast<uint32_t>(total));
  return samples;
}

// The planes belong to vorbisfile and hold only until the next call on the decoder, so callers
// copy or convert them at once. One call often gives fewer frames than wanted, hence the callers'
// loops.
long OggLoader::DecodeFloats(float**& pcm, int wanted, int& linkChannels) {
  for (;;) {
    int link = 0;
    const long got = ov_read_float(&vf_, &pcm, wanted, &link);
    if (got == OV_HOLE) {
      // A hole is a gap in the data, not the end: the next read carries on behind it. Other
      // negative codes go back to the caller and end its read.
      Log(0, "OggVorbis hole!!");
      continue;
    }
    if (got < 1) return got;
    const vorbis_info* info = ov_info(&vf_, link);
    linkChannels = info ? info->channels : 0;
    return got;
  }
}

int OggLoader::ReadPlanar(void* const* channels, int frames) {
  if (!open_) return 0;
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int linkChannels = 0;
    const long got = DecodeFloats(pcm, frames - done, linkChannels);
    if (got < 1) break;
    for (int c = 0; c < channels_; ++c) {
      float* out = static_cast<float*>(channels[c]) + done;
      // A mono link in a stream opened as stereo fills the left plane and leaves the right silent;
      // channels beyond channels_ are dropped.
      if (c < linkChannels) std::memcpy(out, pcm[c], sizeof(float) * got);
      else std::memset(out, 0, sizeof(float) * got);
    }
    done += static_cast<int>(got);
  }
  return done;
}

int OggLoader::ReadInterleavedAs(void* buffer, int frames, int format) {
  // vorbisfile hands out its own planar floats: interleaved in a small scratch that stays
  // in the cache and converted from there, they skip the general path's copies.
  constexpr int kScratchFloats = 1024;
  const bool converted = format >= kSampleU8 && format <= kSampleF32BE && format != kSampleF32;
  // The channel checks also protect the division below: 0 channels would divide by zero, and more
  // than 1024 would make a chunk of 0 frames.
  if (!open_ || !converted || channels_ <= 0 || channels_ > kScratchFloats || frames <= 0)
    return SoundLoader::ReadInterleavedAs(buffer, frames, format);
  if (format == kSampleS16 && channels_ <= kMaxPlanes) return ReadWords(buffer, frames);
  // Whole frames that fit the scratch: 512 for stereo, 170 for six channels.
  const int chunk = kScratchFloats / channels_;
  const int64_t frameBytes = FrameBytes(1, format, channels_);
  alignas(16) float scratch[kScratchFloats];
  auto* out = static_cast<uint8_t*>(buffer);
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int linkChannels = 0;
    const long got = DecodeFloats(pcm, std::min(chunk, frames - done), linkChannels);
    if (got < 1) break;
    const int n = static_cast<int>(got);
    for (int c = 0; c < channels_; ++c) {
      float* to = scratch + c;
      if (c < linkChannels) {
        const float* from = pcm[c];
        // Sample i of channel c lands at i * channels_ + c.
        for (int i = 0; i < n; ++i) to[i * channels_] = from[i];
      } else {
        for (int i = 0; i < n; ++i) to[i * channels_] = 0.0f;
      }
    }
    ConvertSamples(scratch, kSampleF32, out + done * frameBytes, format,
                   static_cast<size_t>(n) * channels_);
    done += n;
  }
  return done;
}

int OggLoader::ReadWords(void* buffer, int frames) {
  // The words the hardware takes are made straight from the decoder's planes.
  auto* out = static_cast<int16_t*>(buffer);
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int linkChannels = 0;
    const long got = DecodeFloats(pcm, frames - done, linkChannels);
    if (got < 1) break;
    const float* planes[kMaxPlanes];
    // A null plane makes InterleaveFloatsToWords write zeros for a channel the link lacks.
    for (int c = 0; c < channels_; ++c) planes[c] = c < linkChannels ? pcm[c] : nullptr;
    InterleaveFloatsToWords(planes, channels_, static_cast<size_t>(got),
                            out + static_cast<int64_t>(done) * channels_);
    done += static_cast<int>(got);
  }
  return done;
}

int64_t OggLoader::Tell() { return open_ ? ov_pcm_tell(&vf_) : 0; }

int64_t OggLoader::Seek(int64_t frame) {
  if (open_ && ov_pcm_seek(&vf_, frame) == 0) return frame;
  // Only a rewind has a fallback. Any other failed seek reports where the decoder really stands,
  // so callers must compare the result with the frame they asked for.
  if (frame != 0 || !file_) return Tell();
  if (file_->GetCaps() & IFile::kSeekable) {
    // Rewinding by hand: the decoder starts again on the file's first page.
    file_->Seek(0);
    Open(file_);
    return Tell();
  }
  std::unique_ptr<IFile> reopened = GetFileSystem().Open(file_->GetPath(), "rb");
  if (!reopened) return Tell();
  IFile* file = reopened.release();
  // Open closes the old decoder while its own file is still in file_; only then is the file
  // replaced. Had the path not opened, the old decoder would have stayed as it was.
  Open(file);
  ReplaceFile(file, true);
  return Tell();
}

std::unique_ptr<SoundLoader> OggLoader::Clone() {
  std::unique_ptr<OggLoader> copy(new OggLoader(*this));
  if (!copy->file_) return nullptr;
  // The decoder reads from the file's current position, so the copy's file is put at its start
  // before the headers are read.
  copy->file_->Seek(0);
  if (!copy->Open(copy->file_)) return nullptr;
  return copy;
}

}  // namespace Oz3
