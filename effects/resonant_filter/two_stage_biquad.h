// The resonant filter's biquad pair for a stereo signal: per channel two
// identical stages in series (four poles), direct form I. A stage output of
// magnitude 1e-10 or less is stored and passed on as 0.
//
// Both channels run side by side in the lanes of one vector (lane 0 left,
// lane 1 right; lanes 2 and 3 carry zeros through), so each stage is one set
// of vector operations for the pair and the floor is a mask, not a branch.
// Every lane computes exactly what the scalar formula computes, in the same
// order.
//
// A render loop takes the coefficients and histories into locals for a run
// of samples (step()) and stores the histories back afterwards.
#pragma once

#include <cstdint>

#include "dsp/denormals.h"
#include "effects/resonant_filter/biquad_coefficients.h"

namespace vemo::effects {

class StereoTwoStageBiquad {
 public:
  using Lanes = dsp::StereoLanes;

  struct Coefficients {
    Lanes b0;
    Lanes b1;
    Lanes b2;
    Lanes a1;
    Lanes a2;
  };

  // The coefficients copied into every lane (as a sum with zero, so a -0
  // enters as +0, as it always has); set when they change.
  void setCoefficients(const BiquadCoefficients& c) {
    c_ = {Lanes{} + c.b0, Lanes{} + c.b1, Lanes{} + c.b2, Lanes{} + c.a1, Lanes{} + c.a2};
  }

  // What the stages remember of the signal. The second stage's input is the
  // first stage's output, so the first stage's output history is also the
  // second stage's input history.
  struct Histories {
    Lanes x1;  // the first stage's inputs, one and two samples back
    Lanes x2;
    Lanes y1;  // the first stage's outputs (the second stage's inputs)
    Lanes y2;
    Lanes z1;  // the second stage's outputs
    Lanes z2;
  };

  const Coefficients& coefficients() const { return c_; }
  Histories& histories() { return h_; }

  // One sample of both channels.
  Lanes process(Lanes x) { return step(coefficients(), h_, x); }

  void process(float inL, float inR, float& outL, float& outR) {
    const Lanes y = process(Lanes{inL, inR, 0.0f, 0.0f});
    outL = y[0];
    outR = y[1];
  }

  // One sample through both stages with the given coefficients and
  // histories: a render loop keeps both in locals (registers) for a run.
  static Lanes step(const Coefficients& c, Histories& h, Lanes x) {
    const Lanes first = stage(c, x, h.x1, h.x2, h.y1, h.y2);
    const Lanes second = stage(c, first, h.y1, h.y2, h.z1, h.z2);
    h = {x, h.x1, first, h.y1, second, h.z1};
    return second;
  }

  void reset() { h_ = Histories{}; }

 private:
  // y = b0*x + b1*x1 + b2*x2 - a1*y1 - a2*y2, summed left to right, then the
  // floor.
  static Lanes stage(const Coefficients& c, Lanes x, Lanes x1, Lanes x2, Lanes y1, Lanes y2) {
    const Lanes y = c.b0 * x + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
    return dsp::zeroAtOrBelowTiny(y);
  }

  Coefficients c_{};
  Histories h_{};
};

}  // namespace vemo::effects
