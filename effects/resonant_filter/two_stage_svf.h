// The resonant filter's two stages for a stereo signal: per channel two
// identical trapezoidal state-variable filters in series (four poles; see
// dsp/state_variable_filter.h). An integrator state of magnitude 1e-10 or
// less is stored as 0, so a filter left in silence comes to rest at exactly
// zero.
//
// Both channels run side by side in the lanes of one vector (lane 0 left,
// lane 1 right; lanes 2 and 3 carry zeros through), so each stage is one set
// of vector operations for the pair and the floor is a mask, not a branch.
//
// A render loop takes the coefficients and states into locals for a run of
// samples (step()) and stores the states back afterwards.
#pragma once

#include <cstdint>

#include "dsp/denormals.h"
#include "dsp/stereo_lanes.h"
#include "effects/resonant_filter/resonant_coefficients.h"

namespace vemo::effects {

class StereoTwoStageSvf {
 public:
  using Lanes = dsp::StereoLanes;

  struct Coefficients {
    Lanes a1;
    Lanes a2;
    Lanes a3;
    Lanes mx;
    Lanes m1;
    Lanes m2;
  };

  // The coefficients copied into every lane; set when they change.
  void setCoefficients(const ResonantCoefficients& c) {
    using dsp::allLanes;
    c_ = {allLanes(c.a1), allLanes(c.a2), allLanes(c.a3),
          allLanes(c.mx), allLanes(c.m1), allLanes(c.m2)};
  }

  // The two integrator states of each stage.
  struct States {
    Lanes s1;  // the first stage's
    Lanes s2;
    Lanes t1;  // the second stage's
    Lanes t2;
  };

  const Coefficients& coefficients() const { return c_; }
  States& states() { return s_; }

  // One sample of both channels.
  Lanes process(Lanes x) { return step(coefficients(), s_, x); }

  void process(float inL, float inR, float& outL, float& outR) {
    const Lanes y = process(Lanes{inL, inR, 0.0f, 0.0f});
    outL = y[0];
    outR = y[1];
  }

  // One sample through both stages with the given coefficients and states:
  // a render loop keeps both in locals (registers) for a run.
  static Lanes step(const Coefficients& c, States& s, Lanes x) {
    const Lanes first = stage(c, x, s.s1, s.s2);
    return stage(c, first, s.t1, s.t2);
  }

  void reset() { s_ = States{}; }

 private:
  static Lanes stage(const Coefficients& c, Lanes x, Lanes& s1, Lanes& s2) {
    const Lanes v3 = x - s2;
    const Lanes v1 = c.a1 * s1 + c.a2 * v3;
    const Lanes v2 = s2 + c.a2 * s1 + c.a3 * v3;
    s1 = dsp::zeroAtOrBelowTiny(v1 + v1 - s1);
    s2 = dsp::zeroAtOrBelowTiny(v2 + v2 - s2);
    return c.mx * x + c.m1 * v1 + c.m2 * v2;
  }

  Coefficients c_{};
  States s_{};
};

}  // namespace vemo::effects
