// The resonant filter's two stages for a stereo signal: per channel two
// identical trapezoidal state-variable filters in series (four poles; see
// dsp/state_variable_filter.h).
//
// Both channels run side by side in the lanes of one vector (lane 0 left,
// lane 1 right; lanes 2 and 3 carry zeros through), so each stage is one set
// of vector operations for the pair.
//
// A render loop takes the coefficients and states into locals for a run of
// samples (step()), then stores the states back through settle(), which
// stores an integrator state of magnitude 1e-10 or less as 0: a filter left
// in silence comes to rest at exactly zero within a run of its last sound.
// The output is a mix of the integrators that depends on the response only
// (low-pass: the second integrator; band-pass: the first), so a loop picks
// its step for the response once per run (withResponse()).
#pragma once

#include <cstdint>
#include <type_traits>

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
    int response;  // the ResonantResponse the mix is for; any other: the mix as it is
  };

  // The coefficients copied into every lane; set when they change.
  void setCoefficients(const ResonantCoefficients& c, int response) {
    using dsp::allLanes;
    const bool known = response >= kLowPass && response <= kHighPass;
    c_ = {allLanes(c.a1),
          allLanes(c.a2),
          allLanes(c.a3),
          allLanes(c.mx),
          allLanes(c.m1),
          allLanes(c.m2),
          known ? response : kAnyMix};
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
  Lanes process(Lanes x) {
    const Lanes y = step<kAnyMix>(coefficients(), s_, x);
    settle(s_, s_);
    return y;
  }

  void process(float inL, float inR, float& outL, float& outR) {
    const Lanes y = process(Lanes{inL, inR, 0.0f, 0.0f});
    outL = y[0];
    outR = y[1];
  }

  // Calls body(std::integral_constant<int, R>) with R the coefficients'
  // response (or kAnyMix), for a loop over step<R>.
  template <class Body>
  static void withResponse(const Coefficients& c, Body&& body) {
    switch (c.response) {
      case kLowPass:
        body(std::integral_constant<int, kLowPass>{});
        break;
      case kBandPass:
        body(std::integral_constant<int, kBandPass>{});
        break;
      case kHighPass:
        body(std::integral_constant<int, kHighPass>{});
        break;
      default:
        body(std::integral_constant<int, kAnyMix>{});
        break;
    }
  }

  // One sample through both stages with the given coefficients and states:
  // a render loop keeps both in locals (registers) for a run.
  template <int Response>
  static Lanes step(const Coefficients& c, States& s, Lanes x) {
    const Lanes first = stage<Response>(c, x, s.s1, s.s2);
    return stage<Response>(c, first, s.t1, s.t2);
  }

  // Stores the states a run ends with, tiny ones as 0.
  static void settle(const States& s, States& into) {
    into = {dsp::zeroAtOrBelowTiny(s.s1), dsp::zeroAtOrBelowTiny(s.s2),
            dsp::zeroAtOrBelowTiny(s.t1), dsp::zeroAtOrBelowTiny(s.t2)};
  }

  void reset() { s_ = States{}; }

  static constexpr int kAnyMix = -1;

 private:
  template <int Response>
  static Lanes stage(const Coefficients& c, Lanes x, Lanes& s1, Lanes& s2) {
    const Lanes v3 = x - s2;
    const Lanes v1 = c.a1 * s1 + c.a2 * v3;
    const Lanes v2 = s2 + c.a2 * s1 + c.a3 * v3;
    s1 = v1 + v1 - s1;
    s2 = v2 + v2 - s2;
    if constexpr (Response == kLowPass) {
      return v2;
    } else if constexpr (Response == kBandPass) {
      return v1;
    } else if constexpr (Response == kHighPass) {
      return x + c.m1 * v1 - v2;  // m1 = -k
    } else {
      return c.mx * x + c.m1 * v1 + c.m2 * v2;
    }
  }

  Coefficients c_{};
  States s_{};
};

}  // namespace vemo::effects
