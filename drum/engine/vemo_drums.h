// The drum machine instrument: the plug-in object a host loads. It owns the
// engine (track settings, voices, samples, equalisers, the MIDI path), the
// settings, the edit lock and the effect slots, and answers the host.
//
// Threads: the host's audio thread calls processEvents and processReplacing;
// the host's user-interface thread everything else; the program timer calls
// onTimerTick. Operations that replace engine data wholesale take the edit
// lock (edit_lock.h); settings the render reads are SharedFloat or atomic.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "drum/engine/drum_sample.h"
#include "drum/engine/drum_services.h"
#include "drum/engine/drum_settings.h"
#include "drum/engine/drum_voice.h"
#include "drum/engine/edit_lock.h"
#include "drum/engine/engine_event_queue.h"
#include "drum/engine/equaliser_bank.h"
#include "drum/engine/master_level.h"
#include "drum/engine/midi_input_ring.h"
#include "drum/engine/midi_options.h"
#include "drum/engine/program_change_queue.h"
#include "drum/engine/track_random_ranges.h"
#include "drum/engine/track_settings.h"
#include "drum/files/program_chunk.h"
#include "drum/hosting/effect_slots.h"
#include "drum/hosting/hosted_slot.h"
#include "drum/hosting/instrument_link.h"
#include "drum/sequencer/pattern_store.h"
#include "drum/sequencer/sequencer_clock.h"
#include "platform/vst/audio_effect_x.h"

namespace vemo::drum {

class SampleLoad;

inline constexpr int32_t kStereoUniqueId = vst::fourCharCode("16cx");
inline constexpr int32_t kMultiOutputUniqueId = vst::fourCharCode("915k");
inline constexpr int kMaxOutputs = kMaxTracks + 6;

enum class OutputMode { Stereo, MultiOutput };

// The master meters of the editor.
struct MasterMeters {
  SharedFloat peak[2];
  SharedFloat hold[2];
  int holdCounter[2] = {0, 0};
};

class VemoDrums : public vst::AudioEffectX, private StepEventSink {
 public:
  // build is the library's output-mode decision: the multi-output build has
  // per-track outputs unless the host is the companion host.
  VemoDrums(vst::audioMasterCallback host, DrumServices services, OutputMode build);
  ~VemoDrums() override;

