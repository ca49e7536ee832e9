// A drum machine built with fake services: a clock moved by hand, sample
// files held in memory, a settings store in memory and an instance list that
// only ticks when told. The host answers the version query and the time info.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drum/engine/live_instances.h"
#include "drum/engine/vemo_drums.h"
#include "platform/os/memory_settings_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/local_path.h"
#include "tests/support/memory_files.h"
#include "tests/support/wav_image.h"

namespace vemo::drum::testing {

using support::FakeClock;
using support::MemoryFiles;

// A mono 16-bit PCM WAV file image.
inline std::vector<uint8_t> waveFile(const std::vector<int16_t>& frames, uint32_t rate = 44100) {
  return support::pcm16Wave(frames, 1, rate);
}

// The environment of a user whose home is `home` (a path of this system), as
// this system's special folders read it: the application data folder's base
// is home/data.
inline std::map<std::string, std::string> userEnvironment(const std::string& home) {
#if defined(_WIN32)
  return {{"USERPROFILE", home}, {"ProgramFiles", home + "\\data"}};
#else
  return {{"HOME", home}, {"XDG_DATA_HOME", home + "/data"}};
#endif
}

// The home folder of the rig's user, and a path inside its application
// folder ("Samples/kick.wav"), both in this system's form.
inline const std::string kUserHome = support::localPath("/home/drummer");
inline std::string inApplicationFolder(std::string_view relative) {
  return support::localPath("/home/drummer/data/VEMO Studio/Pulsor Drums/" + std::string(relative));
}

// The host every test instance talks to.
struct TestHost {
  static inline intptr_t version = 2400;
  static inline bool giveTime = true;
  static inline vst::VstTimeInfo time{};
  static intptr_t callback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == vst::audioMasterVersion) return version;
    if (opcode == vst::audioMasterGetTime) return giveTime ? reinterpret_cast<intptr_t>(&time) : 0;
    return 0;
  }
  static void reset() {
    version = 2400;
    giveTime = true;
    time = vst::VstTimeInfo{};
    time.sampleRate = 44100.0;
    time.tempo = 120.0;
    time.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
  }
};

// Everything a test instance needs, and helpers to play it.
class DrumRig {
 public:
  DrumRig() { TestHost::reset(); }

  void build(OutputMode mode = OutputMode::Stereo, LiveInstances* list = nullptr) {
    DrumServices services;
    services.settings = store;
    services.files = &files;
    services.clock = serviceClock != nullptr ? serviceClock : &clock;
    services.instances = list != nullptr ? list : &instances;
    services.folders = os::SpecialFolders([this](const char* name) -> std::optional<std::string> {
      const auto found = environment.find(name);
      if (found == environment.end()) return std::nullopt;
      return found->second;
    });
    drums = std::make_unique<VemoDrums>(&TestHost::callback, std::move(services), mode);
  }

  // Adds a sample file and gives it to a track.
  void giveSample(int track, const std::string& path, const std::vector<int16_t>& frames,
                  uint32_t rate = 44100) {
    files.files[path] = waveFile(frames, rate);
    drums->setTrackSample(track, path);
  }

  void midi(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    pending.push_back({delta, status, data1, data2});
  }

  // Renders frames in blocks of blockSize; MIDI queued with midi() goes to
  // the first block. Returns every output channel.
  std::vector<std::vector<float>> render(int frames, int blockSize = 256) {
    const int outputs = drums->getAeffect()->numOutputs;
    std::vector<std::vector<float>> out(static_cast<size_t>(outputs),
                                        std::vector<float>(static_cast<size_t>(frames), -7.0f));
    std::vector<float*> pointers(static_cast<size_t>(outputs));
    for (int done = 0; done < frames; done += blockSize) {
      const int length = std::min(blockSize, frames - done);
      sendPending();
      for (int o = 0; o < outputs; ++o)
        pointers[static_cast<size_t>(o)] = out[static_cast<size_t>(o)].data() + done;
      drums->processReplacing(nullptr, pointers.data(), length);
      TestHost::time.samplePos += length;
    }
    return out;
  }

  void sendPending() {
    if (pending.empty()) return;
    std::vector<vst::VstMidiEvent> events(pending.size());
    std::vector<vst::VstEvent*> list;
    for (size_t i = 0; i < pending.size(); ++i) {
      vst::VstMidiEvent& e = events[i];
      e = vst::VstMidiEvent{};
      e.type = vst::kVstMidiType;
      e.byteSize = sizeof(vst::VstMidiEvent);
      e.deltaFrames = pending[i].delta;
      e.midiData[0] = static_cast<char>(pending[i].status);
      e.midiData[1] = static_cast<char>(pending[i].data1);
      e.midiData[2] = static_cast<char>(pending[i].data2);
      list.push_back(reinterpret_cast<vst::VstEvent*>(&e));
    }
    std::vector<uint8_t> block(sizeof(vst::VstEvents) + list.size() * sizeof(vst::VstEvent*));
    auto* header = reinterpret_cast<vst::VstEvents*>(block.data());
    header->numEvents = static_cast<int32_t>(list.size());
    std::memcpy(reinterpret_cast<uint8_t*>(header->events), list.data(),
                list.size() * sizeof(vst::VstEvent*));
    drums->processEvents(header);
    pending.clear();
  }

  FakeClock clock;
  os::Clock* serviceClock = nullptr;  // the clock the machine gets; null: `clock`
  MemoryFiles files;
  std::shared_ptr<os::MemorySettingsStore> store = std::make_shared<os::MemorySettingsStore>();
  LiveInstances instances{nullptr};
  std::map<std::string, std::string> environment = userEnvironment(kUserHome);
  std::unique_ptr<VemoDrums> drums;

 private:
  struct Pending {
    int32_t delta;
    uint8_t status, data1, data2;
  };
  std::vector<Pending> pending;
};

// The first index at or after from whose sample is not zero, or -1.
inline int firstNonZero(const std::vector<float>& samples, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < samples.size(); ++i) {
    if (samples[i] != 0.0f) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace vemo::drum::testing
