// The overdrive's square-root soft clipper: the input is multiplied by the
// drive D = 1000^v, bent to sqrt beyond +/-1 (linear within), then divided
// by sqrt(D), so full scale stays at full scale while quiet signals rise by
// up to sqrt(D).
#pragma once

#include <cmath>

namespace vemo::effects::overdrive {

class DriveShaper {
 public:
  // Drive for the OverDrive knob value (pow and sqrt: call on change only).
  void setDrive(float driveValue) {
    drive_ = std::pow(1000.0f, driveValue);
    // Multiplying by 1 / sqrt(D) differs from dividing by sqrt(D) by at most
    // one rounding and keeps the division out of the per-sample path.
    inverseNorm_ = 1.0f / std::sqrt(drive_);
  }

  float shape(float input) const {
    const float x = drive_ * input;
    const float magnitude = std::fabs(x);
    const float bent = magnitude > 1.0f ? std::sqrt(magnitude) : magnitude;
    return std::copysign(bent, x) * inverseNorm_;
  }

 private:
  float drive_ = 1.0f;
  float inverseNorm_ = 1.0f;
};

}  // namespace vemo::effects::overdrive
