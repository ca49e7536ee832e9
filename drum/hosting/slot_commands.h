// The private calls through which a host program reaches the drum machine's
// effect slots (effVendorSpecific), as vemo-host does until the editor does:
//
//   index kSlotLoadCommand:  value = slot (0 send 1, 1 send 2, 2 insert 1,
//                            3 insert 2, 4 instrument), ptr = the library
//                            path, a NUL-terminated text (empty: empty the
//                            slot); answers 1 when loaded (or emptied),
//                            else 0. The path counts as chosen by hand.
//   index kSlotParamCommand: value = slot, ptr = the parameter index (an
//                            int32_t), opt = the value (0..1); answers 1
//                            when the slot holds a plug-in with that
//                            parameter, else 0.
//   index kSynthTrackCommand: value = track (0-based), opt = its synth/sample
//                            mix (0 the instrument alone .. 1 the sample
//                            alone): switches the track's synth on; answers 1,
//                            or 0 for a track not in use.
#pragma once

#include "platform/vst/vst_abi.h"

namespace vemo::drum {

inline constexpr int32_t kSlotLoadCommand = vst::fourCharCode("VSlL");
inline constexpr int32_t kSlotParamCommand = vst::fourCharCode("VSlP");
inline constexpr int32_t kSynthTrackCommand = vst::fourCharCode("VSyT");
// The settings value (under the drum machine's settings key) that lists the
// libraries the user chose by hand, one absolute path per line.
inline constexpr const char* kHandChosenEffectsValue = "HandChosenEffects";

}  // namespace vemo::drum
