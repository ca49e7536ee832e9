// The sweep of the flanger and the chorus: a triangle between -1 and 1 that
// moves by a fixed increment per sample and turns at either end.
//
// The phase and increment are doubles: at slow rates and high sample rates
// the increment is a few millionths, which a float phase near 1 would round
// by several percent, and hours of accumulation in float would drift.
#pragma once

namespace vemo::effects {

class TriangleOscillator {
 public:
  // The increment per sample for frequency hz at sampleRate: one cycle from
  // -1 to 1 and back is 4 / increment samples.
  static double incrementFor(double hz, double sampleRate) { return 4.0 * hz / sampleRate; }

  // A new speed; the sweep continues upward from where it is.
  void restartUpward(double increment) {
    magnitude_ = increment;
    increment_ = increment;
  }

  // One sample: the phase moves on, and the direction turns once the phase
  // reaches an end (the phase may pass it by less than one increment).
  // True when the direction is new for the next sample.
  bool advance() {
    phase_ += increment_;
    if (phase_ >= 1.0) [[unlikely]] {
      increment_ = -magnitude_;
      return true;
    }
    if (phase_ <= -1.0) [[unlikely]] {
      increment_ = magnitude_;
      return true;
    }
    return false;
  }

  double phase() const { return phase_; }
  double increment() const { return increment_; }
  double magnitude() const { return magnitude_; }

 private:
  double phase_ = 0.0;
  double increment_ = 0.0;
  double magnitude_ = 0.0;
};

}  // namespace vemo::effects
