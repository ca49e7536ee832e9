// Sizes and host-visible numbers of the drum machine that several parts of
// the engine share.
#pragma once

#include <cstdint>

namespace vemo::drum {

// Every per-track array holds this many tracks; 12 or 8 are in use.
inline constexpr int kMaxTracks = 16;
inline constexpr int kDefaultTrackCount = 12;

// Host parameters: one block of 20 per track, 12 blocks.
inline constexpr int kParametersPerTrack = 20;
inline constexpr int kParameterBlocks = 12;
inline constexpr int kParameterCount = kParametersPerTrack * kParameterBlocks;

// Bands of every equaliser (low shelf, peak, high shelf).
inline constexpr int kEqBands = 3;

// The longest run of samples the render hands its voices, equalisers and
// mixer at once (runs end at every 16-sample gain update and every event).
inline constexpr int kMaxRun = 16;

// The longest block the hosted plug-ins' buffers hold; longer host blocks
// are rendered in pieces of this size.
inline constexpr int32_t kMaxRenderFrames = 16384;

// Private parameter indices read by the companion host.
inline constexpr int32_t kParamSampleRateSetting = 0x20000;
inline constexpr int32_t kParamBufferSizeSetting = 0x20001;
inline constexpr int32_t kParamAudioDevice = 0x20002;
inline constexpr int32_t kParamMidiDevice = 0x20003;
inline constexpr int32_t kParamPlaySwitch = 0x20004;

}  // namespace vemo::drum
