// Reading Standard MIDI Files (formats 0 and 1, ticks-per-quarter division)
// into one time-ordered list of channel messages with their times.
//
// The reader trusts no size in the file: every chunk length, variable-length
// quantity and event length is checked against what the chunk holds, and a
// file that does not add up is refused with a message naming the byte offset.
// Nothing is thrown. Meta events other than tempo, and system exclusive
// events, are read past; every channel message (notes, key and channel
// pressure, controllers, program changes, pitch bend) is kept.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/midifile/tempo_map.h"

namespace midifile {

struct MidiEvent {
  std::uint64_t tick = 0;               // from the start of the file
  double seconds = 0.0;                 // through the file's tempo map
  std::uint16_t track = 0;              // index of the track chunk it came from
  std::uint8_t size = 0;                // 2 or 3 bytes
  std::array<std::uint8_t, 3> bytes{};  // status (0x80..0xEF), then data bytes (< 0x80)
};

struct MidiFile {
  std::uint16_t format = 0;
  std::uint16_t trackCount = 0;
  std::uint16_t ticksPerQuarter = 0;
  std::vector<TempoChange> tempoChanges;  // tick order, from every track
  // Ordered by tick; events at one tick keep track order, then file order.
  std::vector<MidiEvent> events;
  // Where the last track ends (its End of Track event, or its last event
  // when it has none), in ticks and in seconds.
  std::uint64_t endTick = 0;
  double lengthSeconds = 0.0;

  TempoMap tempoMap() const { return TempoMap(ticksPerQuarter, tempoChanges); }
};

struct MidiReadResult {
  MidiFile file;
  // Empty on success; otherwise why the file was refused (it names no path:
  // the caller knows which file it asked for).
  std::string error;

  bool ok() const noexcept { return error.empty(); }
};

// Files larger than this are refused unread.
constexpr std::uintmax_t kMaxMidiFileBytes = 16u << 20;

MidiReadResult readMidi(std::span<const std::uint8_t> fileBytes);
MidiReadResult readMidiFile(const std::filesystem::path& path);

}  // namespace midifile
