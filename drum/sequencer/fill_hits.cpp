#include "drum/sequencer/fill_hits.h"

namespace vemo::drum {
namespace {

int hitVelocity(float value) {
  if (!(value >= 1.0f)) return 1;  // also not a number
  if (value >= 127.0f) return 127;
  return static_cast<int>(value);
}

}  // namespace

FillHits fillHits(float velocity, float fill, int fillAttenuation) {
  FillHits hits;
  if (!(fill > -1.0f)) return hits;  // negative whole fills, or not a number
  if (fill > static_cast<float>(kMaxPlayedFill)) fill = static_cast<float>(kMaxPlayedFill);
  const int extra = static_cast<int>(fill);

  // m: the multiplier of the next hit; s: its change from hit to hit.
  float m = 1.0f;
  float s = 1.0f;
  if (fill > 0.0f) {
    const float attenuation = static_cast<float>(fillAttenuation);
    if (fillAttenuation >= 64) {
      const float x = (128.0f - attenuation) * 0.015625f;
      s = x - fill * 0.125f * (x - 1.0f);
    } else {
      const float x = attenuation * 0.015625f;
      const float t = x - fill * 0.125f * (x - 1.0f);
      s = 1.0f / t;
      for (int k = 0; k < extra; ++k) m /= s;
    }
  }
  hits.count = extra + 1;
  for (int k = 0; k < hits.count; ++k) {
    hits.velocity[k] = hitVelocity(velocity * m);
    m *= s;
  }
  return hits;
}

}  // namespace vemo::drum
