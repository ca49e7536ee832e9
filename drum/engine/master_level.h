// The master level law: a 128-entry gain table built once, and the texts the
// level controls show.
#pragma once

#include <array>
#include <string>

namespace vemo::drum {

using MasterLevelTable = std::array<float, 128>;

// Entry i < 64: 0.25·1.0920085^(i−63); entry 64+j: 1.0222485^(j−63); entry 0
// is 0.000001. Entries 63 and 64 are 0.25 (−12 dB), entry 127 is 1.0.
MasterLevelTable buildMasterLevelTable();

// The gain for a master level setting 0..127 (the integer part, masked to 7 bits).
inline float masterLevelGain(const MasterLevelTable& table, float level) {
  const int index =
      level >= 0.0f && level < 128.0f ? static_cast<int>(level) : (level >= 128.0f ? 127 : 0);
  return table[index & 127];
}

// "oo" below 1, else "%.1fdB" of value·0.5625 − 48 below 64 and of
// (value − 63)·0.1875 − 12 from 64 on.
std::string masterLevelText(float value);

// "0dB" at exactly the unity level 0.869176, else "%.1fdB" of
// (value·2.30103 − 2)·19.931568.
std::string trackLevelText(float value);

}  // namespace vemo::drum
