// What the render needs of a plug-in hosted in one of the five slots (send 1,
// send 2, insert 1, insert 2, instrument). CPlugin (hosted_effect.h) is the
// implementation; a null slot is empty. The render takes the slots' plug-ins
// once per block from EffectSlots (effect_slots.h) and calls nothing else.
#pragma once

#include <cstdint>

namespace vst {
struct VstEvents;
}

namespace vemo::drum {

enum SlotIndex : int {
  kSend1Slot,
  kSend2Slot,
  kInsert1Slot,
  kInsert2Slot,
  kInstrumentSlot,
  kSlotCount
};
inline constexpr int kEffectSlotCount = 4;

class HostedSlot {
 public:
  virtual ~HostedSlot() = default;

  // Loaded and not set aside (its state is being captured): false makes an
  // insert pass its input through and a send add nothing.
  virtual bool isReady() const = 0;

  // Input and output buffer k (k < 2 always exists), or null; each holds
  // kMaxRenderFrames samples.
  virtual float* inputBuffer(int k) = 0;
  virtual float* outputBuffer(int k) = 0;

  // Runs the plug-in's processReplacing on its buffers (audio thread);
  // frames is at most kMaxRenderFrames.
  virtual void process(int32_t frames) = 0;

  // The instrument's traffic (audio thread, before process): MIDI events
  // for its next block, and a parameter value.
  virtual void sendEvents(vst::VstEvents* events) = 0;
  virtual void setParameter(int32_t index, float value) = 0;
  // True for a plug-in of ours (vendor "VEMO"), which takes the private
  // parameter indices of the instrument link.
  virtual bool takesPrivateParameters() const = 0;
};

}  // namespace vemo::drum
