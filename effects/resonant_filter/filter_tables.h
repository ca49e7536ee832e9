// The tables the resonant filter takes its coefficients from: per cutoff step
// the integrator gain tan(w / 2) of its angular frequency w, and per
// resonance step the Q. The cutoff steps rise by a fixed ratio, S steps per semitone,
// from 33.5 Hz to 19957 Hz; each step names the same frequency in Hz at every
// sample rate (above the rate's usable range the angle stops at the top
// angle of the 44.1 kHz table, just below Nyquist).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace vemo::effects {

inline constexpr int kFilterTableSize = 16384;

class FilterTables {
 public:
  // Builds the cutoff table for the rate (allocates; host thread).
  explicit FilterTables(float sampleRate);

  // Rebuilds the cutoff table for a new rate in place, without allocating.
  void rebuild(float sampleRate);

  // tan(w / 2) of cutoff step index.
  float integratorGain(int index) const { return gain_[static_cast<std::size_t>(index)]; }
  float q(int index) const { return q_[static_cast<std::size_t>(index)]; }

  // Cutoff steps per semitone (148.117).
  static float stepsPerSemitone();

  // The angle of cutoff step i at 44.1 kHz, in radians per sample.
  static float angleAt44100(int index) { return baseAngles()[static_cast<std::size_t>(index)]; }

  // The frequency of cutoff step i in Hz, the same at every rate.
  static double cutoffHz(int index);

 private:
  using Table = std::array<float, kFilterTableSize>;
  static const Table& baseAngles();
  static const Table& qTable();

  std::vector<float> gain_;
  const float* q_;  // the shared Q table
};

}  // namespace vemo::effects
