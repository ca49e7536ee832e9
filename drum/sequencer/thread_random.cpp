#include "drum/sequencer/thread_random.h"

namespace vemo::drum {
namespace {

// On ELF systems the 4-byte state is placed in the static thread-local block
// (initial-exec) that every thread gets when it starts, so the audio
// thread's first draw does not make the loader allocate a block for a
// library opened at run time.
#if defined(__ELF__)
[[gnu::tls_model("initial-exec")]]
#endif
thread_local CrtRandom generator;

}  // namespace

CrtRandom& threadRandom() noexcept { return generator; }

}  // namespace vemo::drum
