// A stereo sample in the lanes of one vector: lane 0 left, lane 1 right;
// lanes 2 and 3 carry zeros. Code that works lane by lane also uses it for
// four samples of one channel.
#pragma once

#include <cstdint>

namespace vemo::dsp {

using StereoLanes = float __attribute__((vector_size(16)));
using LaneMask = int32_t __attribute__((vector_size(16)));

// value in every lane, bit for bit.
inline StereoLanes allLanes(float value) { return StereoLanes{value, value, value, value}; }

// |x| lane by lane.
inline StereoLanes laneMagnitude(StereoLanes x) { return (StereoLanes)((LaneMask)x & 0x7fffffff); }

}  // namespace vemo::dsp
