// A drum machine with one of the test instruments (tests/plugins/
// track-instrument) in its instrument slot, installed in an effect folder of
// its own, and what the instrument recorded.
#pragma once

#include <string>
#include <vector>

#include "drum/hosting/slot_commands.h"
#include "slot_test_rig.h"

namespace vemo::drum::testing {

// What the test instrument answers (track_instrument.cpp).
inline constexpr int32_t kInstrumentLogCommand = vst::fourCharCode("VtLg");
inline constexpr int32_t kInstrumentNotesCommand = vst::fourCharCode("VtNt");

struct LoggedParameter {
  int32_t index;
  float value;
};

class InstrumentRig : public DrumRig {
 public:
  // instrument: "Vemo", "Other" or "Short" (the library <name>TrackInstrument),
  // or empty for none. effectFolder: "EffectPath" (default: a folder of its own).
  explicit InstrumentRig(const std::string& instrument, OutputMode mode = OutputMode::MultiOutput,
                         const fs::path& effectFolder = {}) {
    folder_ = effectFolder.empty() ? own_.path() : effectFolder;
    store->writeString(kSettingsKey, "EffectPath", folder_.string());
    build(mode);
    drums->effectSlots().setReporter([this](const std::string& text) { reasons.push_back(text); });
    TestHost::time.flags = vst::kVstTempoValid;  // the transport stands still
    if (instrument.empty()) return;
    const std::string name = instrument + "TrackInstrument";
    library = install(testPlugin(name), folder_, libraryFile(name)).string();
    std::string reason;
    EXPECT_TRUE(drums->loadSlotByHand(kInstrumentSlot, library, reason)) << reason;
  }

  const fs::path& effectFolder() const { return folder_; }

  // Track t plays the instrument with the given synth/sample mix.
  void synth(int track, float mix) {
    EXPECT_EQ(drums->vendorSpecific(kSynthTrackCommand, track, nullptr, mix), 1);
  }
  // The transport runs from the start: pattern 0 plays.
  void play() {
    TestHost::time.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;
    TestHost::time.samplePos = 0.0;
  }

  vst::HostedPlugin* instrument() {
    CPlugin* plugin = drums->effectSlots().plugin(kInstrumentSlot);
    return plugin != nullptr ? &plugin->plugin() : nullptr;
  }
  std::vector<LoggedParameter> parameters() {
    std::vector<LoggedParameter> log;
    vst::HostedPlugin* p = instrument();
    if (p == nullptr) return log;
    const intptr_t count = p->dispatch(vst::effVendorSpecific, kInstrumentLogCommand, -1);
    for (intptr_t n = 0; n < count; ++n) {
      LoggedParameter entry{};
      p->dispatch(vst::effVendorSpecific, kInstrumentLogCommand, n, &entry);
      log.push_back(entry);
    }
    return log;
  }
  // The values a private index was sent, in order.
  std::vector<float> sent(int32_t index) {
    std::vector<float> values;
    for (const LoggedParameter& entry : parameters()) {
      if (entry.index == index) values.push_back(entry.value);
    }
    return values;
  }
  intptr_t notesReceived() {
    vst::HostedPlugin* p = instrument();
    return p != nullptr ? p->dispatch(vst::effVendorSpecific, kInstrumentNotesCommand) : -1;
  }

  std::string library;
  std::vector<std::string> reasons;

 private:
  TempFolder own_;
  fs::path folder_;
};

}  // namespace vemo::drum::testing
