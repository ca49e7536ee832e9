/*
 * Builds the 128-entry master gain table once, and turns level values into the texts the controls
 * show; both text functions print through decibelText with one decimal.
 */
#include "drum/engine/master_level.h"

#include <cmath>
#include <cstdio>

#include "drum/engine/track_settings.h"

namespace vemo::drum {
namespace {

std::string decibelText(double dB) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1fdB", dB);
  return text;
}

}  // namespace

MasterLevelTable buildMasterLevelTable() {
  MasterLevelTable table{};
  for (int i = 0; i < 64; ++i) table[i] = static_cast<float>(0.25 * std::pow(1.0920085, i - 63));
  for (int j = 0; j < 64; ++j) table[64 + j] = static_cast<float>(std::pow(1.0222485, j - 63));
  // Entry 0 is set to 0.000001, replacing the first loop's value.
  table[0] = 0.000001f;
  return table;
}

std::string masterLevelText(float value) {
  // The negated test also sends NaN to "oo".
  if (!(value >= 1.0f)) return "oo";
  // For example, value 32 gives 32·0.5625 − 48 = −30.0dB.
  if (value < 64.0f) return decibelText(value * 0.5625 - 48.0);
  return decibelText((value - 63.0) * 0.1875 - 12.0);
}

std::string trackLevelText(float value) {
  if (value == kUnityLevel) return "0dB";
  return decibelText((value * 2.30103 - 2.0) * 19.931568);
}

}  // namespace vemo::drum
