// What the render needs of a plug-in hosted in one of the five slots (send 1,
// send 2, insert 1, insert 2, instrument). The effect-slot host provides the
// implementation; a null slot is empty. Slots are filled and emptied only
// under the edit lock.
#pragma once

#include <cstdint>

namespace vemo::drum {

enum SlotIndex : int { kSend1Slot, kSend2Slot, kInsert1Slot, kInsert2Slot, kInstrumentSlot, kSlotCount };
inline constexpr int kEffectSlotCount = 4;

class HostedSlot {
 public:
  virtual ~HostedSlot() = default;

  // Loaded and not being replaced.
  virtual bool isReady() const = 0;

  // Input and output buffer k (k < 2 always exists), or null; each holds
  // kMaxRenderFrames samples.
  virtual float* inputBuffer(int k) = 0;
  virtual float* outputBuffer(int k) = 0;

  // Runs the plug-in's processReplacing on its buffers (audio thread; for the
  // instrument this first delivers its pending MIDI events).
  virtual void process(int32_t frames) = 0;

  // Forwards a new host sample rate (user-interface thread).
  virtual void setSampleRate(float rate) = 0;
};

}  // namespace vemo::drum
