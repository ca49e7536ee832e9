/*
 * Implements TempoMap as a list of constant-tempo segments, each holding its start tick, start
 * time in seconds and tempo. The constructor appends segments in tick order and uses secondsAt on
 * the segments built so far to find where each new one starts. secondsAt and segmentAtSeconds then
 * find a segment by binary search on ticks or on seconds.
 */
#include "tools/midifile/tempo_map.h"

#include <algorithm>

namespace midifile {

TempoMap::TempoMap(std::uint16_t ticksPerQuarter, std::span<const TempoChange> changes)
    : ticksPerQuarter_(ticksPerQuarter == 0 ? 1 : ticksPerQuarter) {
  segments_.push_back({0, 0.0, 500000.0});
  for (const TempoChange& change : changes) {
    Segment& last = segments_.back();
    // A change at a segment's own start tick replaces its tempo, so the last of several at one
    // tick holds and a change at tick 0 replaces the default 120 BPM.
    if (change.tick == last.startTick) {
      last.microsecondsPerQuarter = change.microsecondsPerQuarter;
      continue;
    }
    // secondsAt sees only earlier segments here, so the new start time is reached at the tempo
    // before the change.
    segments_.push_back({change.tick, secondsAt(change.tick), change.microsecondsPerQuarter});
  }
}

TempoMap TempoMap::constant(std::uint16_t ticksPerQuarter, double bpm) {
  const TempoChange only{0, 60e6 / bpm};
  return TempoMap(ticksPerQuarter, std::span(&only, 1));
}

double TempoMap::secondsAt(std::uint64_t tick) const noexcept {
  // The last segment starting at or before tick.
  const auto next =
      std::upper_bound(segments_.begin(), segments_.end(), tick,
                       [](std::uint64_t t, const Segment& s) { return t < s.startTick; });
  // The first segment starts at tick 0, so upper_bound never returns begin and next - 1 is valid.
  const Segment& segment = *(next - 1);
  // One product and one division, so whole beats at whole-microsecond tempos
  // come out exact.
  return segment.startSeconds + static_cast<double>(tick - segment.startTick) *
                                    segment.microsecondsPerQuarter / (1e6 * ticksPerQuarter_);
}

const TempoMap::Segment& TempoMap::segmentAtSeconds(double seconds) const noexcept {
  const auto next =
      std::upper_bound(segments_.begin(), segments_.end(), seconds,
                       [](double s, const Segment& segment) { return s < segment.startSeconds; });
  return next == segments_.begin() ? segments_.front() : *(next - 1);
}

double TempoMap::quartersAt(double seconds) const noexcept {
  seconds = std::max(seconds, 0.0);
  const Segment& segment = segmentAtSeconds(seconds);
  // Inverse of secondsAt: 1.5 seconds in a segment starting at tick 960 and 1 second, with 480
  // ticks per quarter at 500000 microseconds, gives 2 + 0.5 × 1e6 / 500000 = 3 quarters.
  return static_cast<double>(segment.startTick) / ticksPerQuarter_ +
         (seconds - segment.startSeconds) * 1e6 / segment.microsecondsPerQuarter;
}

double TempoMap::bpmAt(double seconds) const noexcept {
  return 60e6 / segmentAtSeconds(std::max(seconds, 0.0)).microsecondsPerQuarter;
}

}  // namespace midifile
