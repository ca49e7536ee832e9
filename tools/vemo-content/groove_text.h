// The .groove text format in which the factory styles are authored. One
// style per file; "#" starts a comment; blank lines are ignored. Settings:
//
//   patterns NAME        the pattern set's file name (required)
//   program NAME         also write a program of that name
//   kit NAME             the program's factory kit (factory_kit.h)
//   tempo BPM            the program's own tempo, 1..999 (default 120)
//   swing N              0..128: odd steps late by N/128 of a step (default 0)
//   fill-attenuation N   0..128: 64 flat rolls, above falling (default 64)
//   order loop|chain|random                                  (default chain)
//   start N              the selected pattern, 1..16 (default 1)
//   random-auto on|off   new random notes at every pattern start (default off)
//   random TRACK MIN MAX FILL
//                        random notes on TRACK in every pattern: density codes
//                        MIN..MAX (-1 none, 0..6: 0, 1, 2, 4, 6, 8, 12 notes
//                        per 16 steps) with fills 0..FILL
//   level TRACK DB       the program changes its kit's level of TRACK by DB
//   tune TRACK SEMITONES and its tune by SEMITONES
//
// Patterns:
//
//   pattern N [chain]    pattern N (1..16), in the chain or not; then rows:
//   TRACK  STEPS         one row per track with notes, e.g.
//                          Kick        X... x... X... x...
//
// TRACK is a sound name of the kit ("Kick", "Closed Hat", ...). STEPS has
// one character per step ("|" and spaces only separate):
//   .  rest     g  ghost (velocity 40)   o  soft (72)   x  normal (100)
//   X  accent (127)     2 3 4  a roll of 2, 3 or 4 hits in the step (100)
// All rows of a pattern have the same number of steps, its length (1..64).
//
// In chain order the sequencer moves on at the very first step: playback
// begins with the chained pattern after the start pattern and comes back to
// the start pattern last.
#pragma once

#include <string>
#include <string_view>

#include "tools/vemo-content/groove.h"

namespace vemo::content {

struct GrooveRead {
  Groove groove;
  std::string error;  // "line N: ..." or what is missing; empty when read

  bool ok() const noexcept { return error.empty(); }
};

// Reads and checks a groove, including that every pattern starts at its
// first step when the play order reaches it (play_order.h).
GrooveRead parseGroove(std::string_view text);

}  // namespace vemo::content
