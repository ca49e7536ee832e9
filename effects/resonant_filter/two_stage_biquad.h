// The resonant filter's biquad pair for a stereo signal: per channel two
// identical stages in series (four poles), direct form I. A stage output of
// magnitude 1e-10 or less is stored and passed on as 0.
//
// Both channels run side by side in the lanes of one vector (lane 0 left,
// lane 1 right), so each stage is one set of vector operations for the pair
// and the floor is a mask, not a branch. Every lane computes exactly what
// the scalar formula computes.
#pragma once

#include <cstdint>

#include "effects/resonant_filter/biquad_coefficients.h"

namespace vemo::effects {

class StereoTwoStageBiquad {
 public:
  using Lanes = float __attribute__((vector_size(16)));

  // The coefficients copied into every lane; set when they change.
  void setCoefficients(const BiquadCoefficients& c) {
    b0_ = Lanes{} + c.b0;
    b1_ = Lanes{} + c.b1;
    b2_ = Lanes{} + c.b2;
    a1_ = Lanes{} + c.a1;
    a2_ = Lanes{} + c.a2;
  }

  void process(float inL, float inR, float& outL, float& outR) {
    Lanes y = step(first_, Lanes{inL, inR, 0.0f, 0.0f});
    y = step(second_, y);
    outL = y[0];
    outR = y[1];
  }

  void reset() { first_ = {}; second_ = {}; }

 private:
  using LaneMask = int32_t __attribute__((vector_size(16)));

  struct Stage {
    Lanes x1{};
    Lanes x2{};
    Lanes y1{};
    Lanes y2{};
  };

  Lanes step(Stage& s, Lanes x) const {
    Lanes y = b0_ * x + b1_ * s.x1 + b2_ * s.x2 - a1_ * s.y1 - a2_ * s.y2;
    const Lanes magnitude = (Lanes)((LaneMask)y & 0x7fffffff);
    y = (Lanes)((LaneMask)y & (magnitude > 1e-10f));
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return y;
  }

  Lanes b0_{};
  Lanes b1_{};
  Lanes b2_{};
  Lanes a1_{};
  Lanes a2_{};
  Stage first_;
  Stage second_;
};

}  // namespace vemo::effects
