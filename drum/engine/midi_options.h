// The MIDI options the render reads while the user-interface thread may
// change them: the channel filter, program changes, the pattern trigger keys
// and the note of every track.
#pragma once

#include <atomic>

#include "drum/engine/engine_limits.h"
#include "drum/engine/shared_float.h"

namespace vemo::drum {

struct MidiOptions {
  std::atomic<int> receiveChannel{0};  // −1 none, 0 all, 1..16 one channel
  std::atomic<int> enableProgramChange{1};
  std::atomic<int> muteMidiKey{0};         // pattern trigger keys gate playback
  std::atomic<int> patternTriggerKey{-1};  // base note of the 16 trigger keys, −1 none
  SharedFloat trackKeys[kMaxTracks];       // the note that plays each track

  MidiOptions() {
    for (int i = 0; i < kMaxTracks; ++i) trackKeys[i] = static_cast<float>(36 + i);
  }
};

}  // namespace vemo::drum
