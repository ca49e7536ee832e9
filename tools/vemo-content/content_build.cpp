/*
 * Turns a parsed Groove into the drum machine's data. fillPatternStore writes the groove's steps,
 * ranges and settings into a pattern store. programKit builds the kit with the groove's track
 * changes applied. buildProgramChunk then reads that filled store, not the groove, together with a
 * kit, so fillPatternStore must run first. Values go from the store's floats to the chunk's signed
 * bytes by truncation through byteOf.
 */
#include "tools/vemo-content/content_build.h"

#include <cmath>

#include "tools/vemo-content/factory_kit.h"

namespace vemo::content {
namespace {

// The value is truncated toward zero and then narrowed: 3.9 becomes 3, and a random range code of
// -1.0 stays -1.
int8_t byteOf(float value) { return static_cast<int8_t>(static_cast<int>(value)); }

// A level knob moved by a number of dB (the gain is 200^knob / 100).
float raisedLevel(float knob, float decibels) {
  // Since gain = 200^knob / 100, a change of d dB moves the knob by d / (20·log10 200). That
  // divisor is about 46.02, so +6 dB raises the knob by about 0.13 and -6 dB lowers it by the same
  // amount.
  return knob + decibels / (20.0f * static_cast<float>(std::log10(200.0)));
}

}  // namespace

// Starts from newPatterns, so anything the groove does not set keeps its new-pattern value. Only
// sounding steps are written, each with hold 1 and its fill count; rests keep whatever newPatterns
// left there.
void fillPatternStore(const Groove& groove, drum::PatternStore& store,
                      drum::TrackRandomRanges& trackRanges) {
  drum::newPatterns(store, trackRanges);
  for (int p = 0; p < kGroovePatterns; ++p) {
    const GroovePattern& pattern = groove.patterns[static_cast<size_t>(p)];
    store.length[p] = pattern.length;
    store.inChain[p] = pattern.inChain ? 1 : 0;
    for (int t = 0; t < kKitTracks; ++t) {
      const std::vector<GrooveStep>& steps = pattern.steps[static_cast<size_t>(t)];
      // A track without notes has an empty step vector and writes nothing; otherwise s runs over
      // the pattern's own steps.
      for (size_t s = 0; s < steps.size(); ++s) {
        if (steps[s].velocity == 0) continue;
        store.velocity[t][p][s] = static_cast<float>(steps[s].velocity);
        store.hold[t][p][s] = 1.0f;
        store.fill[t][p][s] = static_cast<float>(steps[s].fill);
      }
    }
  }
  // Each random entry gives its track the same minimum code, maximum code and maximum fill in all
  // 16 patterns.
  for (const GrooveRandom& random : groove.random) {
    for (int p = 0; p < kGroovePatterns; ++p) {
      store.patternRange[random.track][p].store({static_cast<float>(random.minimumCode),
                                                 static_cast<float>(random.maximumCode),
                                                 static_cast<float>(random.maxFill)});
    }
  }
  drum::SequencerSettings& settings = store.settings;
  settings.selectedPattern = groove.selectedPattern;
  settings.playOrder = static_cast<int>(groove.order);
  settings.swing = groove.swing;
  settings.fillAttenuation = groove.fillAttenuation;
  settings.randomAuto = groove.randomAuto ? 1 : 0;
  // Random per pattern is on exactly when the groove has at least one random entry.
  settings.randomPerPattern = groove.random.empty() ? 0 : 1;
  settings.playSwitch = 1;
  settings.internalTempo = groove.tempo;
}

// An unknown or empty kit name falls back to the first factory kit. Changes add to the kit's
// values and stack, so two changes on one track sum. The level change goes through raisedLevel in
// knob units, while tune adds semitones directly.
drum::KitFile programKit(const Groove& groove) {
  const KitDesign* design = findKit(groove.kitName);
  drum::KitFile kit = buildKit(design != nullptr ? *design : kFactoryKits[0]);
  for (const GrooveTrackChange& change : groove.changes) {
    auto& values = kit.tracks[static_cast<size_t>(change.track)].values;
    values[drum::kValueLevel] = raisedLevel(values[drum::kValueLevel], change.levelDb);
    values[drum::kValueTune] += change.tune;
  }
  return kit;
}

// Makes one chunk track per track in use. A track beyond the kit's track count gets only its
// pattern data, and its sound fields keep the chunk's defaults.
drum::ProgramChunk buildProgramChunk(const drum::PatternStore& store, const drum::KitFile& kit) {
  drum::ProgramChunk chunk;
  const int tracks = store.tracksInUse();
  chunk.tracks.resize(static_cast<size_t>(tracks));
  for (int t = 0; t < tracks; ++t) {
    drum::ChunkTrack& track = chunk.tracks[static_cast<size_t>(t)];
    if (static_cast<size_t>(t) < kit.tracks.size()) {
      const drum::KitTrack& sound = kit.tracks[static_cast<size_t>(t)];
      track.samplePath = sound.samplePath;
      track.values = sound.values;
      // Each tune-scale entry is narrowed to a signed byte.
      for (size_t i = 0; i < track.tuneScale.size(); ++i)
        track.tuneScale[i] = static_cast<int8_t>(sound.tuneScale[i]);
    }
    for (int p = 0; p < drum::kChunkPatterns; ++p) {
      // The range is stored per pattern as three bytes: minimum code, maximum code and maximum
      // fill.
      const drum::RandomRange range = store.patternRange[t][p].load();
      track.ranges[static_cast<size_t>(p)] = {byteOf(range.minimumCode), byteOf(range.maximumCode),
                                              byteOf(range.maximumFill)};
      for (int s = 0; s < drum::kChunkSteps; ++s) {
        track.velocity[static_cast<size_t>(p)][static_cast<size_t>(s)] =
            byteOf(store.velocity[t][p][s]);
        track.hold[static_cast<size_t>(p)][static_cast<size_t>(s)] = byteOf(store.hold[t][p][s]);
        track.fill[static_cast<size_t>(p)][static_cast<size_t>(s)] = byteOf(store.fill[t][p][s]);
      }
    }
  }
  for (int p = 0; p < drum::kChunkPatterns; ++p) {
    chunk.length[static_cast<size_t>(p)] = store.lengthOf(p);
    chunk.inChain[static_cast<size_t>(p)] = store.inChain[p].load();
  }
  const drum::SequencerSettings& settings = store.settings;
  auto& sequencer = chunk.sequencer;
  // The array is zero-filled first, so any sequencer slot not set below is 0.
  sequencer.fill(0);
  sequencer[drum::kSeqSelectedPattern] = store.selectedPattern();
  sequencer[drum::kSeqPlayOrder] = settings.playOrder.load();
  sequencer[drum::kSeqSwing] = settings.swing.load();
  sequencer[drum::kSeqRandomAuto] = settings.randomAuto.load();
  sequencer[drum::kSeqRandomPerPattern] = settings.randomPerPattern.load();
  sequencer[drum::kSeqPlaySwitch] = settings.playSwitch.load();
  sequencer[drum::kSeqInternalTempo] = settings.internalTempo.load();
  sequencer[drum::kSeqTriggerMode] = 0;
  sequencer[drum::kSeqTriggerKey] = -1;
  sequencer[drum::kSeqRandomGraphShown] = settings.randomGraphShown.load();
  sequencer[drum::kSeqFillAttenuation] = settings.fillAttenuation.load();
  // The master values are zeroed, then the three equaliser bands are copied from the per-track
  // defaults at matching offsets, 3 × kValuesPerEqBand values in all.
  chunk.master.fill(0.0f);
  for (int i = 0; i < 3 * drum::kValuesPerEqBand; ++i) {
    chunk.master[static_cast<size_t>(drum::kMasterEqFirstBand + i)] =
        drum::defaultTrackValue(drum::kValueEqFirstBand + i);
  }
  const drum::GraphRectangle* graph = settings.graph;
  // The two graph rectangles are interleaved by edge, in the order both lefts, both rights, both
  // tops, both bottoms, making 8 floats from kMasterGraphFirst on.
  const float rectangles[8] = {graph[0].left, graph[1].left, graph[0].right,  graph[1].right,
                               graph[0].top,  graph[1].top,  graph[0].bottom, graph[1].bottom};
  for (int i = 0; i < 8; ++i)
    chunk.master[static_cast<size_t>(drum::kMasterGraphFirst + i)] = rectangles[i];
  return chunk;
}

}  // namespace vemo::content
