// The per-track random ranges of the pattern sequencer are the track
// settings 14, 15 and 16 (minimum density code, maximum density code,
// maximum fill): the sequencer reaches them through this view.
#pragma once

#include "drum/engine/track_settings.h"
#include "drum/sequencer/random_range.h"

namespace vemo::drum {

static_assert(kRandomTrackSlots == kMaxTracks);

class TrackSettingRanges final : public TrackRandomRanges {
 public:
  explicit TrackSettingRanges(TrackSettings& tracks) : tracks_(tracks) {}

  RandomRange get(int track) const override {
    if (track < 0 || track >= kMaxTracks) return {};
    return {tracks_.get(track, Setting::RandomMinimumDensity),
            tracks_.get(track, Setting::RandomMaximumDensity),
            tracks_.get(track, Setting::RandomMaximumFill)};
  }
  void set(int track, const RandomRange& range) override {
    if (track < 0 || track >= kMaxTracks) return;
    tracks_.set(track, Setting::RandomMinimumDensity, range.minimumCode);
    tracks_.set(track, Setting::RandomMaximumDensity, range.maximumCode);
    tracks_.set(track, Setting::RandomMaximumFill, range.maximumFill);
  }

 private:
  TrackSettings& tracks_;
};

}  // namespace vemo::drum
