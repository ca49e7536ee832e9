// The program state: getChunk and setChunk, and the conversion between the
// engine and the program chunk (drum/files/program_chunk.h).
//
// A chunk is read whole into a staging copy first (readProgramChunk checks
// every offset and size against the block); only a block that reads
// completely replaces anything, and it replaces everything under one raise
// of the edit lock, so the render never hears a half-loaded state.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "common/path.h"
#include "drum/engine/retired_samples.h"
#include "drum/engine/sample_load.h"
#include "drum/engine/vemo_drums.h"
#include "drum/files/program_paths.h"

namespace vemo::drum {
namespace {

// A block of exactly this size names the folder of the next sample export.
constexpr int32_t kFolderInstructionSize = 256;
constexpr int kLongestTempo = 999;

// The settings behind the chunk's track values 0..18.
constexpr Setting kNumberedValues[] = {Setting::Level,
                                       Setting::Pan,
                                       Setting::Send1,
                                       Setting::Send2,
                                       Setting::Tune,
                                       Setting::LevelVelocity,
                                       Setting::TuneVelocity,
                                       Setting::Decay,
                                       Setting::Reverse,
                                       Setting::Loop,
                                       Setting::SampleStart,
                                       Setting::SampleEnd,
                                       Setting::RandomMinimumDensity,
                                       Setting::Mute,
                                       Setting::Choke,
                                       Setting::RandomMaximumDensity,
                                       Setting::RandomMaximumFill,
                                       Setting::TuneScaleOn,
                                       Setting::SynthOn};
static_assert(std::size(kNumberedValues) == kValueEqOnSample);

// The engine's field of track value `index` of track t (const or not).
template <typename Settings>
auto& valueOf(Settings& settings, int t, int index) {
  if (index < kValueEqOnSample) {
    return settings.numbered[static_cast<int>(kNumberedValues[index])][t];
  }
  if (index < kValueSynthSampleMix) {
    if (index == kValueEqOnSample) return settings.eqOnSample[t];
    const int band = (index - kValueEqFirstBand) / kValuesPerEqBand;
    switch ((index - kValueEqFirstBand) % kValuesPerEqBand) {
      case 0:
        return settings.eq[t].frequency[band];
      case 1:
        return settings.eq[t].q[band];
      default:
        return settings.eq[t].gain[band];
    }
  }
  if (index == kValueSynthSampleMix) return settings.synthSampleMix[t];
  if (index == kValueEqOnSynth) return settings.eqOnSynth[t];
  return settings.phaseInvert[t];
}

bool isRandomValue(int index) {
  return index == kValueRandomMinimum || index == kValueRandomMaximum || index == kValueRandomFill;
}

// A value as the engine takes it from a file: what is no number becomes
// the default, and the values that scale the sound stay within the range of
// their controls (gains, equaliser switches and bands: frequency and Q
// 0..1, gain -1..1), so a damaged file cannot make the output overflow.
float loadedValue(int index, float value) {
  if (!std::isfinite(value)) return defaultTrackValue(index);
  switch (index) {
    case kValueLevel:
    case kValuePan:
    case kValueSend1:
    case kValueSend2:
    case kValueLevelVelocity:
    case kValueEqOnSample:
    case kValueEqOnSynth:
      return std::clamp(value, 0.0f, 1.0f);
    default:
      break;
  }
  if (index >= kValueEqFirstBand && index < kValueSynthSampleMix) {
    const bool gain = (index - kValueEqFirstBand) % kValuesPerEqBand == 2;
    return std::clamp(value, gain ? -1.0f : 0.0f, 1.0f);
  }
  return value;
}

// A stored byte: the integer part of the value, held to a signed byte.
int8_t byteOf(float value) {
  if (std::isnan(value)) return 0;
  return static_cast<int8_t>(static_cast<int>(std::clamp(value, -128.0f, 127.0f)));
}

int32_t lengthFromChunk(int32_t length) {
  if (length < 1) return kDefaultPatternLength;
  return std::min<int32_t>(length, kStepsPerPattern);
}

float fraction(float value) { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

// The master block's order of the random graph's fields.
Relaxed<float>* graphFields(SequencerSettings& s, int i) {
  static constexpr int kRectangle[8] = {kGraphA, kGraphB, kGraphA, kGraphB,
                                        kGraphA, kGraphB, kGraphA, kGraphB};
  GraphRectangle& r = s.graph[kRectangle[i]];
  switch (i / 2) {
    case 0:
      return &r.left;
    case 1:
      return &r.right;
    case 2:
      return &r.top;
    default:
      return &r.bottom;
  }
}

}  // namespace

int32_t VemoDrums::getChunk(void** data, bool /*isPreset*/) {
  if (data == nullptr) return 0;
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  // The sample export happens for this one chunk only.
  const std::string folder = std::exchange(sampleExportFolder_, std::string());
  chunkBuffer_ = writeProgramChunk(captureChunk(folder));
  if (chunkBuffer_.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    chunkBuffer_.clear();
    *data = nullptr;
    return 0;
  }
  *data = chunkBuffer_.data();
  return static_cast<int32_t>(chunkBuffer_.size());
}

int32_t VemoDrums::setChunk(void* data, int32_t byteSize, bool /*isPreset*/) {
  if (data == nullptr || byteSize < 4) return 0;
  const std::span<const uint8_t> block(static_cast<const uint8_t*>(data),
                                       static_cast<size_t>(byteSize));
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  if (byteSize == kFolderInstructionSize) {
    // A folder path, without its trailing separators; only an absolute
    // folder of this system is ever written into.
    std::string folder(reinterpret_cast<const char*>(block.data()),
                       std::find(block.begin(), block.end(), uint8_t{0}) - block.begin());
    const bool absolute = isAbsolutePath(folder);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    sampleExportFolder_ = absolute ? folder : std::string();
    return 1;
  }
  return restoreState(block) ? 1 : 0;
}

bool VemoDrums::restoreState(std::span<const uint8_t> block) {
  const std::optional<ProgramChunk> chunk = readProgramChunk(block);
  if (!chunk) return false;
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  applyChunk(*chunk);
  // The plug-ins are built and restored outside the edit lock, then swapped
  // in at once.
  effectSlots_.restore(chunk->effects, chunk->instrument);
  return true;
}

std::array<float, kChunkTrackValues> VemoDrums::trackValues(int t) const {
  std::array<float, kChunkTrackValues> values{};
  for (int i = 0; i < kChunkTrackValues; ++i)
    values[static_cast<size_t>(i)] = valueOf(tracks_, t, i);
  return values;
}

std::string VemoDrums::storedPathOf(int t) const {
  return storedSamplePath(samplePaths_[t], applicationFolderPath());
}

ProgramChunk VemoDrums::captureChunk(const std::string& sampleExportFolder) {
  ProgramChunk chunk;
  chunk.tracks.resize(static_cast<size_t>(trackCount_));
  std::vector<ExportedSample> exported;  // samples written by this chunk
  for (int t = 0; t < trackCount_; ++t) {
    ChunkTrack& record = chunk.tracks[static_cast<size_t>(t)];
    if (!sampleExportFolder.empty()) {
      record.samplePath = exportSampleForChunk(t, sampleExportFolder, exported);
    }
    if (record.samplePath.empty()) record.samplePath = storedPathOf(t);
    for (int p = 0; p < kPatternCount; ++p) {
      const RandomRange range = patterns_.patternRange[t][p].load();
      record.ranges[static_cast<size_t>(p)] = {byteOf(range.minimumCode), byteOf(range.maximumCode),
                                               byteOf(range.maximumFill)};
      for (int s = 0; s < kStepsPerPattern; ++s) {
        const auto ps = static_cast<size_t>(p);
        const auto ss = static_cast<size_t>(s);
        record.velocity[ps][ss] = byteOf(patterns_.velocity[t][p][s]);
        record.hold[ps][ss] = byteOf(patterns_.hold[t][p][s]);
        record.fill[ps][ss] = byteOf(patterns_.fill[t][p][s]);
      }
    }
    for (int f = 0; f < kChunkTuneScaleFlags; ++f) {
      record.tuneScale[static_cast<size_t>(f)] = byteOf(tracks_.tuneScale[t][f]);
    }
    record.values = trackValues(t);
  }
  for (int p = 0; p < kPatternCount; ++p) {
    chunk.length[static_cast<size_t>(p)] = patterns_.length[p];
    chunk.inChain[static_cast<size_t>(p)] = patterns_.inChain[p];
  }

  SequencerSettings& s = patterns_.settings;
  auto& seq = chunk.sequencer;
  seq[kSeqSelectedPattern] = s.selectedPattern;
  seq[kSeqPlayOrder] = s.playOrder;
  seq[kSeqSwing] = s.swing;
  seq[kSeqRandomAuto] = s.randomAuto;
  seq[kSeqRandomPerPattern] = s.randomPerPattern;
  seq[kSeqPlaySwitch] = s.playSwitch;
  seq[kSeqInternalTempo] = s.internalTempo;
  for (int k = 0; k < kEffectSlotCount; ++k)
    seq[static_cast<size_t>(kSeqFirstSlotOn + k)] = slotEnabled_[k] != 0.0f;
  seq[kSeqTriggerMode] = midi_.muteMidiKey;
  seq[kSeqTriggerKey] = midi_.patternTriggerKey;
  seq[kSeqRandomGraphShown] = s.randomGraphShown;
  seq[kSeqFillAttenuation] = s.fillAttenuation;

  chunk.master[kMasterEqOn] = masterEqOn_;
  for (int band = 0; band < kEqBands; ++band) {
    const auto at = static_cast<size_t>(kMasterEqFirstBand + band * kValuesPerEqBand);
    chunk.master[at] = masterEq_.frequency[band];
    chunk.master[at + 1] = masterEq_.q[band];
    chunk.master[at + 2] = masterEq_.gain[band];
  }
  for (int i = 0; i < 8; ++i)
    chunk.master[static_cast<size_t>(kMasterGraphFirst + i)] = *graphFields(s, i);

  // The effect slots and the hosted instrument: library paths, programs and
  // states (a slot whose library was not loaded keeps what it came with).
  effectSlots_.capture(chunk.effects, chunk.instrument);
  return chunk;
}

VemoDrums::PreparedSample VemoDrums::prepareSample(SampleLoad& load,
                                                   const std::string& storedPath) const {
  std::string local = localSamplePath(storedPath, applicationFolderPath());
  if (local.size() >= kPathFieldSize) local.clear();
  const DrumSample* sample = local.empty() ? nullptr : load.prepare(local);
  return {sample != nullptr ? local : std::string(), sample};
}

void VemoDrums::applyTrackSound(int t, const std::string& localPath, const DrumSample* sample,
                                const std::array<float, kChunkTrackValues>& values,
                                const std::array<float, kChunkTuneScaleFlags>& tuneScale,
                                bool withRandom) {
  samplePaths_[t] = sample != nullptr ? localPath : std::string();
  bindSample(t, sample);
  for (int i = 0; i < kChunkTrackValues; ++i) {
    if (!withRandom && isRandomValue(i)) continue;
    valueOf(tracks_, t, i) = loadedValue(i, values[static_cast<size_t>(i)]);
  }
  // A load never leaves a track sounding the hosted instrument.
  tracks_.set(t, Setting::SynthOn, 0.0f);
  for (int f = 0; f < kChunkTuneScaleFlags; ++f)
    tracks_.tuneScale[t][f] = tuneScale[static_cast<size_t>(f)];
  eq_.resetTrack(t);
  for (int band = 0; band < kEqBands; ++band) {
    eq_.applyBandNow(t, band, tracks_.eq[t], static_cast<float>(sampleRateInt()));
  }
  refreshTrack(t);
}

void VemoDrums::applyChunk(const ProgramChunk& chunk) {
  const int records = std::min(static_cast<int>(chunk.tracks.size()), trackCount_);
  // Every sample is read and decoded before the render is kept out.
  SampleLoad load(samples_, services_.files);
  std::vector<PreparedSample> prepared;
  for (int t = 0; t < records; ++t)
    prepared.push_back(prepareSample(load, chunk.tracks[static_cast<size_t>(t)].samplePath));
  RetiredSamples unused(editLock_);  // freed after the lock is lowered
  EditLockScope lock(editLock_);
  load.publishInto(samples_);
  // Updates still queued would land on the new bands.
  eq_.applyPending(trackCount_);
  for (int t = 0; t < records; ++t) {
    const ChunkTrack& record = chunk.tracks[static_cast<size_t>(t)];
    std::array<float, kChunkTuneScaleFlags> flags{};
    for (int f = 0; f < kChunkTuneScaleFlags; ++f)
      flags[static_cast<size_t>(f)] = record.tuneScale[static_cast<size_t>(f)];
    for (int p = 0; p < kPatternCount; ++p) {
      const ChunkRange& range = record.ranges[static_cast<size_t>(p)];
      patterns_.patternRange[t][p].store({static_cast<float>(range.minimum),
                                          static_cast<float>(range.maximum),
                                          static_cast<float>(range.fill)});
      for (int s = 0; s < kStepsPerPattern; ++s) {
        const auto ps = static_cast<size_t>(p);
        const auto ss = static_cast<size_t>(s);
        patterns_.velocity[t][p][s] = record.velocity[ps][ss];
        patterns_.hold[t][p][s] = record.hold[ps][ss];
        patterns_.fill[t][p][s] = record.fill[ps][ss];
      }
    }
    const PreparedSample& sample = prepared[static_cast<size_t>(t)];
    applyTrackSound(t, sample.localPath, sample.sample, record.values, flags, true);
  }
  // Tracks the chunk has no record for keep their sound, but not the
  // hosted instrument.
  for (int t = records; t < trackCount_; ++t) tracks_.set(t, Setting::SynthOn, 0.0f);
  applySequencerBlock(chunk);
  // A program load jumps to its gains at once.
  for (int v = 0; v < kMaxTracks; ++v) jumpVoiceGains(v);
  unused = takeUnusedSamples();
  // The effect slots and the hosted instrument follow in restoreState,
  // outside the edit lock.
}

void VemoDrums::applySequencerBlock(const ProgramChunk& chunk) {
  for (int p = 0; p < kPatternCount; ++p) {
    patterns_.length[p] = lengthFromChunk(chunk.length[static_cast<size_t>(p)]);
    patterns_.inChain[p] = chunk.inChain[static_cast<size_t>(p)] != 0 ? 1 : 0;
  }
  SequencerSettings& s = patterns_.settings;
  const auto& seq = chunk.sequencer;
  const int selected = seq[kSeqSelectedPattern];
  s.selectedPattern = validPattern(selected) ? selected : 0;
  s.playOrder = std::clamp(seq[kSeqPlayOrder], static_cast<int32_t>(kPlayLoop),
                           static_cast<int32_t>(kPlayRandom));
  s.swing = std::clamp(seq[kSeqSwing], 0, kFaderSteps);
  s.randomAuto = seq[kSeqRandomAuto] != 0 ? 1 : 0;
  s.randomPerPattern = seq[kSeqRandomPerPattern] != 0 ? 1 : 0;
  s.playSwitch = seq[kSeqPlaySwitch] != 0 ? 1 : 0;
  const int tempo = seq[kSeqInternalTempo];
  s.internalTempo = tempo >= 1 && tempo <= kLongestTempo ? tempo : kDefaultInternalTempo;
  s.randomGraphShown = seq[kSeqRandomGraphShown] != 0 ? 1 : 0;
  for (int k = 0; k < kEffectSlotCount; ++k)
    setSlotEnabled(k, seq[static_cast<size_t>(kSeqFirstSlotOn + k)] != 0);
  if (chunk.fullSequencerBlock) {
    s.fillAttenuation = std::clamp(seq[kSeqFillAttenuation], 0, kFaderSteps);
    midi_.muteMidiKey = seq[kSeqTriggerMode] != 0 ? 1 : 0;
    const int key = seq[kSeqTriggerKey];
    midi_.patternTriggerKey = key >= 0 && key <= 127 ? key : -1;
    clock_.releaseTriggerKeys();
  }
  for (int i = 0; i < 8; ++i)
    *graphFields(s, i) = fraction(chunk.master[static_cast<size_t>(kMasterGraphFirst + i)]);

  const float on = chunk.master[kMasterEqOn];
  setMasterEqOn(std::isfinite(on) && on != 0.0f);
  eq_.resetMaster();
  for (int band = 0; band < kEqBands; ++band) {
    const auto at = static_cast<size_t>(kMasterEqFirstBand + band * kValuesPerEqBand);
    const int value = kValueEqFirstBand + band * kValuesPerEqBand;
    masterEq_.frequency[band] = loadedValue(value, chunk.master[at]);
    masterEq_.q[band] = loadedValue(value + 1, chunk.master[at + 1]);
    masterEq_.gain[band] = loadedValue(value + 2, chunk.master[at + 2]);
    eq_.applyBandNow(-1, band, masterEq_, static_cast<float>(sampleRateInt()));
  }
}

}  // namespace vemo::drum
