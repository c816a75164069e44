// The effects of a tick and the volume and panning envelopes.
//
// Where this player departs from other XM players it does so on purpose: Dxx reads its
// parameter as a plain number, EEx delays by ticks, F splits speed and BPM at 31, Kxx
// releases the key on every tick, and only the volume and panning columns' set values act.
#include <algorithm>

#include "engine/sound/xm/xm_internal.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_tables.h"

namespace {

// An effect memory: a non-zero value updates it, 0 recalls it.
uint8_t Remember(uint8_t& memory, uint8_t value) {
  if (value) memory = value;
  return memory;
}

void SlidePeriod(XmChannel& c, int delta) {
  c.period = std::clamp(c.period + delta, 0, kXmMaxPeriod);
}

// High nibble up (to at most top), else low nibble down (to at least 0).
template <class T>
void SlideValue(T& value, uint8_t slide, int top) {
  const int up = slide >> 4;
  const int down = slide & 0x0F;
  value = static_cast<T>(up ? std::min(top, value + up) : std::max(0, value - down));
}

void VolumeSlide(XmChannel& c, int tick, uint8_t parameter) {
  if (tick == 0) return;
  SlideValue(c.volume, Remember(c.volumeSlide, parameter), 64);
}

void TonePortamento(XmChannel& c, int tick, uint8_t parameter) {
  Remember(c.tonePortamentoSpeed, parameter);
  if (tick == 0) {
    if (c.newNote) {
      c.portamentoTarget = c.period;
      c.period = c.previousPeriod;
      c.triggerPending = 0;
    }
    return;
  }
  if (c.portamentoTarget == 0) return;
  const int step = c.tonePortamentoSpeed * 4;
  if (c.period < c.portamentoTarget) {
    c.period = std::min(c.period + step, c.portamentoTarget);
  } else if (c.period > c.portamentoTarget) {
    c.period = std::max(c.period - step, c.portamentoTarget);
  }
}

// The shared wave of vibrato and tremolo at a signed position.
int Oscillate(int8_t& position, uint8_t speed, uint8_t depth, uint8_t waveform, int shift, int tick) {
  const int pos = position;
  const int index = ((pos < 0 ? -pos : pos) >> 2) & 31;
  int wave = 0;
  switch (waveform) {
    case 0: wave = kXmVibratoSine[index]; break;
    case 1: wave = 255; break;
    case 2: wave = pos < 0 ? 255 - index * 8 : index * 8; break;
    default: break;
  }
  int delta = (depth * wave) >> shift;
  if (pos < 0) delta = -delta;
  if (tick != 0) position = static_cast<int8_t>(pos + speed);
  return delta;
}

void Vibrato(XmChannel& c, int tick) {
  c.periodOffset += Oscillate(c.vibratoPosition, c.vibratoSpeed, c.vibratoDepth, c.vibratoWaveform, 5, tick);
}

void Tremolo(XmChannel& c, int tick) {
  c.tremoloDelta = static_cast<int16_t>(
      Oscillate(c.tremoloPosition, c.tremoloSpeed, c.tremoloDepth, c.tremoloWaveform, 7, tick));
}

// Speed and depth from the parameter's nibbles, each kept when 0.
void SetOscillator(uint8_t& speed, uint8_t& depth, uint8_t parameter) {
  if (parameter & 0x0F) depth = parameter & 0x0F;
  if (parameter >> 4) speed = static_cast<uint8_t>((parameter >> 4) * 4);
}

void ExtendedEffect(XmPlayerState& s, XmChannel& c, int tick) {
  const int y = c.parameter & 0x0F;
  switch (c.parameter >> 4) {
    case 0x1:
      if (tick == 0) SlidePeriod(c, -4 * Remember(c.finePortamentoUp, y));
      break;
    case 0x2:
      if (tick == 0) SlidePeriod(c, 4 * Remember(c.finePortamentoDown, y));
      break;
    case 0x4:
      if (tick == 0 && y < 4) c.vibratoWaveform = y;
      break;
    case 0x5:
      c.finetune = static_cast<int8_t>((y - 8) * 16);
      break;
    case 0x7:
      if (tick == 0 && y < 4) c.tremoloWaveform = y;
      break;
    case 0x9:
      if (y != 0 && tick % y == 0 && c.previousPeriod && c.sample && c.instrument) {
        c.triggerPending = 1;
        c.volumeEnvelope = XmEnvelopeState{};
        c.panningEnvelope = XmEnvelopeState{};
        c.active = 1;
      }
      break;
    case 0xA:
      if (tick == 0) c.volume = static_cast<uint8_t>(std::min(64, c.volume + Remember(c.fineVolumeUp, y)));
      break;
    case 0xB:
      if (tick == 0) c.volume = static_cast<uint8_t>(std::max(0, c.volume - Remember(c.fineVolumeDown, y)));
      break;
    case 0xC:
      if (tick == y) c.active = 0;
      break;
    case 0xD:
      if (tick == 0 && y < s.speed) c.noteDelay = static_cast<uint8_t>(y);
      break;
    case 0xE:
      // Ticks, not rows: the row lasts speed + y ticks.
      if (tick == 0) s.patternDelay = static_cast<uint16_t>(y);
      break;
    default:
      break;
  }
}

void Effect(XmPlayerState& s, XmChannel& c, const XmModule& m) {
  const int tick = s.tick;
  const uint8_t p = c.parameter;
  switch (c.effect) {
    case 0x0: {
      const int step = tick % 3;
      const int n = step == 0 ? 0 : step == 1 ? p >> 4 : p & 0x0F;
      c.periodOffset = xm_note_period(c.realNote + n, c.finetune, m.Linear()) -
                       xm_note_period(c.realNote, c.finetune, m.Linear());
      break;
    }
    case 0x1:
      if (tick) SlidePeriod(c, -4 * Remember(c.portamentoUp, p));
      break;
    case 0x2:
      if (tick) SlidePeriod(c, 4 * Remember(c.portamentoDown, p));
      break;
    case 0x3:
      TonePortamento(c, tick, p);
      break;
    case 0x4:
      if (tick == 0) {
        if (c.newNote) c.vibratoPosition = 0;
        SetOscillator(c.vibratoSpeed, c.vibratoDepth, p);
      }
      Vibrato(c, tick);
      break;
    case 0x5:
      VolumeSlide(c, tick, p);
      TonePortamento(c, tick, 0);
      break;
    case 0x6:
      VolumeSlide(c, tick, p);
      Vibrato(c, tick);
      break;
    case 0x7:
      // The parameter sets speed and depth as vibrato's does; nothing else would.
      if (tick == 0) SetOscillator(c.tremoloSpeed, c.tremoloDepth, p);
      Tremolo(c, tick);
      break;
    case 0x8:
      if (tick == 0) c.panning = p;
      break;
    case 0x9:
      c.sampleOffset = uint32_t{p} * 256;
      break;
    case 0xA:
      VolumeSlide(c, tick, p);
      break;
    case 0xB:
      if (tick == 0 && p < m.songLength) {
        s.jumpPending = 1;
        s.jumpOrder = p;  // a later jump in the same row replaces it
      }
      break;
    case 0xC:
      if (tick == 0 && p <= 64) c.volume = p;
      break;
    case 0xD:
      // The parameter is the row itself, not two decimal digits.
      if (tick == 0) {
        s.breakRow = p;
        if (!s.jumpPending) {
          // The order after the one whose row is playing; past the song's end the song
          // goes on at its restart position, as it does when it runs out by itself.
          const int next = s.playedOrder + 1;
          s.jumpPending = 1;
          s.jumpOrder = static_cast<uint16_t>(next < m.songLength ? next : m.restartPosition);
        }
      }
      break;
    case 0xE:
      ExtendedEffect(s, c, tick);
      break;
    case 0xF:
      if (tick == 0) {
        if (p >= 1 && p <= 30) {
          s.speed = p;
        } else if (p >= 31) {
          s.bpm = p;
        }
      }
      break;
    case 0x10:
      if (tick == 0 && p <= 64) s.globalVolume = p;
      break;
    case 0x11:
      if (tick) SlideValue(s.globalVolume, Remember(c.globalVolumeSlide, p), 64);
      break;
    case 0x14:
      c.keyReleased = 1;
      break;
    case 0x19:
      if (tick) SlideValue(c.panning, Remember(c.panningSlide, p), 255);
      break;
    default:
      break;
  }
}

void StepEnvelope(const XmEnvelope& envelope, XmEnvelopeState& e, bool keyReleased) {
  if (!envelope.Has(XmEnvelope::kOn) || e.finished) return;
  const int count = envelope.Count();
  if (count == 0) return;
  if (envelope.Has(XmEnvelope::kSustain) && !keyReleased && e.point >= envelope.sustain) {
    e.point = envelope.sustain;
    e.tick = 0;
  } else if (envelope.Has(XmEnvelope::kLoop) && e.point >= envelope.loopEnd) {
    e.point = envelope.loopStart;
    e.tick = 0;
  }
  const int last = count - 1;
  if (e.point >= last && e.tick > 0) {
    e.finished = 1;
    e.point = static_cast<uint8_t>(last);
  }
  const uint16_t p0 = envelope.points[e.point];
  if (e.point >= last) {
    e.value = static_cast<uint8_t>(XmEnvelope::Y(p0));
    return;
  }
  const uint16_t p1 = envelope.points[e.point + 1];
  const int length = XmEnvelope::X(p1) - XmEnvelope::X(p0);
  const int y0 = XmEnvelope::Y(p0);
  if (length > 0 && e.tick > 0) {
    e.value = static_cast<uint8_t>(y0 + (XmEnvelope::Y(p1) - y0) * e.tick / length);
  } else {
    e.value = static_cast<uint8_t>(y0);
  }
  // A segment whose points go backwards is passed at once.
  e.tick = static_cast<int16_t>(e.tick + 1);
  if (e.tick >= length) {
    e.point = static_cast<uint8_t>(e.point + 1);
    e.tick = 0;
  }
}

}  // namespace

void xm_process_effects() {
  XmPlayerState& s = *gXm.state;
  const XmModule& m = *s.module;
  for (int ch = 0; ch < m.Channels(); ++ch) {
    XmChannel& c = s.channels[ch];
    // Arpeggio, vibrato and tremolo act on this tick only.
    c.periodOffset = 0;
    c.tremoloDelta = 0;
    Effect(s, c, m);
    if (c.period <= 0) c.active = 0;
    if (c.noteDelay == 0 && c.active && c.instrument) {
      StepEnvelope(c.instrument->volumeEnvelope, c.volumeEnvelope, c.keyReleased);
      StepEnvelope(c.instrument->panningEnvelope, c.panningEnvelope, c.keyReleased);
    }
  }
}
