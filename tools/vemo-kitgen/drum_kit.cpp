/*
 * Renders the factory kit from a fixed table. Each entry pairs a file name with a raw renderer and
 * a fade length. renderKit runs the renderers in table order and passes each output through
 * finishSound.
 */
#include "tools/vemo-kitgen/drum_kit.h"

#include <array>

#include "tools/vemo-kitgen/drum_sounds.h"
#include "tools/vemo-kitgen/sound_finish.h"

namespace kitgen {
namespace {

struct KitEntry {
  const char* fileName;
  std::vector<double> (*render)();
  double fadeSeconds;  // long enough that the cut-off tail is inaudible
};

// Table order is kit order: both renderKit's output and the paths writeKitFolder reports follow
// it.
constexpr std::array<KitEntry, 12> kKit = {{
    {"Kick.wav", renderKick, 0.05},
    {"Kick Deep.wav", renderDeepKick, 0.15},
    {"Snare.wav", renderSnare, 0.04},
    {"Clap.wav", renderClap, 0.06},
    {"Closed Hat.wav", renderClosedHat, 0.02},
    {"Open Hat.wav", renderOpenHat, 0.15},
    {"Tom Low.wav", renderLowTom, 0.06},
    {"Tom Mid.wav", renderMidTom, 0.06},
    {"Tom High.wav", renderHighTom, 0.06},
    {"Rim.wav", renderRim, 0.015},
    {"Cymbal.wav", renderCymbal, 0.4},
    {"Cowbell.wav", renderCowbell, 0.06},
}};

}  // namespace

std::vector<KitSound> renderKit() {
  std::vector<KitSound> kit;
  kit.reserve(kKit.size());
  for (const KitEntry& entry : kKit) {
    kit.push_back({entry.fileName, finishSound(entry.render(), entry.fadeSeconds)});
  }
  return kit;
}

}  // namespace kitgen
