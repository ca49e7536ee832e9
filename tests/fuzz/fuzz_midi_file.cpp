// libFuzzer target: the Standard MIDI File reader on arbitrary bytes. What it
// accepts must be a well-formed, time-ordered event list whose times agree
// with its tempo map; what it refuses must come with a reason and no events.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tools/midifile/midi_file.h"

namespace {

void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const midifile::MidiReadResult result = midifile::readMidi(std::span(data, size));
  if (!result.ok()) {
    require(result.file.events.empty() && result.file.tempoChanges.empty());
    return 0;
  }
  const midifile::MidiFile& file = result.file;
  require(file.format <= 1 && file.ticksPerQuarter > 0);
  // Every event took at least two bytes of the file (a delta and a data byte).
  require(file.events.size() * 2 <= size);

  const midifile::TempoMap map = file.tempoMap();
  double previousSeconds = 0.0;
  std::uint64_t previousTick = 0;
  for (const midifile::MidiEvent& event : file.events) {
    require(event.tick >= previousTick && event.tick <= file.endTick);
    require(event.track < file.trackCount);
    require(event.size == 2 || event.size == 3);
    require(event.bytes[0] >= 0x80 && event.bytes[0] <= 0xEF);
    for (std::size_t i = 1; i < event.size; ++i) require(event.bytes[i] < 0x80);
    const std::uint8_t kind = event.bytes[0] & 0xF0;
    require((event.size == 2) == (kind == 0xC0 || kind == 0xD0));
    require(std::isfinite(event.seconds) && event.seconds >= previousSeconds);
    require(event.seconds == map.secondsAt(event.tick));
    previousSeconds = event.seconds;
    previousTick = event.tick;
  }
  require(std::isfinite(file.lengthSeconds) && file.lengthSeconds >= previousSeconds);
  for (const midifile::TempoChange& change : file.tempoChanges) {
    require(change.microsecondsPerQuarter >= 1.0 && change.microsecondsPerQuarter <= 0xFFFFFF);
    require(change.tick <= file.endTick);
  }
  // The musical position at an event's time is its tick, give or take rounding.
  for (const midifile::MidiEvent& event : file.events) {
    const double quarters = static_cast<double>(event.tick) / file.ticksPerQuarter;
    require(std::fabs(map.quartersAt(event.seconds) - quarters) <= 1e-6 * (1.0 + quarters));
  }
  return 0;
}
