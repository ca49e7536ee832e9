// Musical time to clock time for a Standard MIDI File: ticks (counted at a
// fixed number per quarter note) to seconds through the file's tempo changes,
// and back from seconds to quarter notes for a transport that follows them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace midifile {

struct TempoChange {
  std::uint64_t tick = 0;
  double microsecondsPerQuarter = 500000.0;  // 120 BPM
};

class TempoMap {
 public:
  // changes must be in tick order; of several at one tick the last holds.
  // Before the first change the tempo is 120 BPM. Tempos must be positive.
  TempoMap(std::uint16_t ticksPerQuarter, std::span<const TempoChange> changes);
  static TempoMap constant(std::uint16_t ticksPerQuarter, double bpm);

  double secondsAt(std::uint64_t tick) const noexcept;
  // The musical position in quarter notes (may lie between ticks) and the
  // tempo in force at a time; times before 0 count as 0.
  double quartersAt(double seconds) const noexcept;
  double bpmAt(double seconds) const noexcept;

  std::uint16_t ticksPerQuarter() const noexcept { return ticksPerQuarter_; }

 private:
  struct Segment {
    std::uint64_t startTick;
    double startSeconds;
    double microsecondsPerQuarter;
  };
  const Segment& segmentAtSeconds(double seconds) const noexcept;

  std::uint16_t ticksPerQuarter_;
  std::vector<Segment> segments_;  // never empty; the first starts at tick 0
};

}  // namespace midifile
