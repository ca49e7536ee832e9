// The offline audio export and the track samples written as WAV files.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/path.h"
#include "drum/engine/vemo_drums.h"
#include "drum/files/audio_export.h"
#include "drum/files/midi_export.h"
#include "drum/files/output_file.h"
#include "drum/files/program_paths.h"
#include "drum/files/riff_wav_writer.h"
#include "platform/os/file_reader.h"

namespace vemo::drum {
namespace {

// The export's last frames fade out while fewer than this many remain.
constexpr int64_t kExportFadeFrames = 2000;
constexpr double kDefaultTempo = 120.0;
// Names tried for one exported sample ("kick.wav", "kick-2.wav", ...).
constexpr int kExportNameTries = 100;

uint32_t rateOf(const DrumSample& sample) {
  const float rate = sample.sampleRate;
  return rate >= 1.0f && rate <= 4.0e9f ? static_cast<uint32_t>(rate) : 44100u;
}

}  // namespace

int VemoDrums::exportAudio(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  {
    std::lock_guard<std::mutex> settingsLock(settingsMutex_);
    settings_.exportAudioFilePath = path;
  }
  const int rate = sampleRateInt();
  auto writer = std::make_unique<RiffWavWriter>();
  if (!writer->open(path, 2, static_cast<uint32_t>(rate))) return 0;

  // The tempo in force: the host's, or the internal clock's under the
  // companion host.
  double tempo = static_cast<double>(patterns_.settings.internalTempo.load());
  if (!companionHost_) {
    const vst::VstTimeInfo* host = getTimeInfo(0xffff);
    tempo = host != nullptr ? host->tempo : kDefaultTempo;
  }
  if (!(tempo > 0.0) || !std::isfinite(tempo)) tempo = kDefaultTempo;

  // From here host render calls are silent; one that is running finishes
  // first.
  exportRunning_ = true;
  editLock_.raise();
  editLock_.lower();

  std::vector<float> left(kExportBlockFrames);
  std::vector<float> right(kExportBlockFrames);
  std::vector<int16_t> converted(2 * static_cast<size_t>(kExportBlockFrames));
  float* outputs[2] = {left.data(), right.data()};
  exportFade_ = 1.0f;
  events_.clear();
  EngineEvent dropped;
  while (midiRing_.pop(dropped)) {
  }
  for (DrumVoice& voice : voices_) voice.position = -1.0f;

  const int savedOrder = patterns_.settings.playOrder;
  const int savedSelected = patterns_.settings.selectedPattern;
  const ExportPlan plan = planExport(patterns_);
  patterns_.settings.playOrder = plan.playOrder;
  clock_.playPattern(patterns_, plan.selectedPattern);
  clock_.beginExport();

  vst::VstTimeInfo time{};
  time.sampleRate = rate;
  time.tempo = tempo;
  time.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
  int64_t remaining = exportFrameCount(rate, plan.totalSteps, tempo);
  bool written = true;
  while (written) {
    exportTail_ = remaining < kExportFadeFrames;
    renderEngine(outputs, kExportBlockFrames, &time, false);
    const int64_t count = std::min<int64_t>(remaining, kExportBlockFrames);
    for (int64_t i = 0; i < count; ++i) {
      converted[static_cast<size_t>(2 * i)] = exportSampleValue(left[static_cast<size_t>(i)]);
      converted[static_cast<size_t>(2 * i + 1)] = exportSampleValue(right[static_cast<size_t>(i)]);
    }
    remaining -= count;
    written = writer->write({converted.data(), static_cast<size_t>(2 * count)});
    if (remaining <= 0) break;
  }
  if (written) {
    writer->finish();
  } else {
    writer.reset();  // a failed file is not put in place
  }

  // What still sounds dies away (faded) before the host renders again.
  exportTail_ = true;
  for (int i = 0; i < kExportTailBlocks; ++i)
    renderEngine(outputs, kExportBlockFrames, &time, false);
  exportTail_ = false;
  currentTimeInfo_ = nullptr;
  clock_.endExport();
  patterns_.settings.playOrder = savedOrder;
  patterns_.settings.selectedPattern = savedSelected;
  exportRunning_ = false;
  return 0;
}

int VemoDrums::saveTrackSampleWav(int track, const std::string& path) {
  if (track < 0 || track >= kMaxTracks) return -1;
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  const DrumSample* sample = voices_[track].sample.load();
  if (sample == nullptr) return -1;
  const float start = tracks_.get(track, Setting::SampleStart);
  const float end = tracks_.get(track, Setting::SampleEnd);
  const int64_t total = sample->frames();
  const double frames = static_cast<double>(end - start) * static_cast<double>(total);
  const double first = static_cast<double>(total) * static_cast<double>(start);
  if (!(frames >= 1.0) || !(first >= 0.0) || !(first < static_cast<double>(total))) return -1;
  const auto from = static_cast<int64_t>(first);
  const int64_t count = std::min(static_cast<int64_t>(frames), total - from);
  const std::span<const int16_t> data(sample->data.data() + from, static_cast<size_t>(count));
  return writeWholeFile(path, wavFileBytes(1, rateOf(*sample), data)) ? 0 : -1;
}

std::string VemoDrums::exportSampleForChunk(int track, const std::string& folder,
                                            std::vector<ExportedSample>& exported) {
  const DrumSample* sample = voices_[track].sample.load();
  const std::string title = fileTitle(samplePaths_[track]);
  if (sample == nullptr || title.empty()) return {};
  for (const ExportedSample& done : exported) {
    if (done.sample == sample) return done.storedPath;
  }
  const std::string stored = writeExportedSample(*sample, title, folder);
  if (!stored.empty()) exported.push_back({sample, stored});
  return stored;
}

std::string VemoDrums::writeExportedSample(const DrumSample& sample, const std::string& title,
                                           const std::string& folder) {
  // The whole sample: the track's start and end points keep their meaning.
  const std::vector<uint8_t> bytes = wavFileBytes(1, rateOf(sample), sample.data);
  const std::string application = applicationFolderPath();
  for (int k = 1; k <= kExportNameTries; ++k) {
    const std::string name = k == 1 ? title + ".wav" : title + "-" + std::to_string(k) + ".wav";
    const std::string path = joinLocalPath(folder, name);
    // The chunk names the file where it was written (relative to the
    // application folder only when it lies inside it), so a restore finds it.
    const std::string stored = storedSamplePath(path, application);
    if (stored.empty()) return {};
    // Never over another file: a file already there is used when it holds
    // the same bytes, else the next name is tried.
    if (writeNewFile(path, bytes)) return stored;
    if (services_.files != nullptr) {
      const std::optional<std::vector<uint8_t>> existing =
          services_.files->readWholeFile(path, bytes.size());
      if (existing && *existing == bytes) return stored;
    }
  }
  return {};
}

std::vector<uint8_t> VemoDrums::buildMidiFile() const {
  std::lock_guard<std::recursive_mutex> lock(stateMutex_);
  float notes[kMaxTracks];
  for (int t = 0; t < kMaxTracks; ++t) notes[t] = midi_.trackKeys[t];
  return drum::buildMidiFile(patterns_,
                             std::span<const float>(notes, static_cast<size_t>(trackCount_)));
}

int VemoDrums::exportMidi(const std::string& path) {
  if (!writeWholeFile(path, buildMidiFile())) return -1;
  std::lock_guard<std::mutex> settingsLock(settingsMutex_);
  settings_.exportMidiFilePath = path;
  return 0;
}

}  // namespace vemo::drum
