/*
 * Answers a plug-in's host calls and keeps the transport it reads. The transport is a VstTimeInfo
 * that advance moves on after each block and setTempo re-anchors. Both recompute the musical
 * position from the anchor, so position is continuous across tempo changes. The meter is fixed at
 * 4/4.
 */
#include "tools/vemo-host/tool_host.h"

#include <cmath>
#include <cstring>

#include "platform/vst/text_copy.h"

namespace vemo::host {

using namespace vst;

ToolHost::ToolHost(double sampleRate, int32_t blockSize, double tempo) : blockSize_(blockSize) {
  time_.sampleRate = sampleRate;
  time_.tempo = tempo;
  time_.timeSigNumerator = 4;
  time_.timeSigDenominator = 4;
  // The transport-changed flag is set only for the first block, and advance clears it.
  time_.flags = kVstTransportPlaying | kVstTransportChanged | kVstTempoValid | kVstPpqPosValid |
                kVstBarsValid | kVstTimeSigValid | kVstNanosValid;
  updateMusicalPosition();
}

void ToolHost::advance(int32_t frames) {
  time_.samplePos += frames;
  // Clears the changed flag after the first block, so only that block sees it.
  time_.flags &= ~kVstTransportChanged;
  updateMusicalPosition();
}

void ToolHost::setTempo(double tempo, double ppqPos) {
  time_.tempo = tempo;
  // The anchor is the current sample, so positions before it keep the old tempo's accumulated
  // value through ppqPos.
  anchorSample_ = time_.samplePos;
  anchorPpq_ = ppqPos;
  updateMusicalPosition();
}

void ToolHost::updateMusicalPosition() {
  const double seconds = time_.samplePos / time_.sampleRate;
  time_.nanoSeconds = seconds * 1e9;
  // Anchored at sample 44100 and 2.0 quarters at 120 BPM, sample 66150 at 44100 Hz is 0.5 s later,
  // giving 3.0.
  time_.ppqPos =
      anchorPpq_ + (time_.samplePos - anchorSample_) / time_.sampleRate * time_.tempo / 60.0;
  const double quartersPerBar = 4.0 * time_.timeSigNumerator / time_.timeSigDenominator;
  // In 4/4 a bar is 4 quarters, so a ppqPos of 5.5 gives a bar start of 4.
  time_.barStartPos = std::floor(time_.ppqPos / quartersPerBar) * quartersPerBar;
}

intptr_t ToolHost::onHostCall(AEffect* /*effect*/, int32_t opcode, int32_t /*index*/,
                              intptr_t /*value*/, void* ptr, float /*opt*/) {
  switch (opcode) {
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterGetTime:
      // Returns the address of the live time info, so the plug-in sees updates without asking
      // again.
      return reinterpret_cast<intptr_t>(&time_);
    case audioMasterGetSampleRate:
      // The rate is truncated to an integer: 44100.0 gives 44100.
      return static_cast<intptr_t>(time_.sampleRate);
    case audioMasterGetBlockSize:
      return blockSize_;
    case audioMasterGetVendorString:
      if (ptr == nullptr) return 0;
      copyText(static_cast<char*>(ptr), kVstMaxVendorStrLen, "VEMO");
      return 1;
    case audioMasterGetProductString:
      if (ptr == nullptr) return 0;
      copyText(static_cast<char*>(ptr), kVstMaxProductStrLen, "vemo-host");
      return 1;
    case audioMasterGetVendorVersion:
      return 1;
    case audioMasterCanDo: {
      if (ptr == nullptr) return 0;
      const char* what = static_cast<const char*>(ptr);
      // Only these three capabilities are claimed; any other question, or a null one, gets 0.
      for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "sendVstTimeInfo"}) {
        if (std::strcmp(what, yes) == 0) return 1;
      }
      return 0;
    }
    case audioMasterGetLanguage:
      return 1;  // English
    case audioMasterGetAutomationState:
      return 1;  // off
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return 1;
    default:
      // Opcodes not listed are answered with 0.
      return 0;
  }
}

}  // namespace vemo::host
