/*
 * Works out an export's length and starting point: planExport picks the play order, start pattern
 * and step count, exportFrameCount turns those steps into frames at a tempo, and exportSampleValue
 * converts each rendered sample to 16 bits.
 */
#include "drum/files/audio_export.h"

#include <cmath>

namespace vemo::drum {

ExportPlan planExport(const PatternStore& store) {
  ExportPlan plan;
  plan.selectedPattern = store.selectedPattern();
  const int order = store.settings.playOrder.load();
  if (order != kPlayChain && order != kPlayRandom) {
    plan.playOrder = kPlayLoop;
    plan.totalSteps = store.lengthOf(plan.selectedPattern);
    return plan;
  }
  plan.playOrder = kPlayChain;
  for (int p = 0; p < kPatternCount; ++p) {
    if (store.inChain[p].load() == 0) continue;
    plan.totalSteps += store.lengthOf(p);
    // Ends at the last pattern in chain, so the chain's first move goes to the first one; with
    // nothing in chain, the selected pattern and 0 steps remain.
    plan.selectedPattern = p;
  }
  return plan;
}

int64_t exportFrameCount(int sampleRate, int64_t steps, double tempo) {
  if (!(tempo > 0.0) || !std::isfinite(tempo) || sampleRate <= 0 || steps <= 0) return 0;
  // A step is a quarter of a beat: 44100 Hz, 16 steps at tempo 120 gives 44100 × 60 × 16 / 4 / 120
  // = 88200 frames.
  const double frames =
      static_cast<double>(sampleRate) * 60.0 * static_cast<double>(steps) / 4.0 / tempo;
  // Longer than a WAV file can hold is cut there by the writer anyway.
  if (!(frames < 9.0e15)) return 0;
  return static_cast<int64_t>(frames);
}

int16_t exportSampleValue(float x) {
  if (std::isnan(x)) return 0;
  const double clamped = x < -1.0f ? -1.0 : (x > 1.0f ? 1.0 : static_cast<double>(x));
  return static_cast<int16_t>(static_cast<int32_t>(clamped * 32767.505859375 - 0.5));
}

}  // namespace vemo::drum
