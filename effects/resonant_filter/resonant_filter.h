// The stereo resonant filter both the filter and the overdrive run: the
// smoothed cutoff and resonance control values, the coefficients derived
// from them at each control step, and two state-variable stages per channel
// (stable however fast the controls move).
//
// Control values are the knob values 0..1: the cutoff value c selects table
// step trunc(c * 128 * S), so 1 lies 128 semitones above the bottom of the
// table (clamped at the top from 0.8641 on); the resonance value v selects
// Q = 0.1 * 100^v.
//
// The control step's work is defined here, inline: it runs every 16 samples
// inside the effects' render loops.
#pragma once

#include "effects/resonant_filter/filter_tables.h"
#include "effects/resonant_filter/resonant_coefficients.h"
#include "effects/resonant_filter/two_stage_svf.h"

namespace vemo::effects {

class ResonantFilter {
 public:
  explicit ResonantFilter(float sampleRate)
      : tables_(sampleRate), stepsPerSemitone_(FilterTables::stepsPerSemitone()) {}

  // Rebuilds the tables for a new rate (host thread, no allocation).
  void setSampleRate(float sampleRate) {
    tables_.rebuild(sampleRate);
    computed_ = false;  // the same steps now mean other coefficients
  }

  // Moves the smoothed control values toward their targets: by 0.05 of the
  // distance on gradual steps, at once otherwise.
  void smoothControls(float cutoffTarget, float qTarget, bool gradual) {
    if (gradual) {
      smoothedCutoff_ += kControlSmoothing * (cutoffTarget - smoothedCutoff_);
      smoothedQ_ += kControlSmoothing * (qTarget - smoothedQ_);
    } else {
      smoothedCutoff_ = cutoffTarget;
      smoothedQ_ = qTarget;
    }
  }

  // Recomputes the coefficients from the smoothed values; cutoffOffset is
  // added to the smoothed cutoff value (the filter's envelope) and
  // typeValue is the FilterType knob value.
  void updateCoefficients(float typeValue, float cutoffOffset = 0.0f) {
    const int typeCode = static_cast<int>(2.0f * typeValue);  // truncates
    const int x =
        tableIndex((cutoffOffset + smoothedCutoff_) * kSemitonesPerUnit * stepsPerSemitone_);
    const int q = qIndex(smoothedQ_);
    // The coefficients follow from the type and the two table steps alone
    // (and the tables): while those stay, so do they, and the filter's
    // controls mostly rest between knob moves.
    if (computed_ && typeCode == computedType_ && x == computedX_ && q == computedQ_) return;
    computed_ = true;
    computedType_ = typeCode;
    computedX_ = x;
    computedQ_ = q;
    computeCoefficients(tables_, typeCode, x, q, coefficients_);
    stages_.setCoefficients(coefficients_, typeCode);
  }

  void process(float inL, float inR, float& outL, float& outR) {
    stages_.process(inL, inR, outL, outR);
  }

  // The stage pair with its coefficients and states: a render copies it out
  // for a run of samples and puts the states back.
  StereoTwoStageSvf& stages() { return stages_; }

  const ResonantCoefficients& coefficients() const { return coefficients_; }
  const FilterTables& tables() const { return tables_; }

  // Table step of a cutoff control value and of a resonance control value.
  static int cutoffIndex(float cutoffValue) {
    return tableIndex(cutoffValue * kSemitonesPerUnit * FilterTables::stepsPerSemitone());
  }
  static int qIndex(float qValue) {
    return tableIndex(qValue * static_cast<float>(kFilterTableSize));
  }

 private:
  static constexpr float kControlSmoothing = 0.05f;
  static constexpr float kSemitonesPerUnit = 128.0f;

  // trunc(value) limited to the table, for any float (NaN included).
  static int tableIndex(float value) {
    constexpr float kTop = static_cast<float>(kFilterTableSize - 1);
    if (!(value > 0.0f)) return 0;
    return value >= kTop ? kFilterTableSize - 1 : static_cast<int>(value);
  }

  StereoTwoStageSvf stages_;
  ResonantCoefficients coefficients_;
  float smoothedCutoff_ = 0.0f;
  float smoothedQ_ = 0.0f;
  FilterTables tables_;
  float stepsPerSemitone_;  // FilterTables::stepsPerSemitone(), at hand
  // The type code and table steps the coefficients were computed for.
  bool computed_ = false;
  int computedType_ = 0;
  int computedX_ = 0;
  int computedQ_ = 0;
};

}  // namespace vemo::effects
