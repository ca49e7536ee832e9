// The drum machine's effect slots through real plug-in libraries: loading,
// the render, state in the chunk, safe restore, the host callback.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/byte_order.h"
#include "drum/engine/companion_host.h"
#include "drum/files/program_chunk.h"
#include "drum/hosting/slot_commands.h"
#include "slot_test_rig.h"

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define VEMO_LEAK_CHECKER 1
#endif

namespace vemo::drum::testing {
namespace {

bool sameBits(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t c = 0; c < a.size(); ++c) {
    if (a[c].size() != b[c].size() ||
        std::memcmp(a[c].data(), b[c].data(), a[c].size() * sizeof(float)) != 0) {
      return false;
    }
  }
  return true;
}

bool allFinite(const std::vector<std::vector<float>>& channels) {
  for (const auto& channel : channels) {
    for (float v : channel) {
      if (!std::isfinite(v)) return false;
    }
  }
  return true;
}

// A chunk of a fresh machine with the given effect slots.
std::vector<uint8_t> chunkWithSlots(VemoDrums& drums,
                                    const std::array<ChunkPlugin, kChunkEffectSlots>& effects) {
  std::optional<ProgramChunk> chunk = readProgramChunk(chunkOf(drums));
  EXPECT_TRUE(chunk.has_value());
  chunk->effects = effects;
  for (int k = 0; k < kChunkEffectSlots; ++k)
    chunk->sequencer[static_cast<size_t>(kSeqFirstSlotOn + k)] = 1;
  return writeProgramChunk(*chunk);
}

ChunkPlugin slotOf(VemoDrums& drums, int slot) {
  return readProgramChunk(chunkOf(drums))->effects[static_cast<size_t>(slot)];
}

// --- Round trip: each plug-in in every slot ---------------------------------

struct HostedCase {
  std::string name;
  std::string library;  // empty: one of ours, installed from the build
  // Two instances in one process render alike (false for a plug-in whose
  // instances differ even when loaded the same way: only its state is compared).
  bool repeatable = true;
};

std::vector<HostedCase> hostedCases() {
  return {
    {"VemoFilter", ""}, {"VemoOverdrive", ""}, {"VemoCompressor", ""}, {"VemoLimiter", ""},
        {"VemoReverb", ""}, {"VemoDelay", ""}, {"VemoFlanger", ""}, {"VemoChorus", ""},
        {"SlotProbe", ""},  // no chunks: stepped through its programs
#if !defined(_WIN32)        // Debian's plug-ins, as Debian installs them
        {"LspCompressor", "/usr/lib/vst/lsp-plugins/compressor-stereo.so"},  // VSTPluginMain
        {"ZamComp", "/usr/lib/vst/ZamComp-vst.so"},                          // main only
        {"DragonflyRoom", "/usr/lib/lxvst/DragonflyRoomReverb-vst.so", false},
        {"MVerb", "/usr/lib/vst/MVerb-vst.so"}, {"ZynReverb", "/usr/lib/vst/ZynReverb.so"},
#endif
  };
}

class HostedRoundTrip : public ::testing::TestWithParam<HostedCase> {};

// What another vendor's library allocates and never frees is not ours to
// fix, and after it is unloaded the leak checker cannot even name it: its
// allocations are left out of the leak check while it is hosted.
class ForeignAllocationsIgnored {
 public:
  explicit ForeignAllocationsIgnored(bool foreign) : foreign_(foreign) {
#ifdef VEMO_LEAK_CHECKER
    if (foreign_) __lsan_disable();
#endif
  }
  ~ForeignAllocationsIgnored() {
#ifdef VEMO_LEAK_CHECKER
    if (foreign_) __lsan_enable();
#endif
  }
  ForeignAllocationsIgnored(const ForeignAllocationsIgnored&) = delete;
  ForeignAllocationsIgnored& operator=(const ForeignAllocationsIgnored&) = delete;

