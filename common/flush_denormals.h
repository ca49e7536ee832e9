// Moved to dsp/denormals.h; this name stays for code not yet moved over.
#pragma once

#include "dsp/denormals.h"

namespace vemo {
using dsp::ScopedFlushDenormals;
}  // namespace vemo
