// Track settings and their side effects, and the samples of the tracks.
#include <algorithm>
#include <cmath>

#include "drum/engine/retired_samples.h"
#include "drum/engine/sample_load.h"
#include "drum/engine/vemo_drums.h"

namespace vemo::drum {
namespace {

// Sample paths travel in 256-byte fields of the program state.
constexpr size_t kMaxSamplePathLength = 255;

}  // namespace

// Applies the side effects of one changed setting of track t; refreshTrack calls it for Tune, and
// any setting without a case here changes nothing beyond its stored value. A track outside
// 0..kMaxTracks-1 is ignored.
void VemoDrums::trackSettingChanged(int t, Setting setting) {
  if (t < 0 || t >= kMaxTracks) return;
  switch (setting) {
    case Setting::Level:
    case Setting::Pan:
    case Setting::Send1:
    case Setting::Send2:
    case Setting::Mute:
      recomputeTrackGains(t);
      break;
    case Setting::Tune: {
      // Tune is in semitones: 12 gives exp2(1) = 2 and -12 gives 0.5; a non-finite result falls
      // back to 1, the unshifted pitch.
      const float ratio = std::exp2(tracks_.get(t, Setting::Tune) / 12.0f);
      pitchRatio_[t] = std::isfinite(ratio) ? ratio : 1.0f;
      if (instrumentHears(t)) {
        instrument_.setParameter(instrument_parameter::kTune + t, tracks_.get(t, Setting::Tune));
      }
      break;
    }
    case Setting::TuneVelocity:
      if (instrumentHears(t)) forwardTuneVelocity(t);
      break;
    case Setting::LevelVelocity:
      if (instrumentHears(t)) {
        instrument_.setParameter(instrument_parameter::kLevelVelocityShort,
                                 tracks_.get(t, Setting::LevelVelocity));
      }
      break;
    case Setting::SynthOn:
      // A track switched to the instrument brings its values along.
      forwardTrackToInstrument(t);
      break;
    case Setting::SampleStart:
    case Setting::SampleEnd:
      // Start and end are held within the bound sample after either one moves.
      voices_[t].clampStartAndEnd(tracks_);
      break;
    case Setting::TuneScaleOn:  // also after a change of a scale flag
      rebuildScale(t);
      if (instrumentHears(t)) forwardTuneScale(t);
      break;
    default:
      break;
  }
}

// Queues the band's new coefficients rather than applying them now. A track outside
// 0..trackCount_-1, such as -1, addresses the master equaliser. Returns false for a band outside
// 0..kEqBands-1, otherwise what queueBand returns.
bool VemoDrums::equaliserBandChanged(int track, int band) {
  if (band < 0 || band >= kEqBands) return false;
  const float rate = static_cast<float>(sampleRateInt());
  if (track >= 0 && track < trackCount_) return eq_.queueBand(track, band, tracks_.eq[track], rate);
  return eq_.queueBand(-1, band, masterEq_, rate);
}

void VemoDrums::recomputeTrackGains(int t) {
  DrumVoice& voice = voices_[t];
  // Mute goes only into the level gain; the send gains are computed from the sends alone.
  voice.levelGain = levelGainOf(tracks_.get(t, Setting::Level), tracks_.isOn(t, Setting::Mute));
  voice.send1Gain = sendGainOf(tracks_.get(t, Setting::Send1));
  voice.send2Gain = sendGainOf(tracks_.get(t, Setting::Send2));
}

// Builds a 12-bit mask with bit s set for each nonzero scale flag s, or 0 when TuneScaleOn is off.
// For example, flags 0, 4 and 7 give 1 + 16 + 128 = 0x91.
void VemoDrums::rebuildScale(int t) {
  uint16_t mask = 0;
  if (tracks_.isOn(t, Setting::TuneScaleOn)) {
    for (int s = 0; s < 12; ++s) {
      if (tracks_.tuneScale[t][s] != 0.0f) mask = static_cast<uint16_t>(mask | (1u << s));
    }
  }
  scaleMask_[t] = mask;
}

// Re-derives everything of track t from its stored settings: pitch, gains, sample binding, the
// instrument's values and the scale. At the end, the gains of every voice are updated, not only
// those of t.
void VemoDrums::refreshTrack(int t) {
  trackSettingChanged(t, Setting::Tune);
  recomputeTrackGains(t);
  attachSample(t);
  forwardTrackToInstrument(t);
  rebuildScale(t);
  for (int v = 0; v < kMaxTracks; ++v) updateVoiceGains(v);
}

void VemoDrums::setTrackSample(int track, const std::string& path) {
  if (track < 0 || track >= kMaxTracks) return;
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  // A path longer than 255 bytes would not fit its field in the program state, so it is replaced
  // by an empty path.
  replaceTrackSample(track, path.size() <= kMaxSamplePathLength ? path : std::string());
}

std::string VemoDrums::trackSamplePath(int track) const {
  if (track < 0 || track >= kMaxTracks) return {};
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return samplePaths_[track];
}

void VemoDrums::loadTrackSample(int track) {
  if (track < 0 || track >= kMaxTracks) return;
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  // Loads the track's current path again.
  replaceTrackSample(track, samplePaths_[track]);
}

// The file is read and decoded outside the edit lock, so the lock is held only for publishing and
// binding. The caller holds stateMutex_ and has checked the track.
void VemoDrums::replaceTrackSample(int track, const std::string& path) {
  DrumVoice& voice = voices_[track];
  // The track is silent from the start of its load; the rest of the
  // machine plays on while the file is read and decoded.
  voice.loading = true;
  SampleLoad load(samples_, services_.files);
  const DrumSample* sample = load.prepare(path);
  RetiredSamples unused(editLock_);  // freed after the lock is lowered
  {
    EditLockScope lock(editLock_);
    load.publishInto(samples_);
    samplePaths_[track] = sample != nullptr ? path : std::string();
    bindSample(track, sample);
    // Samples that no voice points at any more move into unused.
    unused = takeUnusedSamples();
    voice.loading = false;
  }
}

void VemoDrums::attachSample(int t) {
  // A track keeps the record it plays while its path stays; loads bind new
  // records (bindSample) after reading them.
  bindSample(t, samplePaths_[t].empty() ? nullptr : voices_[t].sample.load());
}

// A null sample also clears the track's path, so the path and binding agree. Start and end are
// clamped again for the new sample, and the position is reset.
void VemoDrums::bindSample(int t, const DrumSample* sample) {
  DrumVoice& voice = voices_[t];
  if (sample == nullptr) samplePaths_[t].clear();
  voice.sample.store(sample, std::memory_order_release);
  voice.sampleIndex = samples_.indexOf(sample);
  voice.clampStartAndEnd(tracks_);
  voice.position = -1.0f;
}

// Returns every sample that no voice still points at. Afterwards, each voice's sampleIndex is
// looked up again so that it matches the set as it now stands.
std::vector<std::unique_ptr<DrumSample>> VemoDrums::takeUnusedSamples() {
  std::vector<std::unique_ptr<DrumSample>> unused =
      samples_.takeUnused([this](const DrumSample* sample) {
        for (const DrumVoice& voice : voices_) {
          if (voice.sample.load(std::memory_order_relaxed) == sample) return true;
        }
        return false;
      });
  for (DrumVoice& voice : voices_) voice.sampleIndex = samples_.indexOf(voice.sample.load());
  return unused;
}

}  // namespace vemo::drum
