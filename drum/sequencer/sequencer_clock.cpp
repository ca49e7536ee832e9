/*
 * Drives the sequencer from the audio thread. runBlock chooses the time info, decides whether the
 * sequencer runs, takes the block's start position from the export, the internal or the host
 * clock, and walks every step boundary inside the block. processStep switches patterns at step 0
 * through nextPattern and may regenerate the random layers. It then sends each track's pattern
 * hit, random hit or note-off to the sink, with emitHits expanding fills into several hits.
 * playingPattern_, stepInPattern_, sounding_ and the held-key count are shared with the editor and
 * the trigger-key handlers.
 */
#include "drum/sequencer/sequencer_clock.h"

#include <algorithm>
#include <cmath>

#include "drum/sequencer/fill_hits.h"
#include "drum/sequencer/random_layer.h"
#include "drum/sequencer/thread_random.h"

namespace vemo::drum {
namespace {

constexpr int32_t kTransportPlaying = vst::kVstTransportPlaying;
// A step is a sixteenth note.
constexpr double kBeatsPerStep = 0.25;
// Swing moves odd steps by swing / 128 of a step.
constexpr double kSwingUnit = 0.0078125;

// Steps shorter than a sample, or longer than about six minutes at
// 44.1 kHz, come only from a tempo or sample rate that is no tempo or rate:
// such blocks play no step (and no offset can overflow).
constexpr double kShortestStep = 1.0;
constexpr double kLongestStep = 16777216.0;
// Positions beyond this are not exact in a double; no transport gets there.
constexpr double kLargestPosition = 4503599627370496.0;  // 2^52

// The note byte of a track's note number, or -1 when it is no MIDI note.
int noteOf(float number) {
  // The negated range test also rejects NaN. A value of 60.7 gives note 60, and -0.5 gives 0.
  if (!(number > -1.0f && number < 128.0f)) return -1;
  return static_cast<int>(number);
}

}  // namespace

vst::VstTimeInfo* SequencerClock::runBlock(PatternStore& store,
                                           const TrackRandomRanges& trackRanges,
                                           const ClockBlock& block, StepEventSink& sink) {
  vst::VstTimeInfo* time = block.hostTime;
  const bool playSwitch = store.settings.playSwitch.load() != 0;
  bool run = false;
  if (companionHost_) {
    const int tempo = store.settings.internalTempo;
    const int last = lastInternalTempo_;
    if (tempo != last) {
      // Keep the step: the same step number at the new tempo.
      if (tempo > 0 && last > 0) internalPosition_ *= static_cast<double>(last) / tempo;
      lastInternalTempo_ = tempo;
    }
    // exchange consumes the request, so one restart call resets the position for one block only.
    if (restartRequested_.exchange(false)) internalPosition_ = 0.0;
    ownTime_.samplePos = internalPosition_;
    ownTime_.tempo = tempo;
    ownTime_.sampleRate = time->sampleRate;
    ownTime_.nanoSeconds = time->nanoSeconds;
    ownTime_.ppqPos = time->ppqPos;
    ownTime_.timeSigNumerator = time->timeSigNumerator;
    ownTime_.timeSigDenominator = time->timeSigDenominator;
    const double rate = time->sampleRate;
    // Readers see 0 for a rate outside 1..1e7 Hz.
    sampleRate_ = rate >= 1.0 && rate <= 1e7 ? static_cast<int>(rate) : 0;
    // With the play switch off, all flags are cleared, so the returned record reports a stopped
    // transport.
    ownTime_.flags = playSwitch ? (time->flags | kTransportPlaying) : 0;
    time = &ownTime_;
    run = playSwitch;
  } else {
    run = (time->flags & kTransportPlaying) != 0 && playSwitch;
  }
  const bool exporting = exporting_.load();
  // This is set before the early return, so readers see false for a block that does not run.
  runningThisBlock_ = run || exporting;
  if (!run && !exporting) return time;

  // The position of the block's first sample; the clock that supplied it
  // moves on by the block.
  double position = 0.0;
  // Export wins over both transports, and each source advances by the block even when later checks
  // skip its steps.
  if (exporting) {
    position = exportPosition_;
    exportPosition_ += block.frames;
  } else if (companionHost_) {
    position = internalPosition_;
    internalPosition_ += block.frames;
  } else {
    position = time->samplePos + block.hostOffset;
  }

  const double rate = time->sampleRate;
  const double secondsPerStep = 60.0 / time->tempo * kBeatsPerStep;
  const double samplesPerStep = secondsPerStep * rate;
  // The negated comparisons also reject NaN. A tempo of 0 makes the step length infinite and the
  // block plays nothing.
  if (!(rate > 0.0) || !(samplesPerStep >= kShortestStep && samplesPerStep <= kLongestStep) ||
      !(std::fabs(position) <= kLargestPosition)) {
    return time;
  }
  secondsPerStep_ = secondsPerStep;
  const double msPerSample = 1000.0 / rate;

  // For a positive position the first candidate's offset is at most 0. Example: 5512.5 samples per
  // step, position 10000, 2048 frames. Step 1 has offset -4487.5 and is skipped; step 2 falls at
  // offset 1025 and plays.
  int64_t step = static_cast<int64_t>(position / samplesPerStep);
  double offset = samplesPerStep * static_cast<double>(step) - position;
  // The time is nowMs plus the block's frames and the step's offset, in milliseconds; each later
  // step adds one step's duration.
  double displayTimeMs = static_cast<double>(block.nowMs) + (block.frames + offset) * msPerSample;
  while (offset < block.frames) {
    // A negative offset means the step started in an earlier block. Negative steps lie before the
    // transport's zero, where truncation toward zero can leave step -1 at a positive offset.
    if (offset >= 0.0 && step >= 0) {
      processStep(store, trackRanges, block, sink, step, offset, samplesPerStep, displayTimeMs);
    }
    ++step;
    offset = samplesPerStep * static_cast<double>(step) - position;
    displayTimeMs += samplesPerStep * msPerSample;
  }
  return time;
}

void SequencerClock::processStep(PatternStore& store, const TrackRandomRanges& trackRanges,
                                 const ClockBlock& block, StepEventSink& sink, int64_t step,
                                 double offset, double samplesPerStep, double displayTimeMs) {
  int playing = std::clamp(playingPattern_.load(), 0, kPatternCount - 1);
  // step is never negative here, so the remainder is too. With length 16, step 35 gives 3.
  const int stepInPattern = static_cast<int>(step % store.lengthOf(playing));
  stepInPattern_ = stepInPattern;
  if (stepInPattern == 0) {
    playing = nextPattern(store, playing);
    playingPattern_ = playing;
    // Random auto redraws every layer at each pattern start, using the audio thread's generator.
    if (store.settings.randomAuto.load() == 1) {
      regenerateRandomLayers(store, trackRanges, threadRandom());
    }
  }
  // Records are made only for an open editor outside an export; a full queue drops them.
  if (block.editorOpen && !exporting_.load()) {
    stepDisplay_.push({stepInPattern, displayTimeMs});
  }

  int32_t base = static_cast<int32_t>(offset);
  const int swing = std::clamp(store.settings.swing.load(), 0, kFaderSteps);
  if (swing >= 1 && (stepInPattern & 1) != 0) {
    // Example: swing 64 at 5512.5 samples per step delays odd steps by 64 × 0.0078125 × 5512.5 =
    // 2756 samples, half a step.
    base += static_cast<int32_t>(swing * kSwingUnit * samplesPerStep);
  }
  const int fillAttenuation = std::clamp(store.settings.fillAttenuation.load(), 0, kFaderSteps);

  for (int t = 0; t < store.tracksInUse(); ++t) {
    const int note = noteOf(block.trackNotes[t]);
    const float velocity = store.velocity[t][playing][stepInPattern];
    const RandomNote& random = store.randomLayer[t][stepInPattern];
    // A pattern note takes precedence. A random note plays only on an empty pattern step.
    // Otherwise a note-off goes out when the synth is on or a hit is still marked sounding.
    if (velocity != 0.0f) {
      emitHits(sink, t, note, base, velocity, store.fill[t][playing][stepInPattern],
               fillAttenuation, samplesPerStep);
    } else if (random.active.load() != 0) {
      emitHits(sink, t, note, base, random.velocity, random.fill, fillAttenuation, samplesPerStep);
    } else if (block.synthOn[t] || sounding_[t] != 0) {
      sounding_[t] = 0;
      sink.onStepEvent({t, base, kStepNoteOff, note, 0});
    }
  }
}

int SequencerClock::nextPattern(PatternStore& store, int playing) {
  int selected = store.selectedPattern();
  // A pattern the user selected simply plays next; otherwise the play order
  // picks the next one among the patterns in chain.
  if (playing == selected) {
    switch (store.settings.playOrder.load()) {
      case kPlayChain:
        // The scan moves forward from the selection and wraps. With no pattern in chain, a full
        // round ends on the starting pattern.
        for (int i = 0; i < kPatternCount; ++i) {
          selected = (selected + 1) % kPatternCount;
          if (store.inChain[selected].load() != 0) break;
        }
        break;
      case kPlayRandom: {
        CrtRandom& random = threadRandom();
        // At most kPatternCount draws are made. If none hits a chained pattern, the selection
        // stays, even when some pattern is in chain.
        for (int i = 0; i < kPatternCount; ++i) {
          const int drawn = randomBelow(random, kPatternCount);
          if (store.inChain[drawn].load() != 0) {
            selected = drawn;
            break;
          }
        }
        break;
      }
      default:
        break;
    }
    // Writing it back keeps the selection on the playing pattern, so the next boundary again takes
    // the play-order path.
    store.settings.selectedPattern = selected;
  }
  return selected;
}

void SequencerClock::emitHits(StepEventSink& sink, int track, int note, int32_t offset,
                              float velocity, float fill, int fillAttenuation,
                              double samplesPerStep) {
  const FillHits hits = fillHits(velocity, fill, fillAttenuation);
  // A count of 0 sends nothing and leaves sounding_ unchanged.
  for (int k = 0; k < hits.count; ++k) {
    sounding_[track] = 1;
    sink.onStepEvent({track, offset + fillHitOffset(k, samplesPerStep), kStepNoteOn, note,
                      static_cast<uint8_t>(hits.velocity[k])});
  }
}

bool SequencerClock::handleTriggerKey(PatternStore& store, int triggerKey, bool triggerMode,
                                      bool noteOn, int note) {
  if (triggerKey < 0) return false;
  // Example: trigger key 36 and note 39 select pattern 3.
  const int pattern = note - triggerKey;
  if (!validPattern(pattern)) return false;
  if (!noteOn) {
    // The count never drops below zero, and the play switch goes off only when the last held key
    // is released. Releases outside trigger mode are still consumed as triggers.
    if (triggerMode && heldTriggerKeys_.load() > 0 && --heldTriggerKeys_ == 0) {
      store.settings.playSwitch = 0;
    }
    return true;
  }
  // Only the first held key starts play; later keys just switch the pattern.
  if (triggerMode && ++heldTriggerKeys_ == 1) store.settings.playSwitch = 1;
  playPattern(store, pattern);
  return true;
}

void SequencerClock::setTriggerMode(PatternStore& store, bool on) {
  store.settings.playSwitch = on ? 0 : 1;
  heldTriggerKeys_ = 0;
}

void SequencerClock::playPattern(PatternStore& store, int pattern) {
  if (!validPattern(pattern)) return;
  // Setting both the playing and the selected pattern means the next pattern boundary follows the
  // play order.
  playingPattern_ = pattern;
  store.settings.selectedPattern = pattern;
}

bool SequencerClock::sounding(int track) const {
  return track >= 0 && track < kPatternTrackSlots && sounding_[track] != 0;
}

void SequencerClock::beginExport() {
  exportPosition_ = 0.0;
  exporting_ = true;
}

void SequencerClock::endExport() {
  exporting_ = false;
  // After the export, playback resumes from pattern 0.
  playingPattern_ = 0;
}

}  // namespace vemo::drum
