// The tick: rows, note triggers, and the output of every channel to the voice driver.
#include <algorithm>
#include <cstdlib>

#include "engine/sound/xm/xm_internal.h"
#include "engine/sound/xm/xm_pattern.h"
#include "engine/sound/xm/xm_replayer.h"
#include "engine/sound/xm/xm_tables.h"

namespace {

// Starts a note in the channel state only; the driver hears of it when xm_update_channels sees
// triggerPending, after xm_process_effects has run in the same tick. The caller has checked that
// sampleNumber is in range and that the sample has a driver slot.
void Trigger(XmChannel& c, const XmModule& m, int note, int instrumentIndex,
             const XmInstrument& instrument, int sampleNumber) {
  const XmSampleHeader& sample = instrument.samples[sampleNumber];
  c.newNote = 1;
  c.keyReleased = 0;
  c.lastNote = static_cast<uint8_t>(note);
  c.lastInstrument = static_cast<uint8_t>(instrumentIndex);
  c.instrument = &instrument;
  c.sample = &sample;
  c.realNote = static_cast<int16_t>(note + sample.relativeNote);
  c.finetune = sample.finetune;
  c.volumeEnvelope = XmEnvelopeState{};
  c.panningEnvelope = XmEnvelopeState{};
  // The old period is saved before the new one overwrites it. It survives only if the same sample
  // number plays again and a period was set before; otherwise previousPeriod equals the new
  // period, leaving no distance between the two. The test must come before c.sampleNumber is
  // updated.
  c.previousPeriod = c.period;
  c.period = xm_note_period(c.realNote, c.finetune, m.Linear());
  if (sampleNumber != c.sampleNumber || c.previousPeriod == 0) c.previousPeriod = c.period;
  c.sampleNumber = static_cast<uint8_t>(sampleNumber);
  c.volume = sample.volume;
  c.panning = sample.panning;
  c.sampleOffset = 0;
  c.fadeVolume = 65535;
  c.triggerPending = 1;
  c.active = 1;
}

const XmInstrument* InstrumentAt(const XmModule& m, int index) {
  if (index < 0 || index >= m.instrumentCount || !m.instruments) return nullptr;
  return m.instruments[index];
}

void ProcessCell(XmChannel& c, const XmModule& m, XmCell cell) {
  // An instrument number the module does not have takes the note with it, even a key-off; the
  // volume column, effect and parameter of the cell still apply.
  if (cell.instrument != XmCell::kNone && !InstrumentAt(m, cell.instrument)) {
    cell.note = XmCell::kNone;
    cell.instrument = XmCell::kNone;
  }

  // A note without instrument plays the last one; an instrument without note plays the
  // last note again unless that instrument is still sounding.
  int note = 0;
  int instrumentIndex = -1;
  if (cell.note >= 1 && cell.note <= 96) {
    note = cell.note;
    if (cell.instrument != XmCell::kNone) {
      instrumentIndex = cell.instrument;
    } else if (c.instrument) {
      instrumentIndex = c.lastInstrument;
    }
  } else if (cell.note == XmCell::kNone && cell.instrument != XmCell::kNone) {
    const bool sameAndSounding = c.active && c.instrument && c.lastInstrument == cell.instrument;
    if (c.lastNote != 0 && !sameAndSounding) {
      note = c.lastNote;
      instrumentIndex = cell.instrument;
    }
  }

  bool triggered = false;
  if (note && instrumentIndex >= 0) {
    const XmInstrument* instrument = InstrumentAt(m, instrumentIndex);
    if (instrument && instrument->samples) {
      const int sampleNumber = instrument->SampleForNote(note);
      // A sample number out of range or a sample without a driver slot triggers nothing, and what
      // the channel was playing goes on.
      if (sampleNumber < instrument->sampleCount && instrument->samples[sampleNumber].slot >= 0) {
        Trigger(c, m, note, instrumentIndex, *instrument, sampleNumber);
        triggered = true;
      }
    }
  }
  if (!triggered) c.newNote = 0;

  // Without a volume envelope a key-off ends the note, and xm_update_channels stops the voice in
  // this same tick. With one, the note sounds on while Output counts its fade down.
  if (cell.note == XmCell::kKeyOff && c.active) {
    if (!c.instrument || !c.instrument->volumeEnvelope.Has(XmEnvelope::kOn)) {
      c.active = 0;
    } else {
      c.keyReleased = 1;
    }
  }

  // Comes after the trigger so that the column overrides the sample's own volume and panning. 0x30
  // sets volume 32 of 64; 0xC8 sets panning 128, and the highest, 0xCF, gives 240.
  if (cell.volume >= 0x10 && cell.volume <= 0x50) {
    c.volume = static_cast<uint8_t>(cell.volume - 0x10);
  } else if (cell.volume >= 0xC0 && cell.volume <= 0xCF) {
    c.panning = static_cast<uint8_t>((cell.volume & 0x0F) * 16);
  }
  c.effect = cell.effect;
  c.parameter = cell.parameter;
  c.noteDelay = 0;
}

// Volume, panning and frequency of a sounding channel; false when its note is cut.
bool Output(Oz3::XmDriver& driver, uint8_t ch, XmChannel& c, const XmPlayerState& s,
            const XmModule& m) {
  // A period at or below 0, or one too low to hear, cuts the note.
  const uint32_t frequency = xm_period_frequency(c.period + c.periodOffset, m.Linear());
  if (frequency == 0) {
    c.active = 0;
    driver.Stop(ch);
    return false;
  }

  // Scales 0-64 to 0-255: volume 64 gives 255, and 32 gives 127. The envelope and the global
  // volume are also out of 64, so 64 leaves v unchanged. Tremolo can push the sum out of range,
  // hence the clamp before SetVolume.
  int v = ((c.volume + c.tremoloDelta) * 255) >> 6;
  const XmInstrument* instrument = c.instrument;
  if (instrument && instrument->volumeEnvelope.Has(XmEnvelope::kOn)) {
    v = (c.volumeEnvelope.value * v) >> 6;
    // The fade only ends the note; it does not scale the output on the way.
    if (c.keyReleased) {
      const uint16_t fadeout = instrument->fadeout;
      // Runs once per tick after key-off. A fadeout of 1024 takes 65535 down to 1023 in 63 ticks
      // and ends the note on the 64th; 0x1000 or more ends it at once, and 0 lets it sound on. The
      // comparison with fadeVolume keeps the subtraction from wrapping.
      if (fadeout >= 0x1000 || fadeout >= c.fadeVolume) {
        c.fadeVolume = 0;
      } else {
        c.fadeVolume = static_cast<uint16_t>(c.fadeVolume - fadeout);
      }
      if (c.fadeVolume == 0) c.active = 0;
    }
  }
  v = (s.globalVolume * v) >> 6;
  driver.SetVolume(ch, static_cast<uint8_t>(std::clamp(v, 0, 255)));

  int p = c.panning;
  // An envelope value of 32 leaves the panning alone. The swing narrows towards the sides: at
  // panning 192 it is 64 wide, so value 48 adds 16 * 64 / 32 = 32 and gives 224.
  if (instrument && instrument->panningEnvelope.Has(XmEnvelope::kOn))
    p += ((c.panningEnvelope.value - 32) * (128 - std::abs(p - 128))) / 32;
  driver.SetPanning(ch, static_cast<uint8_t>(std::clamp(p, 0, 255)));

  driver.SetFrequency(ch, frequency);
  return true;
}

}  // namespace

