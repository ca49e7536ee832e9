/*
 * Turns the envelope knobs and sample rate into per-step rates.
 */
#include "effects/filter/filter_envelope.h"

#include <cmath>

namespace vemo::effects::filter {

float FilterEnvelope::attackIncrement(float attack, float sampleRate) {
  // Attack 0 at 44.1 kHz gives 1 / 4.41, about 0.227 per step.
  return 1.0f / (std::pow(1000.0f, attack) * 0.0001f * sampleRate);
}

float FilterEnvelope::releaseFactor(float release, float sampleRate) {
  return std::exp(std::log(0.01f) / (std::pow(1000.0f, release) * 0.001f * sampleRate));
}

}  // namespace vemo::effects::filter
