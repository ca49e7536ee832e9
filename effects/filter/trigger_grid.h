// Where in a block the filter's envelope re-triggers: on the host's grid of
// sixteenth notes counted from the start of the song, every step, every 2nd,
// 4th, 8th or 16th step as EnvStep selects. A grid point at offset e of the
// block fires at sample max(trunc(e) - 1, 0).
//
// begin() lays the grid over one block; the render then asks at each sample
// whether triggers are due there. Nothing is stored per trigger, so any
// number of triggers per block costs no memory.
#pragma once

#include <cstdint>

#include "platform/vst/vst_abi.h"

namespace vemo::effects::filter {

class TriggerGrid {
 public:
  // The grid for a block of frames samples. No host answer (nullptr), a
  // stopped transport or an unusable tempo, rate or position give no
  // triggers. envStep is the stored EnvStep index 0..5; effectRate stands in
  // for a host that leaves the time information's sample rate at 0.
  void begin(const vst::VstTimeInfo* time, int32_t frames, int envStep, float effectRate);

  // The next sample with a trigger due, or -1 when none is left in the block.
  int32_t nextSample() const { return nextSample_; }

  // How many triggers fire at this sample (usually 1; 0 when none is due).
  int takeDue(int32_t sample);

 private:
  // From the current grid point on, the first that triggers within the block.
  void findNext();

  double offset_ = 0.0;   // e: the current grid point's offset in the block
  double spacing_ = 0.0;  // d: samples per sixteenth note
  int64_t step_ = 0;      // i: the current grid point's step number in the song
  int64_t mask_ = 0;      // steps with (i & mask) == 0 trigger
  int32_t frames_ = 0;
  int32_t nextSample_ = -1;
};

}  // namespace vemo::effects::filter
