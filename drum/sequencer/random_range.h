// Random ranges: how many random notes the generator may add to a track
// (a minimum and a maximum density code) and how large their fills may be.
// Each track has one range per pattern, kept in the pattern store, and one
// range of its own that does not depend on the pattern, kept with the
// track's settings (the engine's settings 14, 15 and 16); the setting
// "random per pattern" chooses which one the generator reads.
#pragma once

#include "drum/sequencer/relaxed.h"

namespace vemo::drum {

inline constexpr int kRandomTrackSlots = 16;

// Density codes 0..6 and the notes per 16 steps they stand for; any other
// code means none.
inline constexpr int kDensityCodeCount = 7;
inline constexpr int kNotesPerSixteenSteps[kDensityCodeCount] = {0, 1, 2, 4, 6, 8, 12};
inline constexpr int kNoDensity = -1;

// The notes per 16 steps of a density code stored as a float (its integer
// part counts, so -0.5 is code 0), or kNoDensity.
constexpr int notesPerSixteenSteps(float code) {
  if (!(code > -1.0f && code < static_cast<float>(kDensityCodeCount))) return kNoDensity;
  return kNotesPerSixteenSteps[static_cast<int>(code)];
}

struct RandomRange {
  float minimumCode = -1.0f;
  float maximumCode = -1.0f;
  float maximumFill = 0.0f;

  bool operator==(const RandomRange&) const = default;
};

// A random range shared between threads.
struct RandomRangeCell {
  Relaxed<float> minimumCode{-1.0f};
  Relaxed<float> maximumCode{-1.0f};
  Relaxed<float> maximumFill{0.0f};

  RandomRange load() const { return {minimumCode.load(), maximumCode.load(), maximumFill.load()}; }
  void store(const RandomRange& range) {
    minimumCode = range.minimumCode;
    maximumCode = range.maximumCode;
    maximumFill = range.maximumFill;
  }
};

// The per-track ranges, wherever their owner keeps them. Track indexes are
// 0..15; others are ignored by set and read as no range by get.
class TrackRandomRanges {
 public:
  virtual RandomRange get(int track) const = 0;
  virtual void set(int track, const RandomRange& range) = 0;

 protected:
  ~TrackRandomRanges() = default;
};

// Per-track ranges held in a table of their own.
class TrackRandomRangeTable final : public TrackRandomRanges {
 public:
  RandomRange get(int track) const override {
    return valid(track) ? cells_[track].load() : RandomRange{};
  }
  void set(int track, const RandomRange& range) override {
    if (valid(track)) cells_[track].store(range);
  }

 private:
  static bool valid(int track) { return track >= 0 && track < kRandomTrackSlots; }
  RandomRangeCell cells_[kRandomTrackSlots];
};

}  // namespace vemo::drum
