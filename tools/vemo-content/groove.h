// A groove: a style of the factory content as authored in a .groove text
// file (groove_text.h): the pattern set, the program settings and the kit
// changes of one style.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/vemo-content/factory_kit.h"

namespace vemo::content {

inline constexpr int kGroovePatterns = 16;
inline constexpr int kGrooveMaxSteps = 64;

// One step of a track: velocity 0 is a rest; the step sounds fill + 1 times.
struct GrooveStep {
  int velocity = 0;
  int fill = 0;
  bool operator==(const GrooveStep&) const = default;
};

struct GroovePattern {
  bool used = false;
  bool inChain = false;
  int length = 16;  // 1..64
  // Per track, `length` steps, or none for a track without notes.
  std::array<std::vector<GrooveStep>, kKitTracks> steps;
};

// Random notes the sequencer adds to a track, as the pattern store's density
// codes: between the notes per 16 steps of minimum and maximum code, with
// fills up to maxFill.
struct GrooveRandom {
  int track = 0;
  int minimumCode = -1;
  int maximumCode = -1;
  int maxFill = 0;
};

// A change the program makes to its kit's track.
struct GrooveTrackChange {
  int track = 0;
  float levelDb = 0.0f;  // added to the kit's level
  float tune = 0.0f;     // added to the kit's tune
};

enum class GrooveOrder { Loop = 0, Chain = 1, Random = 2 };

struct Groove {
  std::string patternSetName;  // Patterns/<name>.ptn
  std::string programName;     // Programs/<name>.fxp; empty: no program
  std::string kitName;         // the program's kit (factory_kit.h)
  int tempo = 120;             // BPM, kept as the program's own tempo
  int swing = 0;               // 0..128
  int fillAttenuation = 64;    // 0..128
  GrooveOrder order = GrooveOrder::Chain;
  int selectedPattern = 0;  // 0..15
  bool randomAuto = false;
  std::vector<GrooveRandom> random;  // the same range in every pattern
  std::vector<GrooveTrackChange> changes;
  std::array<GroovePattern, kGroovePatterns> patterns;
};

}  // namespace vemo::content
