/*
 * Turns the store's patterns into a Standard MIDI File image. collectNotes walks the patterns that
 * patternsToWrite picks, placing each one after the previous, and emits a note-on and a note-off
 * for each fill hit. The events are sorted by tick, and buildMidiFile writes them as delta-timed
 * events inside the header and track chunks.
 */
#include "drum/files/midi_export.h"

#include <algorithm>
#include <cmath>

#include "drum/sequencer/fill_hits.h"

namespace vemo::drum {
namespace {

constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kNoteOff = 0x80;
constexpr int kTicksPerHit = kMidiTicksPerStep / 4;  // fill hits are a quarter step apart
// A swing of 32 delays odd steps by 32 × 0.0078125 × 24 = 6 ticks.
constexpr double kSwingUnit = 0.0078125;             // swing counts 128ths of a step

// One channel event: status 0x90 or 0x80 with channel bits 0, that is channel 1.
struct MidiNote {
  int64_t tick;
  uint8_t status;
  uint8_t note;
  uint8_t velocity;
};

// Big-endian, as the file's chunk fields are.
void put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void put16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// A variable-length quantity: 7-bit groups, most significant first, bit 7
// set on every byte but the last.
void putDelta(std::vector<uint8_t>& out, uint64_t value) {
  uint8_t groups[10];
  int count = 0;
  do {
    // Groups are gathered low first and written high first: 200 gives groups 0x48, 0x01 and the
    // bytes 0x81 0x48. Ten groups hold any 64-bit value.
    groups[count++] = static_cast<uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) out.push_back(static_cast<uint8_t>(groups[--count] | 0x80));
  out.push_back(groups[0]);
}

// The patterns the file holds, in the order it holds them.
std::vector<int> patternsToWrite(const PatternStore& store) {
  std::vector<int> patterns;
  // Random is written like Chain; an empty chain falls back to the selected pattern.
  if (store.settings.playOrder.load() != kPlayLoop) {
    for (int p = 0; p < kPatternCount; ++p) {
      if (store.inChain[p].load() != 0) patterns.push_back(p);
    }
  }
  if (patterns.empty()) patterns.push_back(store.selectedPattern());
  return patterns;
}

std::vector<MidiNote> collectNotes(const PatternStore& store, std::span<const float> trackNotes) {
  std::vector<MidiNote> notes;
  // Tracks past the end of trackNotes are left out.
  const int tracks = std::min<int>(store.tracksInUse(), static_cast<int>(trackNotes.size()));
  const int swing = std::clamp(store.settings.swing.load(), 0, kFaderSteps);
  const auto swingTicks = static_cast<int64_t>(swing * kSwingUnit * kMidiTicksPerStep);
  const int fillAttenuation = std::clamp(store.settings.fillAttenuation.load(), 0, kFaderSteps);
  int64_t start = 0;
  for (const int p : patternsToWrite(store)) {
    const int length = store.lengthOf(p);
    for (int i = 0; i < length; ++i) {
      // Odd steps (1, 3, ...) move later by the swing; a pattern starts where the previous one
      // ended.
      const int64_t stepTick =
          start + static_cast<int64_t>(i) * kMidiTicksPerStep + ((i & 1) != 0 ? swingTicks : 0);
      for (int t = 0; t < tracks; ++t) {
        const float noteValue = trackNotes[static_cast<size_t>(t)];
        // Written so that a NaN note is skipped too; 60.7 truncates to note 60.
        if (!(noteValue >= 0.0f && noteValue < 128.0f)) continue;
        const auto note = static_cast<uint8_t>(noteValue);
        float velocity = store.velocity[t][p][i];
        float fill = store.fill[t][p][i];
        // An empty step plays the random layer's note for that track and step, shared by every
        // pattern, when it is active.
        if (velocity == 0.0f) {
          const RandomNote& random = store.randomLayer[t][i];
          if (random.active.load() == 0) continue;
          velocity = random.velocity;
          fill = random.fill;
        }
        const FillHits hits = fillHits(velocity, fill, fillAttenuation);
        // With several hits, each lasts 6 ticks and its note-off falls on the next hit's note-on;
        // a single hit lasts the whole 24-tick step.
        const int spacing = hits.count > 1 ? kTicksPerHit : kMidiTicksPerStep;
        for (int k = 0; k < hits.count; ++k) {
          const int64_t on = stepTick + static_cast<int64_t>(k) * spacing;
          notes.push_back({on, kNoteOn, note, static_cast<uint8_t>(hits.velocity[k])});
          notes.push_back({on + spacing, kNoteOff, note, 0});
        }
      }
    }
    start += static_cast<int64_t>(length) * kMidiTicksPerStep;
  }
  // In time order; at one tick the event added last comes first (the next
  // hit's note-on before the previous hit's note-off of the same note).
  std::vector<size_t> order(notes.size());
  // Indices run in reverse, so the stable sort keeps the events of one tick newest first.
  for (size_t k = 0; k < order.size(); ++k) order[k] = order.size() - 1 - k;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return notes[a].tick < notes[b].tick; });
  std::vector<MidiNote> sorted;
  sorted.reserve(notes.size());
  for (size_t k : order) sorted.push_back(notes[k]);
  return sorted;
}

}  // namespace

std::vector<uint8_t> buildMidiFile(const PatternStore& store, std::span<const float> trackNotes) {
  const std::vector<MidiNote> notes = collectNotes(store, trackNotes);
  std::vector<uint8_t> track;
  track.reserve(notes.size() * 5 + 4);
  int64_t previous = 0;
  for (const MidiNote& n : notes) {
    // Deltas never go negative, since the events are in tick order.
    putDelta(track, static_cast<uint64_t>(n.tick - previous));
    previous = n.tick;
    track.push_back(n.status);
    track.push_back(n.note);
    track.push_back(n.velocity);
  }
  // The end-of-track meta event, after a zero delta.
  for (uint8_t byte : {0x00, 0xFF, 0x2F, 0x00}) track.push_back(byte);

  std::vector<uint8_t> file;
  // 14 bytes of header chunk and 8 of track chunk header.
  file.reserve(22 + track.size());
  for (char c : {'M', 'T', 'h', 'd'}) file.push_back(static_cast<uint8_t>(c));
  put32(file, 6);
  put16(file, 0);  // format 0
  put16(file, 1);  // one track
  put16(file, kMidiTicksPerQuarter);
  for (char c : {'M', 'T', 'r', 'k'}) file.push_back(static_cast<uint8_t>(c));
  put32(file, static_cast<uint32_t>(track.size()));
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

}  // namespace vemo::drum