 private:
  [[maybe_unused]] bool foreign_;  // read only under the leak checker
};

TEST_P(HostedRoundTrip, EverySlotSavedAndRestoredRendersTheSame) {
  const HostedCase& c = GetParam();
  const ForeignAllocationsIgnored foreign(!c.library.empty());
  TempFolder effects;
  std::string library = c.library;
  if (library.empty()) {
    const std::string built = c.name == "SlotProbe"
                                  ? testPlugin("VemoSlotProbe")
                                  : (fs::path(buildDir()) / "vst" / libraryFile(c.name)).string();
    if (!fs::exists(built)) GTEST_SKIP() << c.name << " is not built yet";
    library = install(built, effects.path(), libraryFile(c.name)).string();
  } else if (!fs::exists(library)) {
    GTEST_SKIP() << library << " is not installed (scripts/install-deps.sh installs it)";
  }

  SlotRig original(effects.path());
  original.playBurst();
  // Its engine as a restore leaves it (gains in force at once), so that only
  // the plug-ins differ in how the two machines came to be.
  ASSERT_EQ(restore(*original.drums, chunkOf(*original.drums)), 1);
  std::string reason;
  for (int k = 0; k < kEffectSlotCount; ++k) {
    ASSERT_TRUE(original.drums->loadSlotByHand(k, library, reason)) << reason;
    CPlugin* plugin = original.slots().plugin(k);
    ASSERT_NE(plugin, nullptr);
    if (plugin->plugin().numParams() > 0)
      plugin->plugin().setParameter(0, 0.25f + 0.1f * static_cast<float>(k));
  }
  const std::vector<uint8_t> saved = chunkOf(*original.drums);

  SlotRig restored(effects.path());
  restored.playBurst();
  ASSERT_EQ(restore(*restored.drums, saved), 1);
  for (int k = 0; k < kEffectSlotCount; ++k) {
    EXPECT_EQ(restored.slots().status(k).state, SlotState::Live) << k;
    EXPECT_TRUE(restored.drums->slotEnabled(k));
  }
  EXPECT_TRUE(restored.reasons.empty()) << restored.reasons.front();
  EXPECT_EQ(chunkOf(*restored.drums), saved);

  SlotRig dry(effects.path());
  dry.playBurst();
  ASSERT_EQ(restore(*dry.drums, chunkOf(*dry.drums)), 1);

  const auto a = original.renderFromStart(8192);
  const auto b = restored.renderFromStart(8192);
  EXPECT_TRUE(allFinite(a));
  EXPECT_FALSE(sameBits(a, dry.renderFromStart(8192))) << "the plug-ins changed nothing";
  if (c.repeatable) {
    EXPECT_TRUE(sameBits(a, b));
  }
}

INSTANTIATE_TEST_SUITE_P(Plugins, HostedRoundTrip, ::testing::ValuesIn(hostedCases()),
                         [](const auto& info) { return info.param.name; });

// --- Safe restore ------------------------------------------------------------

TEST(SafeRestore, OnlyTrustedLibrariesLoadAndRefusedSlotsKeepTheirBlocks) {
  TempFolder root;
  const fs::path effects = root.path() / "effects";
  const fs::path outside = root.path() / "outside";
  const std::string gain = libraryFile("Gain");
  install(testPlugin("VemoTestGain"), effects, gain);
  install(testPlugin("VemoTestGain"), outside, gain);
  install(testPlugin("VemoTestSynth"), effects, libraryFile("Synth"));

  struct Case {
    std::string stored;
    bool loads;
  };
  std::vector<Case> cases = {
      {(outside / gain).string(), false},  // absolute, outside every trusted folder
      {"..\\outside\\" + gain, false},     // climbs out of the effect folder
      {libraryFile("Synth"), false},       // an instrument
      {libraryFile("Missing"), false},     // not there
      {"Gain.vst", true},                  // another system's extension
      {"\xff\xfe" + gain, false},          // no text (on Windows no file name at all)
  };
#if defined(_WIN32)
  cases.push_back({"/usr/lib/vst/Gain.so", true});  // a Linux path: by file name
  cases.push_back({"GAIN.DLL", true});              // names compare without case
#else
  cases.push_back(
      {"C:\\Program Files\\Steinberg\\Gain.dll", true});  // a Windows path: by file name
  // Links: creating one needs a privilege on Windows (and mingw's library
  // does not implement it), so these cases are Linux's.
  install(testPlugin("VemoTestGain"), outside / "deep", gain);
  fs::create_directory_symlink(outside / "deep", effects / "linked");
  fs::create_symlink(outside / gain, effects / "Placed.so");
  cases.push_back({"linked\\..\\Gain.so", false});  // through a linked folder
  cases.push_back({"Placed.so", true});             // a link the user placed
  cases.push_back({"linked\\Gain.so", true});       // inside a folder the user linked
#endif
  for (const auto& c : cases) {
    SlotRig rig(effects);
    std::array<ChunkPlugin, kChunkEffectSlots> slots;
    slots[2] = {c.stored, 1, {0x11, 0x22, 0x33, 0x44, 0x55}};
    const std::vector<uint8_t> chunk = chunkWithSlots(*rig.drums, slots);
    ASSERT_EQ(restore(*rig.drums, chunk), 1);
    const SlotStatus status = rig.slots().status(2);
    if (c.loads) {
      EXPECT_EQ(status.state, SlotState::Live)
          << c.stored << ": " << (rig.reasons.empty() ? "" : rig.reasons[0]);
    } else {
      EXPECT_EQ(status.state, SlotState::Dormant) << c.stored;
      EXPECT_FALSE(status.reason.empty());
      EXPECT_EQ(rig.reasons.size(), 1u) << c.stored;
      // Written back exactly as it came.
      EXPECT_EQ(chunkOf(*rig.drums), chunk) << c.stored;
    }
  }
}

TEST(SafeRestore, AStateOfSizeZeroStillLoadsItsLibrary) {
  TempFolder effects;
  install(testPlugin("VemoTestGain"), effects.path(), libraryFile("Gain"));
  SlotRig rig(effects.path());
  std::array<ChunkPlugin, kChunkEffectSlots> slots;
  slots[0] = {libraryFile("Gain"), 0, {}};
  ASSERT_EQ(restore(*rig.drums, chunkWithSlots(*rig.drums, slots)), 1);
  EXPECT_EQ(rig.slots().status(0).state, SlotState::Live);
  EXPECT_EQ(slotOf(*rig.drums, 0).path, libraryFile("Gain"));
}

TEST(SafeRestore, ALibraryChosenByHandLoadsFromItsStateLater) {
  TempFolder root;
  const fs::path chosen =
      install(testPlugin("VemoTestGain"), root.path() / "mine", libraryFile("Gain"));
  SlotRig rig(root.path() / "effects");
  std::string reason;
  ASSERT_TRUE(rig.drums->loadSlotByHand(1, chosen.string(), reason)) << reason;
  const std::vector<uint8_t> saved = chunkOf(*rig.drums);
  EXPECT_EQ(slotOf(*rig.drums, 1).path, chosen.string());

  // The same user (the same settings) restores it; another does not.
  SlotRig sameUser(root.path() / "effects");
  sameUser.drums.reset();
  sameUser.store = rig.store;
  sameUser.build();
  ASSERT_EQ(restore(*sameUser.drums, saved), 1);
  EXPECT_EQ(sameUser.drums->effectSlots().status(1).state, SlotState::Live);

  SlotRig otherUser(root.path() / "effects");
  ASSERT_EQ(restore(*otherUser.drums, saved), 1);
  EXPECT_EQ(otherUser.slots().status(1).state, SlotState::Dormant);
  EXPECT_EQ(chunkOf(*otherUser.drums), saved);
}

// --- Slot operations -----------------------------------------------------------

TEST(SlotLoad, SamePathTwiceKeepsThePluginAndAnEmptyPathEmpties) {
  TempFolder effects;
  const std::string gain =
      install(testPlugin("VemoTestGain"), effects.path(), libraryFile("Gain")).string();
  SlotRig rig(effects.path());
  std::string reason;
  ASSERT_TRUE(rig.drums->loadSlotByHand(0, gain, reason));
  CPlugin* first = rig.slots().plugin(0);
  ASSERT_TRUE(rig.drums->loadSlotByHand(0, gain, reason));
  EXPECT_EQ(rig.slots().plugin(0), first);
  EXPECT_TRUE(rig.drums->loadSlotByHand(0, "", reason));
  EXPECT_EQ(rig.slots().status(0).state, SlotState::Empty);
  EXPECT_FALSE(rig.drums->slotEnabled(0));
  EXPECT_FALSE(rig.drums->loadSlotByHand(0, testPlugin("VemoTestSynth"), reason));
  EXPECT_EQ(rig.slots().status(0).state, SlotState::Empty);
  EXPECT_FALSE(rig.drums->slotEnabled(0));
}

TEST(SlotLoad, ShortNames) {
  EXPECT_EQ(slotShortName("VEMO compressor", "Compressor"), "Compress");
  EXPECT_EQ(slotShortName("VEMO reverb", "x"), "Reverb");
  EXPECT_EQ(slotShortName("VEMO Filter", "x"), "Filter");
  EXPECT_EQ(slotShortName("Other", "Room"), "Room");
  EXPECT_EQ(slotShortName("Other", ""), "no name");
}

TEST(SlotLoad, AReplacedPluginStillInTheRendersHandsIsFreedOnlyAfterwards) {
  TempFolder effects;
  const std::string gain =
      install(testPlugin("VemoTestGain"), effects.path(), libraryFile("Gain")).string();
  const std::string probe =
      install(testPlugin("VemoSlotProbe"), effects.path(), libraryFile("Probe")).string();
  SlotRig rig(effects.path());
  std::string reason;
  ASSERT_TRUE(rig.drums->loadSlotByHand(2, gain, reason));
  // A render that took the slots and has not finished its block.
  HostedSlot* taken[kSlotCount] = {};
  rig.slots().beginBlock(TestHost::time, taken);
  ASSERT_TRUE(rig.drums->loadSlotByHand(2, probe, reason));
  EXPECT_EQ(rig.slots().parkedCount(), 1);
  ASSERT_NE(taken[kInsert1Slot], nullptr);
  taken[kInsert1Slot]->process(64);  // still alive
  rig.slots().endBlock();
  rig.drums->loadSlotByHand(3, "", reason);  // any later operation frees it
  EXPECT_EQ(rig.slots().parkedCount(), 0);
}

// --- The host callback and the block size ---------------------------------------

class ProbeRig : public ::testing::Test {
 protected:
  void SetUp() override {
    library = install(testPlugin("VemoSlotProbe"), effects.path(), libraryFile("Probe")).string();
  }
  float probe(SlotRig& rig, int slot, int index) {
    return rig.slots().plugin(slot)->plugin().getParameter(index);
  }

