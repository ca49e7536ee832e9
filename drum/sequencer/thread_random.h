// The random generator of the pattern code: the C runtime's generator with
// one state per thread, never seeded, so every thread draws its own
// sequence (41, 18467, 6334, ... from the first draw on that thread). The
// render thread and the user-interface thread therefore never share a state.
#pragma once

#include "common/crt_random.h"

namespace vemo::drum {

// This thread's generator. Taking it never allocates, also on a thread that
// has not used it before (the state lives in the static thread-local block).
CrtRandom& threadRandom() noexcept;

// rand() % n as the non-negative remainder, for n ≥ 1.
inline int randomBelow(CrtRandom& random, int n) noexcept { return random.next() % n; }

}  // namespace vemo::drum
