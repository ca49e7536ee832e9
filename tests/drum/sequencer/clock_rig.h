// A step clock driven block by block under a host transport that tests set
// by hand, recording every event it makes at its transport sample.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "drum/sequencer/pattern_store.h"
#include "drum/sequencer/sequencer_clock.h"
#include "drum/sequencer/thread_random.h"

namespace vemo::drum::testing {

struct HeardEvent {
  int64_t sample = 0;  // transport position of the event
  int track = 0;
  int status = 0;
  int note = 0;
  int velocity = 0;

  bool operator==(const HeardEvent&) const = default;
};

class ClockRig : public StepEventSink {
 public:
  explicit ClockRig(bool companionHost = false) : clock(companionHost) {
    resetSequencerState(*store, ranges);
    threadRandom().state = 1;
    host.sampleRate = 44100.0;
    host.tempo = 120.0;
    host.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
    for (int t = 0; t < kPatternTrackSlots; ++t) block.trackNotes[t] = static_cast<float>(36 + t);
  }

  // Plays frames samples in blocks of blockSize; the host's position moves
  // on with every block.
  void play(int64_t frames, int blockSize) {
    for (int64_t done = 0; done < frames; done += blockSize) {
      block.frames = static_cast<int32_t>(std::min<int64_t>(blockSize, frames - done));
      block.hostTime = &host;
      inBlock.clear();
      timeInForce = clock.runBlock(*store, ranges, block, *this);
      // The time info in force holds the position the block started at.
      for (const StepEvent& e : inBlock) {
        heard.push_back({static_cast<int64_t>(timeInForce->samplePos) + e.offset, e.track, e.status,
                         e.note, e.velocity});
      }
      host.samplePos += block.frames;
    }
  }

  void onStepEvent(const StepEvent& event) override { inBlock.push_back(event); }

  // The note-ons of one track.
  std::vector<HeardEvent> notesOf(int track) const {
    std::vector<HeardEvent> notes;
    for (const HeardEvent& e : heard) {
      if (e.track == track && e.status == kStepNoteOn) notes.push_back(e);
    }
    return notes;
  }
  std::vector<int64_t> noteSamples(int track) const {
    std::vector<int64_t> samples;
    for (const HeardEvent& e : notesOf(track)) samples.push_back(e.sample);
    return samples;
  }

  void note(int track, int pattern, int step, float velocity, float fill = 0.0f) {
    store->velocity[track][pattern][step] = velocity;
    store->fill[track][pattern][step] = fill;
  }

  std::unique_ptr<PatternStore> store = std::make_unique<PatternStore>();
  TrackRandomRangeTable ranges;
  SequencerClock clock;
  vst::VstTimeInfo host{};
  ClockBlock block;
  vst::VstTimeInfo* timeInForce = nullptr;
  std::vector<HeardEvent> heard;

 private:
  std::vector<StepEvent> inBlock;
};

}  // namespace vemo::drum::testing