  TempFolder effects;
  std::string library;
};

TEST_F(ProbeRig, PluginsSeeTheBlocksTimeInfoRateAndBlockSize) {
  SlotRig rig(effects.path());
  rig.drums->setSampleRate(48000.0f);
  rig.drums->setBlockSize(64);
  std::string reason;
  ASSERT_TRUE(rig.drums->loadSlotByHand(2, library, reason));
  TestHost::time.tempo = 133.0;
  rig.render(1024, 1024);
  EXPECT_EQ(probe(rig, 2, 102), 133.0f);  // the drum machine's time info of the block
  EXPECT_EQ(probe(rig, 2, 100), 64.0f);   // never more than it was told
  EXPECT_EQ(probe(rig, 2, 101), 64.0f);
  EXPECT_EQ(probe(rig, 2, 103), 48000.0f);
  EXPECT_EQ(probe(rig, 2, 104), 64.0f);
  // A new block size reaches it (around a suspend and resume).
  rig.drums->setBlockSize(512);
  rig.render(1024, 1024);
  EXPECT_EQ(probe(rig, 2, 101), 512.0f);
  EXPECT_EQ(probe(rig, 2, 104), 512.0f);
  EXPECT_EQ(probe(rig, 2, 100), 512.0f);
}

TEST_F(ProbeRig, UnderTheCompanionHostPluginsSeeTheDrumMachinesOwnTransport) {
  SlotRig rig(effects.path(), true);
  ASSERT_TRUE(rig.drums->companionHost());
  std::string reason;
  ASSERT_TRUE(rig.drums->loadSlotByHand(2, library, reason));
  rig.drums->patterns().settings.internalTempo = 97;
  TestHost::time.tempo = 150.0;
  rig.render(2048);
  EXPECT_EQ(probe(rig, 2, 102), 97.0f);
}

TEST_F(ProbeRig, ProgramsAndParametersWithoutChunksComeBackExactly) {
  SlotRig rig(effects.path());
  // Three programs of a 32-byte name and two big-endian values.
  std::vector<uint8_t> state(3 * (32 + 8), 0);
  for (int p = 0; p < 3; ++p) {
    uint8_t* record = state.data() + p * 40;
    const std::string name =
        p == 1 ? std::string("A name much longer than twenty-three") : "Prog " + std::to_string(p);
    std::memcpy(record, name.data(), std::min<size_t>(name.size(), 32));
    byte_order::storeU32BE(std::span<uint8_t, 4>(record + 32, 4),
                           byte_order::bitsOfFloat(0.125f * static_cast<float>(p + 1)));
    byte_order::storeU32BE(std::span<uint8_t, 4>(record + 36, 4),
                           byte_order::bitsOfFloat(p == 2 ? NAN : 0.5f));
  }
  std::array<ChunkPlugin, kChunkEffectSlots> slots;
  slots[0] = {libraryFile("Probe"), 2, state};
  ASSERT_EQ(restore(*rig.drums, chunkWithSlots(*rig.drums, slots)), 1);
  const ChunkPlugin saved = slotOf(*rig.drums, 0);
  EXPECT_EQ(saved.program, 2);
  ASSERT_EQ(saved.state.size(), state.size());
  // Names end at 23 characters; a value that is no number is not given to the plug-in.
  std::vector<uint8_t> expected = state;
  std::memset(expected.data() + 40 + 23, 0, 9);
  byte_order::storeU32BE(std::span<uint8_t, 4>(expected.data() + 80 + 36, 4),
                         byte_order::bitsOfFloat(0.0f));
  EXPECT_EQ(saved.state, expected);

  // A state of the wrong size is not forced on it.
  slots[0].state.pop_back();
  ASSERT_EQ(restore(*rig.drums, chunkWithSlots(*rig.drums, slots)), 1);
  EXPECT_EQ(rig.slots().status(0).state, SlotState::Live);
  ASSERT_FALSE(rig.reasons.empty());
  EXPECT_NE(rig.reasons.back().find("does not fit"), std::string::npos);
}

TEST_F(ProbeRig, VemoHostsPrivateCallsFillSlotsAndSetParameters) {
  SlotRig rig(effects.path());
  vst::AEffect* effect = rig.drums->getAeffect();
  EXPECT_EQ(effect->dispatcher(effect, vst::effVendorSpecific, kSlotLoadCommand, 1,
                               const_cast<char*>(library.c_str()), 0.0f),
            1);
  EXPECT_TRUE(rig.drums->slotEnabled(1));
  int32_t index = 1;
  EXPECT_EQ(effect->dispatcher(effect, vst::effVendorSpecific, kSlotParamCommand, 1, &index, 0.75f),
            1);
  EXPECT_EQ(probe(rig, 1, 1), 0.75f);
  index = 7;
  EXPECT_EQ(effect->dispatcher(effect, vst::effVendorSpecific, kSlotParamCommand, 1, &index, 0.5f),
            0);
  EXPECT_EQ(effect->dispatcher(effect, vst::effVendorSpecific, kSlotLoadCommand, 4,
                               const_cast<char*>(library.c_str()), 0.0f),
            0);
}

}  // namespace
}  // namespace vemo::drum::testing
