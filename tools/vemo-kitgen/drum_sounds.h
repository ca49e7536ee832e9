// The synthesis of each kit sound, raw: not yet DC-filtered, faded or
// normalised (see sound_finish.h). Every renderer is a pure function of its
// constants, so it gives the same samples on every call.
#pragma once

#include <vector>

namespace kitgen {

// kick_sounds.cpp
std::vector<double> renderKick();      // punchy: 150 -> 48 Hz sine with a click
std::vector<double> renderDeepKick();  // long sub kick: 100 -> 40 Hz

// snare_sounds.cpp
std::vector<double> renderSnare();  // tuned two-mode body and band-passed noise
std::vector<double> renderClap();   // four noise bursts and a room tail

// metal_sounds.cpp
std::vector<double> renderClosedHat();
std::vector<double> renderOpenHat();  // the closed hat's source, ringing on
std::vector<double> renderCymbal();
std::vector<double> renderCowbell();

// tom_sounds.cpp
std::vector<double> renderLowTom();  // the three toms are a fourth apart
std::vector<double> renderMidTom();
std::vector<double> renderHighTom();
std::vector<double> renderRim();

}  // namespace kitgen