  // Host operations -----------------------------------------------------------
  void close() override;
  void setSampleRate(float rate) override;
  void setBlockSize(int32_t size) override;
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
  void setParameter(int32_t index, float value) override;
  float getParameter(int32_t index) override;
  void getParameterName(int32_t index, char* text) override;
  void getParameterDisplay(int32_t index, char* text) override;
  void getParameterLabel(int32_t index, char* text) override;
  bool canParameterBeAutomated(int32_t index) override;
  int32_t getProgram() override;
  void setProgram(int32_t program) override;
  void setProgramName(const char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
  int32_t processEvents(vst::VstEvents* events) override;
  bool getOutputProperties(int32_t index, vst::VstPinProperties* pin) override;
  bool getInputProperties(int32_t index, vst::VstPinProperties* pin) override;
  bool getSpeakerArrangement(vst::VstSpeakerArrangement** input,
                             vst::VstSpeakerArrangement** output) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override { return 1; }
  int32_t getPlugCategory() override { return vst::kPlugCategSynth; }
  // The program state (vemo_drums_state.cpp). getChunk's buffer belongs to
  // the instance and stays valid until the next getChunk. setChunk takes a
  // 256-byte block as the folder of the next getChunk's sample export, and
  // anything else as a program chunk: a block it refuses changes nothing
  // and gives 0; one it takes replaces the state at once under the edit lock.
  int32_t getChunk(void** data, bool isPreset) override;
  int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;

  // Identity ------------------------------------------------------------------
  bool companionHost() const { return companionHost_; }
  bool multiOutput() const { return multiOutput_; }
  int trackCount() const { return trackCount_; }
  int pendingTrackCount() const { return pendingTrackCount_; }
  // The track count stored at close, in force from the next construction.
  void setPendingTrackCount(int count);
  int sampleRateInt() const { return sampleRateInt_.load(); }
  bool firstRun() const { return firstRun_; }

  // Engine operations (user-interface thread) ----------------------------------
  TrackSettings& trackSettings() { return tracks_; }
  // Side effects of a new value of a numbered setting: gains, pitch ratio,
  // sample points, scale list.
  void trackSettingChanged(int track, Setting setting);
  // New coefficients of an equaliser band after its settings changed; track
  // -1 is the master. False when the update queue was full.
  bool equaliserBandChanged(int track, int band);
  EqSettings& masterEqSettings() { return masterEq_; }
  void setMasterEqOn(bool on) { masterEqOn_ = on ? 1.0f : 0.0f; }
  void setMasterLevel(float level);
  float masterLevel() const { return masterLevel_; }
  // Solo of one track, or -1 for none.
  void setSolo(int track);
  MidiOptions& midiOptions() { return midi_; }
  bool playSwitch() const { return patterns_.settings.playSwitch.load() != 0; }
  void togglePlaySwitch();

  // Patterns and sequencer (vemo_drums_sequencer.cpp) ---------------------------
  PatternStore& patterns() { return patterns_; }
  // The per-track random ranges (track settings 14..16).
  TrackRandomRanges& trackRandomRanges() { return trackRanges_; }
  SequencerClock& sequencer() { return clock_; }
  // Trigger mode ("Mute MIDI Key"): the pattern trigger keys start and stop
  // the sequencer.
  void setTriggerMode(bool on);
  // Reads a pattern-set file, or a pattern file into one pattern, through
  // the file service; false (and nothing changed) when it cannot be read.
  bool loadPatternSet(const std::string& path);
  bool loadPattern(const std::string& path, int pattern);
  // The contents of a pattern-set file, and of a pattern file of one pattern.
  std::string patternSetFileText() const;
  std::string patternFileText(int pattern) const;
  // Writes them; a file that cannot be written is left as it was (false).
  bool savePatternSet(const std::string& path) const;
  bool savePattern(const std::string& path, int pattern) const;

  // Gives a track the sample file at path and loads it (loadTrackSample).
  void setTrackSample(int track, const std::string& path);
  // (Re)binds the track's voice to the sample named by its sample path,
  // reading the file when the path is not in the sample list yet. On failure
  // the track has no sample and its path is emptied.
  void loadTrackSample(int track);
  std::string trackSamplePath(int track) const;
  const SampleList& samples() const { return samples_; }

  // Programs: the ".fxp" files of the current program file's folder.
  std::vector<std::string> programList() const;
  bool loadProgram(int program);
  DrumSettings settingsSnapshot() const;

  // Program and kit files (vemo_drums_files.cpp). Paths name local files;
  // the saved file and a loaded one become "ProgramFile" or "DrumKitFile".
  // Saving writes the whole file beside its path first and then replaces
  // it, so a failed save leaves the earlier file. A program file that cannot
  // be read or fails its header check shows "No Compatible File !" and
  // changes nothing; a kit file that cannot be read changes nothing.
  bool saveProgramFile(const std::string& path);
  bool loadProgramFile(const std::string& path);
  bool saveKit(const std::string& path);
  bool loadKit(const std::string& path);
  // "New Program": the full pattern reset, default track settings without
  // samples, the kit "Drum Kits/Default.drs" of the application folder,
  // "New Patterns", trigger mode off and no trigger key.
  void newProgram();
  // "New Kit": the tracks in use at their default settings, without samples.
  void newKit();
  // The application folder (no trailing separator; empty when unknown).
  std::string applicationFolderPath() const;

  // Audio export (vemo_drums_export.cpp). exportAudio renders the patterns
  // (the selected one in Loop order, else every pattern in chain once) into
  // a 16-bit stereo WAV file at the host rate and the tempo in force; it
  // returns 0 whatever happens, and a file that cannot be written is simply
  // not there. Host render calls are silent while it runs.
  int exportAudio(const std::string& path);
  // The track's sample between its start and end points as a 16-bit mono
  // WAV file at the sample's rate: 0 on success, -1 on failure (no sample,
  // start not before end, file not writable).
  int saveTrackSampleWav(int track, const std::string& path);
  bool exportRunning() const { return exportRunning_.load(); }

  // MIDI export: the patterns as a Standard MIDI File (drum/files/midi_export.h).
  std::vector<uint8_t> buildMidiFile() const;
  // Writes that file to path, replacing what is there only once it is
  // whole: 0, or -1 when it cannot be written (nothing at path changed).
  // A written path becomes "ExportMidiFilePath".
  int exportMidi(const std::string& path);

  // The program timer's tick: loads the oldest queued program change.
  void onTimerTick();

  // Read-only views for meters and tests.
  const DrumVoice& voice(int track) const { return voices_[track]; }
  const EqualiserBank& equalisers() const { return eq_; }
  const MasterMeters& masterMeters() const { return meters_; }
  float masterGain() const { return masterGain_; }
  int pendingProgramChanges() const;
  int queuedEngineEvents() const { return events_.size(); }

  // Slots (drum/hosting/effect_slots.h): what the chunk and kit files hold
  // of them is captured and restored with the rest of the state.
  EditLock& editLock() { return editLock_; }
  EffectSlots& effectSlots() { return effectSlots_; }
  void setSlotEnabled(int effectSlot, bool on);
  bool slotEnabled(int effectSlot) const;
  // A library the user chose for a slot (editor, vemo-host): remembered in
  // the settings as chosen by hand, so a chunk naming it later may load it;
  // the slot's switch follows the result. An empty path empties the slot.
  bool loadSlotByHand(int slot, const std::string& path, std::string& reason);
  // The instrument slot (drum/hosting/instrument_link.h): track t with synth
  // on plays note 36 + t on the instrument and sounds its output 2 + t.
  // loadSlotByHand(kInstrumentSlot, ...) fills it (instruments only).
  // A preview of a track: with synth on and an instrument loaded, a note-on
  // (note-off for the release) goes to the instrument at once; false when
  // nothing was sent (the sample preview is the editor's).
  bool previewTrack(int track, int velocity);
  bool releaseTrackPreview(int track);
  // The instrument's editor was opened for a track, and the editor's knob
  // mode (0, 1 or 2) changed: both go to the instrument.
  void instrumentEditorOpened(int track);
  void setKnobMode(int mode);
  // Private calls (effVendorSpecific) through which a host program reaches
  // the slots until the editor does; 0 for anything else.
  intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;

 private:
  // Construction steps.
  void buildEngineDefaults();
  std::vector<std::string> handChosenEffects() const;
  void restoreOrLoadProgram();

  // Render (vemo_drums_render.cpp).
  struct MixRouting {
    float* left = nullptr;
    float* right = nullptr;
    float* trackOutputs[kMaxTracks] = {};  // multi-output build
    bool anyTrackOutput = false;
    const float* instrumentChannels[kMaxTracks] = {};  // the hosted instrument's outputs
    float* sendInputs[4] = {};                         // send plug-ins' inputs: 1 L/R, 2 L/R
    int soloTrack = -1;
  };
  void renderBlock(float* const* outputs, int32_t frames);
  // The engine's part of a block, once the render may run: the step clock
  // with the given time info, the voices, the mix and the effects.
  // perTrackOutputs: outputs holds the track and send outputs after the
  // master pair (the multi-output build outside an export).
  void renderEngine(float* const* outputs, int32_t frames, vst::VstTimeInfo* time,
                    bool perTrackOutputs);
  // The samples from i on, `length` of them (at most kMaxRun), of every
  // track in use into the buses and outputs: a run in which no event falls
  // due and no gain moves (fade: the voice fade-in of each sample).
  // True when no track reached the master pair (it got +0 throughout).
  bool mixRun(int32_t i, int length, const float* fade, const MixRouting& routing);
  // Whether trackSources would give nothing and change nothing: no synth
  // part heard, the voice not rendered or still.
  bool sourcesAsleep(int track, const float* instrumentChannel) const;
  // One step of the voices' fade-in; its value for this sample.
  float stepVoiceFade();
  void silence(float* const* outputs, int32_t frames);
  void updateVoiceGains(int voice);
  // What a voice's gain update reads; and whether its gains rest with the
  // inputs of their last update (an update now would move nothing).
  VoiceGainInputs gainInputsOf(int voice) const;
  bool gainsSettled(int voice) const;
  // The same gains in force at once (a program load jumps, no smoothing).
  void jumpVoiceGains(int voice);
  template <typename Move>
  void voiceGainUpdate(int voice, Move approach);
  // A track's run: direct gets the part of its output that bypasses its
  // equaliser, chainIn the part that goes through it. False when the track
  // gives nothing in this run (its voice stopped, no synth part): then
  // neither was written (both would be all 0).
  bool trackSources(int track, int32_t i, int length, const float* fade,
                    const float* instrumentChannel, float* direct, float* chainIn);
  // The track equalisers over a run (chain[t][k], in and out; the rows of
  // silentTracks' bits hold 0 and are not read).
  void equaliseRun(float (*chain)[kMaxRun], int length, uint32_t silentTracks);
  // True when a send's return was added to the master pair.
  bool mixSendReturns(float* const* outputs, float* const* sendOutputs, int32_t frames);
  // silent: the master pair holds +0 throughout.
  void applyMasterLevel(float* left, float* right, int32_t frames, bool silent);
  void runInserts(float* left, float* right, int32_t frames);
  void updateMasterMeters(const float* left, const float* right, int32_t frames);
  HostedSlot* readySlot(SlotIndex slot) const;

  // Step clock (vemo_drums_sequencer.cpp): runs the sequencer for the block
  // and returns the time info in force.
  vst::VstTimeInfo* runSequencer(vst::VstTimeInfo* hostTime, int32_t frames);
  void onStepEvent(const StepEvent& event) override;

  // MIDI (vemo_drums_midi.cpp).
  void moveOneHostEvent(int32_t hostBlockFrames);
  void dispatch(const EngineEvent& event);
  void dispatchNote(const EngineEvent& event);
  bool handleTriggerKey(bool noteOn, int note);
  void allNotesOff();

  // The instrument link (vemo_drums_instrument.cpp).
  // Track t with synth on while the instrument slot holds a plug-in.
  bool instrumentHears(int track) const;
  // A note-off of every track the instrument hears, from another thread
  // than the render's (fromRender false) or from the render's.
  void releaseInstrumentTracks(bool fromRender);
  // The track's values under their private indices (track refresh, synth
  // switched on, an instrument loaded).
  void forwardTrackToInstrument(int track);
  void forwardTuneVelocity(int track);
  void forwardTuneScale(int track);

  // Program state (vemo_drums_state.cpp, vemo_drums_files.cpp).
  // A program chunk only (never the folder instruction: a stored state or a
  // program file must not choose where files are written); false, and
  // nothing changed, when it is refused.
  bool restoreState(std::span<const uint8_t> block);
  // The state as a chunk; with a sample-export folder the tracks' samples
  // are written there and stored by their file names.
  ProgramChunk captureChunk(const std::string& sampleExportFolder);
  void applyChunk(const ProgramChunk& chunk);
  // A track's sound (sample, settings, scale flags), under the edit lock.
  // localPath and sample come from a SampleLoad prepared before the lock
  // (sample null: the track has none). withRandom: the values also set the
  // track's own random range.
  void applyTrackSound(int track, const std::string& localPath, const DrumSample* sample,
                       const std::array<float, kChunkTrackValues>& values,
                       const std::array<float, kChunkTuneScaleFlags>& tuneScale, bool withRandom);
  std::array<float, kChunkTrackValues> trackValues(int track) const;
  std::string storedPathOf(int track) const;
  // Writes the track's sample into the sample-export folder; the stored
  // path of the file, or empty when nothing was written.
  // A sample written for several tracks is written once.
  struct ExportedSample {
    const DrumSample* sample;
    std::string storedPath;
  };
  std::string exportSampleForChunk(int track, const std::string& folder,
                                   std::vector<ExportedSample>& exported);
  // A new file for the sample in the folder (never over another file); its
  // stored path, or empty.
  std::string writeExportedSample(const DrumSample& sample, const std::string& title,
                                  const std::string& folder);
  // The engine's sequencer and master values as the chunk stores them.
  void applySequencerBlock(const ProgramChunk& chunk);
  void resetTrackSoundsInUse();

  // Tracks and samples (vemo_drums_tracks.cpp).
  void refreshTrack(int track);
  // Keeps the track's record while it has a path (no file is read).
  void attachSample(int track);
  // Gives the track's voice a record of the list (or none), re-clamps its
  // points and stops it. Under the edit lock.
  void bindSample(int track, const DrumSample* sample);
  // Reads the file at path (before the lock) and gives it to the track.
  void replaceTrackSample(int track, const std::string& path);
  // The records no voice plays any more, taken out of the list under the
  // edit lock; the caller frees them after lowering it.
  std::vector<std::unique_ptr<DrumSample>> takeUnusedSamples();
  // The local paths of stored sample paths, read into a SampleLoad.
  struct PreparedSample {
    std::string localPath;
    const DrumSample* sample = nullptr;
  };
  PreparedSample prepareSample(SampleLoad& load, const std::string& storedPath) const;
  void recomputeTrackGains(int track);
  void rebuildScale(int track);
  void applyEqualisersNow();

  // The edit lock as the slots raise it.
  class SlotGate final : public RenderGate {
   public:
    SlotGate(EditLock& lock, InstrumentLink& instrument) : lock_(lock), instrument_(instrument) {}
    void raise() override { lock_.raise(); }
    void lower() override { lock_.lower(); }
    void prepareInstrument() override { instrument_.prepare(); }

   private:
    EditLock& lock_;
    InstrumentLink& instrument_;
  };

  DrumServices services_;
  EditLock editLock_;
  SlotGate slotGate_{editLock_, instrument_};
  EffectSlots effectSlots_;

  bool companionHost_ = false;
  bool multiOutput_ = false;
  int trackCount_ = kDefaultTrackCount;
  int pendingTrackCount_ = kDefaultTrackCount;
  std::atomic<int> sampleRateInt_{44100};
  int blockSizeInt_ = 1024;
  bool firstRun_ = true;
  bool closed_ = false;
  bool editorOpen_ = false;  // no editor window in this build

  mutable std::mutex settingsMutex_;  // the texts and numbers of settings_
  DrumSettings settings_;

  // Engine state.
  TrackSettings tracks_;
  DrumVoice voices_[kMaxTracks];
  SharedFloat pitchRatio_[kMaxTracks];
  std::atomic<uint16_t> scaleMask_[kMaxTracks] = {};
  float eqActive_[kMaxTracks] = {};
  std::string samplePaths_[kMaxTracks];  // changed under the edit lock
  SampleList samples_;
  EqualiserBank eq_;
  EqSettings masterEq_;
  SharedFloat masterEqOn_{0.0f};
  SharedFloat masterLevel_{127.0f};
  MasterLevelTable levelTable_{};
  float masterGain_ = 0.0f;
  float voiceFade_ = 0.0f;
  int gainCounter_ = 0;
  MasterMeters meters_;
  std::atomic<int> soloTrack_{-1};

  // MIDI.
  MidiOptions midi_;
  MidiInputRing midiRing_;
  EngineEventQueue events_;
  ProgramChangeQueue pendingPrograms_;

  // Patterns and the step clock.
  PatternStore patterns_;
  TrackSettingRanges trackRanges_{tracks_};
  SequencerClock clock_;
  int32_t pieceStart_ = 0;  // frames of the host's block rendered before this piece

  // Slots and transport: the slots' plug-ins of the block being rendered.
  HostedSlot* slots_[kSlotCount] = {};
  InstrumentLink instrument_;  // notes and values on their way to the instrument
  SharedFloat slotEnabled_[kEffectSlotCount];
  vst::VstTimeInfo* currentTimeInfo_ = nullptr;

  // Program state and export. stateMutex_ keeps the operations that read or
  // replace the whole state (chunks, program and kit files, the export) from
  // running at once on the user-interface and timer threads; the render
  // never takes it.
  mutable std::recursive_mutex stateMutex_;
  std::vector<uint8_t> chunkBuffer_;  // handed out by getChunk
  std::string sampleExportFolder_;    // set by a 256-byte setChunk
  std::atomic<bool> exportRunning_{false};
  bool exportTail_ = false;  // the export's last frames: tracks fade
  float exportFade_ = 1.0f;
};

}  // namespace vemo::drum
