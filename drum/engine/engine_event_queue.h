// The engine event queue: events of the host and of the step clock waiting
// for their sample, in arrival order, held in a preallocated pool of fixed
// capacity (nothing is allocated while rendering). When the pool is full a
// newly arriving event is dropped (the newest is lost, as with a full MIDI
// ring).
//
// Timing: an event that enters the queue with deltaFrames d at some sample is
// dispatched exactly d samples later (d ≤ 0: at that same sample). Every
// sample, each waiting event is visited once in queue order: one whose count
// has run out is removed and dispatched, the others count down by one. So a
// song sounds the same whatever block size the host uses.
#pragma once

#include <algorithm>
#include <cstdint>

#include "drum/engine/engine_event.h"

namespace vemo::drum {

class EngineEventQueue {
 public:
  static constexpr int kCapacity = 1024;

  // Appends an event; false when the pool is full and it was dropped.
  bool append(const EngineEvent& event) {
    if (count_ >= kCapacity) return false;
    events_[count_++] = event;
    return true;
  }

  // One sample of the countdown: dispatches (calls dispatch(event)) every
  // event due now, in queue order, and counts the others down.
  template <typename Dispatch>
  void advanceSample(Dispatch&& dispatch) {
    int kept = 0;
    for (int i = 0; i < count_; ++i) {
      EngineEvent& event = events_[i];
      if (event.deltaFrames <= 0) {
        dispatch(static_cast<const EngineEvent&>(event));
      } else {
        --event.deltaFrames;
        if (kept != i) events_[kept] = event;
        ++kept;
      }
    }
    count_ = kept;
  }

  // Samples that pass before the next waiting event is due (after this
  // sample's advanceSample): the render may run that many samples at once.
  // `limit` when nothing waits or everything waits longer.
  int samplesBeforeNextDue(int limit) const {
    int quiet = limit;
    for (int i = 0; i < count_; ++i) quiet = std::min(quiet, events_[i].deltaFrames);
    return quiet;
  }

  // `samples` samples in which nothing falls due (at most
  // samplesBeforeNextDue): every waiting event counts down by that many.
  void skipQuietSamples(int samples) {
    for (int i = 0; i < count_; ++i) events_[i].deltaFrames -= samples;
  }

  int size() const { return count_; }
  bool empty() const { return count_ == 0; }
  void clear() { count_ = 0; }

 private:
  EngineEvent events_[kCapacity];
  int count_ = 0;
};

}  // namespace vemo::drum
