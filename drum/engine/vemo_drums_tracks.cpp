// Track settings and their side effects, and the samples of the tracks.
#include <algorithm>
#include <cmath>

#include "drum/files/sample_decoding.h"
#include "drum/engine/vemo_drums.h"
#include "platform/os/file_reader.h"

namespace vemo::drum {
namespace {

// Sample paths travel in 256-byte fields of the program state.
constexpr size_t kMaxSamplePathLength = 255;

// Sample files are read whole; larger ones are refused.
constexpr size_t kMaxSampleFileSize = size_t{512} << 20;

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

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
      const float ratio = std::exp2(tracks_.get(t, Setting::Tune) / 12.0f);
      pitchRatio_[t] = std::isfinite(ratio) ? ratio : 1.0f;
      // The hosted instrument also hears the new tune once the instrument link exists.
      break;
    }
    case Setting::SampleStart:
    case Setting::SampleEnd:
      voices_[t].clampStartAndEnd(tracks_);
      break;
    case Setting::TuneScaleOn:
      rebuildScale(t);
      break;
    default:
      break;
  }
}

bool VemoDrums::equaliserBandChanged(int track, int band) {
  if (band < 0 || band >= kEqBands) return false;
  const float rate = static_cast<float>(sampleRateInt());
  if (track >= 0 && track < trackCount_) return eq_.queueBand(track, band, tracks_.eq[track], rate);
  return eq_.queueBand(-1, band, masterEq_, rate);
}

void VemoDrums::recomputeTrackGains(int t) {
  DrumVoice& voice = voices_[t];
  voice.levelGain = levelGainOf(tracks_.get(t, Setting::Level), tracks_.isOn(t, Setting::Mute));
  voice.send1Gain = sendGainOf(tracks_.get(t, Setting::Send1));
  voice.send2Gain = sendGainOf(tracks_.get(t, Setting::Send2));
}

void VemoDrums::rebuildScale(int t) {
  uint16_t mask = 0;
  if (tracks_.isOn(t, Setting::TuneScaleOn)) {
    for (int s = 0; s < 12; ++s) {
      if (tracks_.tuneScale[t][s] != 0.0f) mask = static_cast<uint16_t>(mask | (1u << s));
    }
  }
  scaleMask_[t] = mask;
}

void VemoDrums::refreshTrack(int t) {
  trackSettingChanged(t, Setting::Tune);
  recomputeTrackGains(t);
  attachSample(t);
  // The hosted instrument hears the tune velocity (and, with synth on, the
  // level velocity) here once the instrument link exists.
  rebuildScale(t);
  for (int v = 0; v < kMaxTracks; ++v) updateVoiceGains(v);
}

void VemoDrums::setTrackSample(int track, const std::string& path) {
  if (track < 0 || track >= kMaxTracks) return;
  // Not while the program timer loads a program into the same sample list.
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  DrumVoice& voice = voices_[track];
  voice.loading = true;
  EditLockScope lock(editLock_);
  samplePaths_[track] = path.size() <= kMaxSamplePathLength ? path : std::string();
  attachSample(track);
  voice.loading = false;
}

std::string VemoDrums::trackSamplePath(int track) const {
  if (track < 0 || track >= kMaxTracks) return {};
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  return samplePaths_[track];
}

void VemoDrums::loadTrackSample(int track) {
  if (track < 0 || track >= kMaxTracks) return;
  std::lock_guard<std::recursive_mutex> state(stateMutex_);
  DrumVoice& voice = voices_[track];
  voice.loading = true;
  {
    EditLockScope lock(editLock_);
    attachSample(track);
    voice.loading = false;
  }
}

void VemoDrums::attachSample(int t) {
  DrumVoice& voice = voices_[t];
  std::string& path = samplePaths_[t];
  int index = samples_.find(path);
  if (index < 0) index = readSample(path);
  if (index < 0) {
    voice.sampleIndex = -1;
    voice.sample = nullptr;
    path.clear();
  } else {
    voice.sampleIndex = index;
    voice.sample = samples_.at(index);
  }
  voice.clampStartAndEnd(tracks_);
  voice.position = -1.0f;
}

int VemoDrums::readSample(const std::string& path) {
  if (path.size() < 5 || endsWith(path, ".mp3") || services_.files == nullptr) return -1;
  std::optional<std::vector<uint8_t>> file =
      services_.files->readWholeFile(path, kMaxSampleFileSize);
  if (!file) return -1;
  DecodedSample decoded;
  if (!decodeSampleFile(path, *file, decoded)) return -1;
  auto sample = std::make_unique<DrumSample>();
  sample->data = std::move(decoded.frames);
  sample->sampleRate = decoded.sampleRate;
  sample->path = path;
  sample->pending = false;
  return samples_.append(std::move(sample));
}

}  // namespace vemo::drum
