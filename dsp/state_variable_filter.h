// The trapezoidal (zero-delay-feedback) state-variable filter: two
// trapezoidal integrators in a loop with damping k = 1 / Q, integrator gain
// g = tan(w / 2) for the cutoff angle w (radians per sample).
//
// Its low-pass, band-pass and high-pass outputs are the bilinear transforms,
// prewarped at the cutoff, of 1 / (s^2 + k s + 1), s / (s^2 + k s + 1) (peak
// gain Q: constant skirt gain) and s^2 / (s^2 + k s + 1): for settings that
// hold, the same responses as the cookbook's low-pass, constant-skirt-gain
// band-pass and high-pass biquads.
//
// Unlike a direct-form biquad it stays put when its settings move while it
// rings: the integrator states are the prototype's capacitor charges, whose
// energy g and k cannot raise (each sample's state update is a contraction
// for any g > 0, k > 0), so a swept, switched or jumping filter never gains
// energy of its own.
//
// One sample, with v3 = x - s2:
//   v1 = a1 s1 + a2 v3          (band-pass)
//   v2 = s2 + a2 s1 + a3 v3     (low-pass)
//   s1 = 2 v1 - s1, s2 = 2 v2 - s2
//   out = mx x + m1 v1 + m2 v2  (high-pass is x - k v1 - v2)
#pragma once

namespace vemo::dsp {

enum class ResonantResponse : int { kLowPass = 0, kBandPass = 1, kHighPass = 2 };

template <class T>
struct SvfCoefficients {
  T g{};  // integrator gain tan(w / 2)
  T k{};  // damping 1 / Q
  T a1{};
  T a2{};
  T a3{};
  // The output as a mix of the input and the two integrator outputs.
  T mx{};
  T m1{};
  T m2{};
};

// The coefficients for integrator gain g and quality q. An unknown response
// (any other value) changes the loop only and keeps the output mix.
inline void resonantSvfCoefficients(float g, float q, int response, SvfCoefficients<float>& c) {
  const float k = 1.0f / q;
  c.g = g;
  c.k = k;
  c.a1 = 1.0f / (1.0f + g * (g + k));
  c.a2 = g * c.a1;
  c.a3 = g * c.a2;
  switch (static_cast<ResonantResponse>(response)) {
    case ResonantResponse::kLowPass:
      c.mx = 0.0f;
      c.m1 = 0.0f;
      c.m2 = 1.0f;
      break;
    case ResonantResponse::kBandPass:
      c.mx = 0.0f;
      c.m1 = 1.0f;
      c.m2 = 0.0f;
      break;
    case ResonantResponse::kHighPass:
      c.mx = 1.0f;
      c.m1 = -k;
      c.m2 = -1.0f;
      break;
    default:
      break;
  }
}

}  // namespace vemo::dsp
