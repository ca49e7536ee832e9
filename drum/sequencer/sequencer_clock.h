// The step clock: once per render block it decides whether the sequencer
// runs, where the step boundaries fall inside the block, and turns the
// steps of the playing pattern into note events with exact sample offsets.
//
// Position. A step is a sixteenth note: samples per step
// sps = 60 / tempo × 0.25 × sample rate. Step n starts at sample sps × n of
// the transport; in a block starting at position P it is processed when
// 0 ≤ sps × n − P < frames, at offset sps × n − P (its integer part). The
// offset is computed afresh for every step from the transport position, so
// a step lands on the same sample whatever the host's block size, and a
// transport started in the middle of a bar plays the step due there.
//
// Sources of the position: the host's sample position; under the companion
// host an internal clock that advances with the blocks that run (a tempo
// change rescales it so the current step stays); during an audio export the
// export position.
//
// Threads: runBlock and the trigger keys run on the audio thread; the
// editor reads the playing pattern and step and drains the step display.
// Nothing here allocates or locks.
#pragma once

#include <atomic>
#include <cstdint>

#include "drum/sequencer/pattern_store.h"
#include "drum/sequencer/step_display_queue.h"
#include "platform/vst/vst_abi.h"

namespace vemo::drum {

inline constexpr uint8_t kStepNoteOn = 0x90;
inline constexpr uint8_t kStepNoteOff = 0x80;

// One note event made by the clock for a track. note is the integer part
// of the track's note number, or -1 when that is no MIDI note (0..127).
struct StepEvent {
  int track = 0;
  int32_t offset = 0;  // samples from the start of the block; may lie beyond it
  uint8_t status = kStepNoteOn;
  int note = -1;
  uint8_t velocity = 0;
};

class StepEventSink {
 public:
  virtual void onStepEvent(const StepEvent& event) = 0;

 protected:
  ~StepEventSink() = default;
};

// What the clock needs to know about the render block and the tracks.
struct ClockBlock {
  vst::VstTimeInfo* hostTime = nullptr;  // the host's time info; required
  int32_t frames = 0;
  // Samples of the same host call rendered before this piece (long host
  // blocks are rendered in pieces that all see the host's block start).
  double hostOffset = 0.0;
  bool editorOpen = false;
  uint64_t nowMs = 0;  // tick count, for the step display
  float trackNotes[kPatternTrackSlots] = {};
  bool synthOn[kPatternTrackSlots] = {};
};

class SequencerClock {
 public:
  explicit SequencerClock(bool companionHost = false) : companionHost_(companionHost) {}

  // Under the companion host the clock runs its own transport (set once,
  // before the first block).
  void setCompanionHost(bool companionHost) { companionHost_ = companionHost; }

  // One block: selects the time info in force (the host's, or under the
  // companion host the clock's own record, which it fills) and returns it;
  // when the sequencer runs, processes the step boundaries of the block.
  // May switch the playing and selected patterns and regenerate the random
  // layers (random auto); never writes the step grid.
  vst::VstTimeInfo* runBlock(PatternStore& store, const TrackRandomRanges& trackRanges,
                             const ClockBlock& block, StepEventSink& sink);

  // A host note at one of the 16 pattern trigger keys (triggerKey ..
  // triggerKey + 15; none when triggerKey < 0) selects and plays that
  // pattern at once; in trigger mode the keys also start the sequencer and
  // stop it when the last one is released. True when the note was a trigger.
  bool handleTriggerKey(PatternStore& store, int triggerKey, bool triggerMode, bool noteOn,
                        int note);
  // Trigger mode switched from the menu: on stops the sequencer, off starts it.
  void setTriggerMode(PatternStore& store, bool on);
  void releaseTriggerKeys() { heldTriggerKeys_ = 0; }
  int heldTriggerKeys() const { return heldTriggerKeys_.load(); }

  // Makes a pattern the playing (and selected) one at once.
  void playPattern(PatternStore& store, int pattern);
  int playingPattern() const { return playingPattern_.load(); }
  int stepInPattern() const { return stepInPattern_.load(); }
  bool sounding(int track) const;

  // Internal clock: back to position 0 at the next block (Play pressed while
  // playing); the full reset also forgets the last tempo.
  void restartInternalClock() { restartRequested_ = true; }
  void resetInternalTempo() { lastInternalTempo_ = kDefaultInternalTempo; }
  double internalPosition() const { return internalPosition_; }

  // Audio export: the clock runs from position 0 regardless of transport and
  // play switch until endExport, after which pattern 0 plays.
  void beginExport();
  void endExport();
  bool exporting() const { return exporting_.load(); }

  bool ranLastBlock() const { return runningThisBlock_.load(); }
  double secondsPerStep() const { return secondsPerStep_.load(); }
  int sampleRate() const { return sampleRate_.load(); }

  StepDisplayQueue& stepDisplay() { return stepDisplay_; }

 private:
  void processStep(PatternStore& store, const TrackRandomRanges& trackRanges,
                   const ClockBlock& block, StepEventSink& sink, int64_t step, double offset,
                   double samplesPerStep, double displayTimeMs);
  // The pattern that plays from a pattern boundary on.
  int nextPattern(PatternStore& store, int playing);
  void emitHits(StepEventSink& sink, int track, int note, int32_t offset, float velocity,
                float fill, int fillAttenuation, double samplesPerStep);

  bool companionHost_;
  vst::VstTimeInfo ownTime_{};
  double internalPosition_ = 0.0;
  std::atomic<int> lastInternalTempo_{kDefaultInternalTempo};
  std::atomic<bool> restartRequested_{false};
  double exportPosition_ = 0.0;
  std::atomic<bool> exporting_{false};

  std::atomic<bool> runningThisBlock_{false};
  std::atomic<double> secondsPerStep_{0.125};
  std::atomic<int> sampleRate_{44100};

  std::atomic<int> playingPattern_{0};
  std::atomic<int> stepInPattern_{0};
  int sounding_[kPatternTrackSlots] = {};
  std::atomic<int> heldTriggerKeys_{0};

  StepDisplayQueue stepDisplay_;
};

}  // namespace vemo::drum
