#include "effects/filter/trigger_grid.h"

#include <cmath>

namespace vemo::effects::filter {

namespace {

int64_t stepMask(int envStep) {
  switch (envStep) {
    case 1:
      return 1;
    case 2:
      return 3;
    case 3:
      return 7;
    case 4:
    case 5:
      return 15;
    default:
      return 0;
  }
}

// Song positions beyond this many sixteenth notes (years of music) are not
// laid out; this keeps the step number exact and the arithmetic finite.
constexpr double kLongestSong = 9.0e15;

}  // namespace

void TriggerGrid::begin(const vst::VstTimeInfo* time, int32_t frames, int envStep,
                        float effectRate) {
  nextSample_ = -1;
  frames_ = frames;
  if (time == nullptr || (time->flags & vst::kVstTransportPlaying) == 0 || frames <= 0) return;
  const double rate = time->sampleRate > 0.0 ? time->sampleRate : static_cast<double>(effectRate);
  const double spacing = rate * 60.0 / time->tempo * 0.25;
  // Less than a sample per sixteenth note is no tempo a host plays; it would
  // also make the walk below as long as the block times the tempo.
  if (!std::isfinite(spacing) || spacing < 1.0 || !std::isfinite(time->samplePos)) return;
  const double steps = std::trunc(time->samplePos / spacing);
  if (std::fabs(steps) > kLongestSong) return;
  spacing_ = spacing;
  step_ = static_cast<int64_t>(steps);
  offset_ = steps * spacing - time->samplePos;
  mask_ = stepMask(envStep);
  findNext();
}

void TriggerGrid::findNext() {
  nextSample_ = -1;
  for (; offset_ < static_cast<double>(frames_); ++step_, offset_ += spacing_) {
    if (offset_ >= 0.0 && step_ >= 0 && (step_ & mask_) == 0) {
      const auto sample = static_cast<int32_t>(offset_) - 1;
      nextSample_ = sample > 0 ? sample : 0;
      return;
    }
  }
}

int TriggerGrid::takeDue(int32_t sample) {
  int due = 0;
  while (nextSample_ >= 0 && nextSample_ == sample) {
    ++due;
    ++step_;
    offset_ += spacing_;
    findNext();
  }
  return due;
}

}  // namespace vemo::effects::filter
