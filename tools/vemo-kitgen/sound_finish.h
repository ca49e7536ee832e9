// The last steps every kit sound goes through before it is stored: DC
// removal, a fade to silence at the end, and peak normalisation.
#pragma once

#include <vector>

namespace kitgen {

// Peak level of every finished sound: -1 dBFS.
constexpr double kPeakLevel = 0.8912509381337456;

// Removes DC with a 5 Hz one-pole high-pass, fades the last `fadeSeconds` to
// exactly zero along a raised-cosine curve and scales the peak to
// kPeakLevel. Silence stays silence.
std::vector<float> finishSound(std::vector<double> sound, double fadeSeconds);

}  // namespace kitgen
