// The factory drum kit: twelve finished sounds with the file names the drum
// machine ships them under.
#pragma once

#include <string>
#include <vector>

namespace kitgen {

struct KitSound {
  std::string fileName;        // e.g. "Kick.wav"
  std::vector<float> samples;  // mono, 44.1 kHz, peak -1 dBFS, ends at zero
};

// The twelve sounds in kit order. Deterministic: the same samples every call.
std::vector<KitSound> renderKit();

}  // namespace kitgen
