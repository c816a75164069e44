/*
 * Turns the player's per-channel calls into operations on hardware voices. UploadSample decodes a
 * sample into a buffer held by a slot; Play points a channel's voice at that buffer but leaves it
 * waiting, and SetFrequency or StartPendingVoices sets it going. The active flag follows these
 * calls and not the voice's own state, so IsPlaying stays true until Stop or SetChannelVoice
 * clears it.
 */
#include "engine/sound/xm/xm_voice_driver.h"

#include <climits>
#include <memory>
#include <new>
#include <vector>

#include "engine/sound/al_backend.h"
#include "engine/sound/sound.h"
#include "engine/sound/sound_loader.h"
#include "engine/sound/xm/xm_gains.h"

namespace Oz3 {
namespace {

HWBuffer* CreateALBuffer(int format, int frames, int channels, int loopStart) {
  return ALBuffer::Create(format, frames, channels, loopStart);
}

}  // namespace

XmVoiceDriver::XmVoiceDriver(CreateBuffer create) : create_(create ? create : &CreateALBuffer) {}

XmVoiceDriver::Channel* XmVoiceDriver::Voiced(uint8_t channel) {
  // The range check comes first because a uint8_t can name channels 12 to 255, beyond the array.
  if (channel >= kChannels || !channels_[channel].voice) return nullptr;
  return &channels_[channel];
}

void XmVoiceDriver::ApplyGains(Channel& c) {
  float gains[kXmGainCount];
  XmChannelGains(c.volume, c.panning, GetMusicVolume(), gains);
  c.voice->SetVolume(gains);
}

void XmVoiceDriver::Start(Channel& c) {
  // Cleared here so that a second SetFrequency during the note only changes the pitch and does not
  // start the voice again.
  c.startPending = false;
  c.voice->SetState(kVoicePlaying);
}

void XmVoiceDriver::Play(uint8_t channel, int32_t slot, uint32_t) {
  Channel* c = Voiced(channel);
  const XmSampleSlots<HWBuffer>::Slot* s = slots_.Get(slot);
  if (!c || !s) return;
  if (c->active) c->voice->SetState(kVoiceStopped);
  c->slot = slot;
  // The volume, panning and frequency setters ignore an inactive channel, so Play has to come
  // before them for a new note.
  c->active = true;
  c->voice->SetBuffer(s->buffer.get(), 0, s->loop != 0);
  c->startPending = true;
}

void XmVoiceDriver::Stop(uint8_t channel) {
  Channel* c = Voiced(channel);
  if (!c || !c->active) return;
  c->active = false;
  // Without this, StartPendingVoices would start a note that was played and stopped within the
  // same tick.
  c->startPending = false;
  c->voice->SetState(kVoiceStopped);
}

void XmVoiceDriver::SetVolume(uint8_t channel, uint8_t volume) {
  Channel* c = Voiced(channel);
  if (!c || !c->active) return;
  c->volume = volume;
  ApplyGains(*c);
}

void XmVoiceDriver::SetPanning(uint8_t channel, uint8_t panning) {
  Channel* c = Voiced(channel);
  if (!c || !c->active) return;
  c->panning = panning;
  ApplyGains(*c);
}

void XmVoiceDriver::SetFrequency(uint8_t channel, uint32_t hertz) {
  Channel* c = Voiced(channel);
  if (!c || !c->active) return;
  const XmSampleSlots<HWBuffer>::Slot* s = slots_.Get(c->slot);
  // Pitch is a ratio to the sample's own rate: 44100 Hz on a 22050 Hz sample gives 2.0. A rate of
  // 0 leaves the pitch alone, yet a waiting voice still starts below.
  if (s && s->rate > 0) c->voice->SetPitch(static_cast<float>(hertz) / static_cast<float>(s->rate));
  if (c->startPending) Start(*c);
}

bool XmVoiceDriver::IsPlaying(uint8_t channel) {
  const Channel* c = Voiced(channel);
  return c && c->active;
}

int32_t XmVoiceDriver::UploadSample(const XmSampleUpload& sample) {
  auto create = [&](int code, uint32_t frames, int channels, uint32_t loopStart) -> std::unique_ptr<HWBuffer> {
    // 4-bit and unknown formats have no hardware buffer.
    const int bits = GetBitsPerSample(code);
    // The frame limit keeps the byte count of a 16-bit sample within an int: 1073741823 x 2 =
    // 2147483646.
    if ((bits != 8 && bits != 16) || frames > INT_MAX / 2 || loopStart > frames) return nullptr;
    const uint32_t frameBytes = static_cast<uint32_t>(bits / 8);
    std::vector<uint8_t> data;
    try {
      data.resize(size_t{frames} * frameBytes);
      const int got = sample.loader->ReadInterleaved(data.data(), static_cast<int>(frames));
      uint32_t count = got > 0 ? static_cast<uint32_t>(got) : 0;
      // Trims the data to what the loader delivered; a negative result counts as no frames.
      data.resize(size_t{count} * frameBytes);
      // A loop part from frame 0 loops as one buffer; a later one is queued copy by copy
      // and must outlast the time between two sweeps.
      if (loopStart > 0) count = XmUnrollShortLoop(data, frameBytes, loopStart, count);
      // Checked again because unrolling can lengthen the data past the first limit.
      if (count > INT_MAX / 2) return nullptr;
      std::unique_ptr<HWBuffer> buffer(create_(code, static_cast<int>(count), channels, static_cast<int>(loopStart)));
      if (!buffer) return nullptr;
      MemSoundLoader memory(data.data(), code, 1, sample.loader->Format().rate, static_cast<int>(count));
      if (!buffer->Upload(memory)) return nullptr;
      return buffer;
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  };
  return slots_.Upload(sample, create);
}

void XmVoiceDriver::FreeSample(int32_t slot) {
  if (!slots_.Get(slot)) return;
  // Stop leaves the slot number in the channel, so the active test keeps an old number from
  // matching.
  for (int ch = 0; ch < kChannels; ++ch)
    if (channels_[ch].active && channels_[ch].slot == slot) Stop(static_cast<uint8_t>(ch));
  slots_.Free(slot);
}

void XmVoiceDriver::StopAll() {
  for (int ch = 0; ch < kChannels; ++ch) Stop(static_cast<uint8_t>(ch));
}

void XmVoiceDriver::SetChannelVoice(int channel, HWVoice* voice) {
  if (channel < 0 || channel >= kChannels) return;
  channels_[channel] = Channel{};
  channels_[channel].voice = voice;
}

HWVoice* XmVoiceDriver::ChannelVoice(int channel) const {
  return channel >= 0 && channel < kChannels ? channels_[channel].voice : nullptr;
}

void XmVoiceDriver::UpdateGains() {
  // Tests for a voice and not for active, so idle channels follow the music volume too.
  for (Channel& c : channels_)
    if (c.voice) ApplyGains(c);
}

void XmVoiceDriver::StartPendingVoices() {
  // A voice still waiting here got no frequency this tick and starts at the pitch it already has.
  for (Channel& c : channels_)
    if (c.voice && c.startPending) Start(c);
}

}  // namespace Oz3
