#include "effects/resonant_filter/filter_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vemo::effects {

namespace {

constexpr float kReferenceRate = 44100.0f;
// Lowest and highest angle of the table at 44.1 kHz, from the constants the
// filter has always used (33.5 Hz to 19957 Hz).
constexpr float kLowAngle = kReferenceRate * 0.000142f / 1311.0f;
constexpr float kHighAngle = kReferenceRate * 0.000142f / 2.2f;

float angleRatio() {
  return std::pow(kHighAngle / kLowAngle, 1.0f / static_cast<float>(kFilterTableSize));
}

}  // namespace

const FilterTables::Table& FilterTables::baseAngles() {
  // Single precision by repeated multiplication, so the 44.1 kHz table is
  // exactly the one the factory programs were voiced with.
  static const Table table = [] {
    Table angles{};
    const float ratio = angleRatio();
    float angle = kLowAngle;
    for (float& entry : angles) {
      entry = angle;
      angle *= ratio;
    }
    return angles;
  }();
  return table;
}

const FilterTables::Table& FilterTables::qTable() {
  static const Table table = [] {
    Table q{};
    for (int i = 0; i < kFilterTableSize; ++i) {
      q[static_cast<size_t>(i)] =
          0.1f * std::pow(100.0f, static_cast<float>(i) / static_cast<float>(kFilterTableSize));
    }
    return q;
  }();
  return table;
}

float FilterTables::stepsPerSemitone() {
  static const float steps = (std::numbers::ln2_v<float> / 12.0f) / std::log(angleRatio());
  return steps;
}

double FilterTables::cutoffHz(int index) {
  return static_cast<double>(angleAt44100(index)) * kReferenceRate / (2.0 * std::numbers::pi);
}

FilterTables::FilterTables(float sampleRate) : gain_(kFilterTableSize), q_(qTable().data()) {
  // The shared tables are built here, on the host's thread, never on first
  // use in the render.
  stepsPerSemitone();
  rebuild(sampleRate);
}

void FilterTables::rebuild(float sampleRate) {
  const Table& base = baseAngles();
  // Same Hz at every rate: the angle scales with 44100 / rate. At rates
  // where the top steps would pass the 44.1 kHz table's top angle (0.905 pi)
  // they stop there, keeping the filter clear of Nyquist.
  const float scale = sampleRate > 0.0f ? kReferenceRate / sampleRate : 1.0f;
  const float highest = base.back();
  for (size_t i = 0; i < base.size(); ++i) {
    const float angle = std::min(base[i] * scale, highest);
    gain_[i] = static_cast<float>(std::tan(0.5 * static_cast<double>(angle)));
  }
}

}  // namespace vemo::effects
