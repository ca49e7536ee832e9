// A drum machine for the fuzz targets: in-memory files, a clock that never
// sleeps, no settings store, a host that plays. One instance per process,
// kept across inputs.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "drum/engine/vemo_drums.h"
#include "platform/os/message_box.h"
#include "tests/support/fake_clock.h"
#include "tests/support/memory_files.h"

namespace drum_fuzz {

using namespace vemo;

using support::MemoryFiles;

class QuietMessages : public os::MessageSink {
 public:
  void showMessage(std::string_view, std::string_view) override {}
};

struct Host {
  static inline vst::VstTimeInfo time = [] {
    vst::VstTimeInfo t{};
    t.sampleRate = 44100.0;
    t.tempo = 140.0;
    t.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
    return t;
  }();
  static intptr_t callback(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    if (opcode == vst::audioMasterVersion) return 2400;
    if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&time);
    return 0;
  }
};

struct Rig {
  Rig() {
    os::setMessageSink(&quiet);
    // A sample the fuzzed paths may name, inside the application folder.
    std::vector<uint8_t> wave = {'R', 'I', 'F',  'F',  44, 0, 0,    0, 'W',  'A', 'V',  'E',  'f',
                                 'm', 't', ' ',  16,   0,  0, 0,    1, 0,    1,   0,    0x44, 0xAC,
                                 0,   0,   0x88, 0x58, 1,  0, 2,    0, 16,   0,   'd',  'a',  't',
                                 'a', 8,   0,    0,    0,  0, 0x40, 0, 0xC0, 0,   0x20, 0,    0xE0};
    files.files["/data/VEMO Studio/Pulsor Drums/Samples/kick.wav"] = wave;
    drum::DrumServices services;
    services.files = &files;
    services.clock = &clock;
    services.folders = os::SpecialFolders([](const char* name) -> std::optional<std::string> {
      if (std::string_view(name) == "XDG_DATA_HOME") return std::string("/data");
      if (std::string_view(name) == "HOME") return std::string("/home/fuzz");
      return std::nullopt;
    });
    drums = std::make_unique<drum::VemoDrums>(&Host::callback, std::move(services),
                                              drum::OutputMode::Stereo);
    // Library paths in fuzzed chunks load nothing: no effect folder exists and
    // no folder of the system is trusted; the slots stay dormant, quietly.
    drums->effectSlots().setFolders({"/nonexistent-effects/", {}, {}});
    drums->effectSlots().setReporter([](const std::string&) {});
    last = chunk();
  }

  // One block; traps on output that is no number. Playing moves the state
  // on (a chain advances the selected pattern): it is then the last known.
  void render() {
    float left[128], right[128];
    float* outputs[2] = {left, right};
    drums->processReplacing(nullptr, outputs, 128);
    Host::time.samplePos += 128;
    for (int i = 0; i < 128; ++i) {
      if (!std::isfinite(left[i]) || !std::isfinite(right[i])) __builtin_trap();
    }
    last = chunk();
  }

  std::vector<uint8_t> chunk() {
    void* data = nullptr;
    const int32_t size = drums->getChunk(&data, true);
    const auto* bytes = static_cast<const uint8_t*>(data);
    return {bytes, bytes + size};
  }

  QuietMessages quiet;
  support::FakeClock clock;
  MemoryFiles files;
  std::unique_ptr<drum::VemoDrums> drums;
  std::vector<uint8_t> last;  // the state's chunk after the last change
};

inline Rig& rig() {
  static Rig instance;
  return instance;
}

// After a change: the state as a chunk, read back into the instance, gives
// the same chunk; it is kept as the instance's last known state.
inline void checkStateIsStable(Rig& r) {
  std::vector<uint8_t> first = r.chunk();
  if (r.drums->setChunk(first.data(), static_cast<int32_t>(first.size()), true) != 1)
    __builtin_trap();
  r.last = r.chunk();
  if (r.last != first) __builtin_trap();
}

// After a refusal: the state is the last known one.
inline void checkStateIsUnchanged(Rig& r) {
  if (r.chunk() != r.last) __builtin_trap();
}

}  // namespace drum_fuzz
