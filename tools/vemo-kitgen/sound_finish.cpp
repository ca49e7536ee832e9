/*
 * Finishes a raw sound in three steps: DC removal, then the fade, then peak normalisation. In that
 * order the peak is measured on what is stored, and the faded end stays zero after scaling.
 */
#include "tools/vemo-kitgen/sound_finish.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/vemo-kitgen/sound_render.h"

namespace kitgen {
namespace {

void removeDc(std::vector<double>& sound) {
  // Pole of the 5 Hz one-pole DC blocker; at 44.1 kHz it is about 0.99929.
  const double pole = std::exp(-2.0 * std::numbers::pi * 5.0 / kSampleRate);
  double previousIn = 0, previousOut = 0;
  for (double& x : sound) {
    const double out = x - previousIn + pole * previousOut;
    previousIn = x;
    previousOut = out;
    x = out;
  }
}

void fadeOut(std::vector<double>& sound, double fadeSeconds) {
  const auto length =
      std::min(sound.size(), static_cast<std::size_t>(std::lround(fadeSeconds * kSampleRate)));
  const std::size_t start = sound.size() - length;
  for (std::size_t i = 0; i < length; ++i) {
    // Progress runs from 1/length to 1, so the last sample is scaled by zero; a zero length skips
    // the loop.
    const double progress = static_cast<double>(i + 1) / static_cast<double>(length);
    sound[start + i] *= 0.5 * (1.0 + std::cos(std::numbers::pi * progress));
  }
}

}  // namespace

std::vector<float> finishSound(std::vector<double> sound, double fadeSeconds) {
  removeDc(sound);
  fadeOut(sound, fadeSeconds);
  double peak = 0;
  for (double x : sound) peak = std::max(peak, std::abs(x));
  // An all-zero sound keeps gain 0 instead of dividing by zero.
  const double gain = peak > 0 ? kPeakLevel / peak : 0.0;
  std::vector<float> out(sound.size());
  std::transform(sound.begin(), sound.end(), out.begin(),
                 [gain](double x) { return static_cast<float>(x * gain); });
  return out;
}

}  // namespace kitgen
