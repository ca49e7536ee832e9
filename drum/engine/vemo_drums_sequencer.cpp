// The pattern sequencer inside the drum machine: the step clock of every
// block, its events on their way to the voices, trigger mode, and the
// pattern files.
#include "drum/engine/vemo_drums.h"
#include "drum/files/output_file.h"
#include "drum/files/pattern_files.h"
#include "platform/os/clock.h"
#include "platform/os/file_reader.h"

namespace vemo::drum {

static_assert(kPatternTrackSlots == kMaxTracks);

vst::VstTimeInfo* VemoDrums::runSequencer(vst::VstTimeInfo* hostTime, int32_t frames) {
  ClockBlock block;
  block.hostTime = hostTime;
  block.frames = frames;
  block.hostOffset = pieceStart_;
  block.editorOpen = editorOpen_;
  // The step display's times, which only the editor reads.
  if (editorOpen_) block.nowMs = services_.clock->tickCountMs();
  for (int t = 0; t < trackCount_; ++t) {
    block.trackNotes[t] = midi_.trackKeys[t];
    block.synthOn[t] = tracks_.isOn(t, Setting::SynthOn);
  }
  return clock_.runBlock(patterns_, trackRanges_, block, *this);
}

void VemoDrums::onStepEvent(const StepEvent& event) {
  // A track with synth on also plays its own note on the instrument, at once.
  if (instrumentHears(event.track)) {
    instrument_.postFromRender({event.offset, event.status,
                                static_cast<uint8_t>(kInstrumentFirstNote + event.track),
                                event.velocity});  // a full list drops it
  }
  // A track whose note number is no MIDI note cannot be matched: its events
  // are not queued.
  if (event.note < 0 || event.note > 127) return;
  events_.append(makeEngineEvent(event.offset, event.status, static_cast<uint8_t>(event.note),
                                 event.velocity, 1));  // a full queue drops the event
}

void VemoDrums::setTriggerMode(bool on) {
  midi_.muteMidiKey = on ? 1 : 0;
  clock_.setTriggerMode(patterns_, on);
}

bool VemoDrums::loadPatternSet(const std::string& path) {
  if (services_.files == nullptr) return false;
  const std::optional<std::vector<uint8_t>> file =
      services_.files->readWholeFile(path, kMaxPatternFileSize);
  if (!file) return false;
  readPatternSet(patterns_, trackRanges_, *file);
  return true;
}

bool VemoDrums::loadPattern(const std::string& path, int pattern) {
  if (services_.files == nullptr || !validPattern(pattern)) return false;
  const std::optional<std::vector<uint8_t>> file =
      services_.files->readWholeFile(path, kMaxPatternFileSize);
  if (!file) return false;
  readPattern(patterns_, pattern, *file);
  return true;
}

std::string VemoDrums::patternSetFileText() const { return writePatternSet(patterns_); }

std::string VemoDrums::patternFileText(int pattern) const {
  return writePattern(patterns_, pattern);
}

namespace {

bool writeText(const std::string& path, const std::string& text) {
  return writeWholeFile(path, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

}  // namespace

bool VemoDrums::savePatternSet(const std::string& path) const {
  return writeText(path, patternSetFileText());
}

bool VemoDrums::savePattern(const std::string& path, int pattern) const {
  return validPattern(pattern) && writeText(path, patternFileText(pattern));
}

}  // namespace vemo::drum
