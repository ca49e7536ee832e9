// The maker's companion stand-alone host and what the drum machine offers it.
//
// The companion host identifies itself by answering audioMasterVersion with
// kCompanionHostVersion instead of a VST version. The value is the
// four-character code 'VEMH' (0x56454D48, 1447382344): far above every VST
// version a real host reports (2, 2100 ... 2400), so no other host can be
// mistaken for it. Under it the drum machine runs its own transport clock and
// offers the audio and MIDI device settings below; the multi-output build
// then falls back to stereo.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vst/vst_abi.h"

namespace vemo::drum {

inline constexpr int32_t kCompanionHostVersion = vst::fourCharCode("VEMH");
static_assert(kCompanionHostVersion == 0x56454D48);

inline constexpr std::array<int, 4> kCompanionSampleRates = {44100, 48000, 88200, 96000};
inline constexpr std::array<int, 11> kCompanionBufferSizes = {32,  64,  128,  192,  256, 384,
                                                              512, 768, 1024, 1536, 2048};

}  // namespace vemo::drum
