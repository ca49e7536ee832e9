// The host context vemo-host offers the plug-ins it loads: version 2400, a
// running transport at a fixed tempo, and its own identity.
#pragma once

#include "platform/vst/hosted_plugin.h"

namespace vemo::host {

class ToolHost : public vst::HostContext {
 public:
  ToolHost(double sampleRate, int32_t blockSize, double tempo);

  intptr_t onHostCall(vst::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                      void* ptr, float opt) override;

  // Moves the transport on by frames after a block.
  void advance(int32_t frames);
  // From the current sample on, the transport runs at tempo (BPM) from the
  // musical position ppqPos (quarter notes), for a host that follows a tempo
  // map. Until then it runs from position 0 at the tempo it was made with.
  void setTempo(double tempo, double ppqPos);
  const vst::VstTimeInfo& timeInfo() const { return time_; }
  double sampleRate() const { return time_.sampleRate; }

 private:
  void updateMusicalPosition();

  vst::VstTimeInfo time_{};
  int32_t blockSize_;
  // The sample and musical position the current tempo runs from.
  double anchorSample_ = 0.0;
  double anchorPpq_ = 0.0;
};

}  // namespace vemo::host