XmCell xm_fetch_cell(int row, int channel) {
  XmPlayerState& s = *gXm.state;
  const uint8_t* pattern = s.module ? xm_pattern_data(*s.module, s.pattern) : nullptr;
  return xm_read_cell(s.cursor, pattern, row, channel);
}

// Needs a module, which xm_tick has checked. Channels are read in rising order so that the shared
// cursor walks forward through the row instead of starting again.
void xm_process_row() {
  XmPlayerState& s = *gXm.state;
  const XmModule& m = *s.module;
  for (int ch = 0; ch < m.Channels(); ++ch) ProcessCell(s.channels[ch], m, xm_fetch_cell(s.row, ch));
}

void xm_update_channels() {
  XmPlayerState& s = *gXm.state;
  const XmModule& m = *s.module;
  Oz3::XmDriver& driver = *gXm.driver;
  const int count = std::min<int>(m.Channels(), driver.ChannelCount() & 0xFF);
  for (int i = 0; i < count; ++i) {
    const auto ch = static_cast<uint8_t>(i);
    XmChannel& c = s.channels[i];
    // Notes ended by a key-off, or by the fade in an earlier tick, get their voice stopped here.
    if (!c.active) {
      if (driver.IsPlaying(ch)) driver.Stop(ch);
      continue;
    }
    // A delayed channel is left untouched, with triggerPending still set, so its note starts once
    // the count is used up: a delay of 2 skips two ticks and plays on the third, unless an effect
    // changes the count.
    if (c.noteDelay) {
      --c.noteDelay;
      continue;
    }
    if (c.triggerPending) {
      driver.Play(ch, c.sample->slot, c.sampleOffset);
      c.triggerPending = 0;
    }
    if (!driver.IsPlaying(ch)) {
      c.active = 0;
      continue;
    }
    Output(driver, ch, c, s, m);
  }
  // In microseconds: 125 BPM gives 20000, or 50 ticks a second. A BPM of 0 keeps the period set
  // before and avoids dividing by zero.
  if (s.bpm) driver.SetTickPeriod(2500000u / s.bpm);
}

void xm_tick() {
  XmPlayerState* state = gXm.state;
  if (!state || !state->module || !state->playing || !gXm.driver) return;
  XmPlayerState& s = *state;
  const XmModule& m = *s.module;

  // At speed 6 a row lasts six calls, with s.tick 0 to 5 during effects and output. patternDelay
  // counts extra ticks, not rows.
  if (s.tick >= s.speed + s.patternDelay) {
    s.tick = 0;
    s.patternDelay = 0;
    // A jump waits for the end of its row and replaces the position already advanced below. A
    // target beyond the song length is dropped, and play goes on from that advanced position.
    if (s.jumpPending) {
      if (s.jumpOrder < m.songLength) {
        s.order = s.jumpOrder;
        s.pattern = m.orderTable[s.order];
        // A break past the end of the new pattern starts it from the top.
        const int rows = xm_pattern_rows(xm_pattern_data(m, s.pattern));
        s.row = s.breakRow < rows ? s.breakRow : 0;
      }
      s.jumpPending = 0;
      s.breakRow = 0;
    }
    // Row and order move on before the effects run, so these two keep the position that is
    // actually sounding.
    s.playedOrder = s.order;
    s.playedRow = s.row;
    xm_process_row();
    s.row += 1;
    if (s.row >= xm_pattern_rows(xm_pattern_data(m, s.pattern))) {
      s.row = 0;
      s.order += 1;
      if (s.order >= m.songLength) s.order = m.restartPosition;
      s.pattern = m.orderTable[s.order];
    }
  }
  xm_process_effects();
  xm_update_channels();
  s.tick += 1;
}
