// The plug-in base classes seen from a host: the dispatcher's answers, the
// bounds of every text copy, and the calls a plug-in makes to its host.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vst/audio_effect_x.h"

namespace {

using namespace vst;

// One host callback as the recording host saw it; the pointer argument is not kept.
struct HostCall {
  int32_t opcode;
  int32_t index;
  intptr_t value;
  float opt;
};
// Shared by all tests; the fixture's SetUp clears it, so each fixture test sees only the calls it
// caused.
std::vector<HostCall> hostCalls;
VstTimeInfo hostTime{};

// Stands in for a host: records every call, answers version 2400, the address of hostTime, 1 for
// "sendVstTimeInfo" and -1 for any other capability, and 1 for display and edit notices; anything
// else answers 0.
intptr_t recordingHost(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                       float opt) {
  hostCalls.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetTime:
      return reinterpret_cast<intptr_t>(&hostTime);
    case audioMasterCanDo:
      return std::strcmp(static_cast<const char*>(ptr), "sendVstTimeInfo") == 0 ? 1 : -1;
    case audioMasterGetProductString:
      // A careless host writing far more than the nominal 64 bytes.
      std::memset(ptr, 'h', 200);
      // The terminator lands at offset 200, 201 bytes in all, so the 16-byte request below only
      // gets 15 characters if the text is cut on the plug-in's side.
      static_cast<char*>(ptr)[200] = '\0';
      return 1;
    case audioMasterUpdateDisplay:
    case audioMasterBeginEdit:
    case audioMasterEndEdit:
      return 1;
    default:
      return 0;
  }
}

// 200 characters, longer than every text bound tested, so every copy has to be cut.
const std::string kLongText(200, 'a');

// A plug-in with 3 programs and 2 parameters whose text answers all try to copy kLongText, whose
// parameter 9 throws, and whose pin queries are logged; destroyed, when given, is set by its
// destructor.
class Probe : public AudioEffectX {
 public:
  Probe(bool* destroyed = nullptr) : AudioEffectX(recordingHost, 3, 2), destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_ != nullptr) *destroyed_ = true;
  }
  void processReplacing(float**, float**, int32_t) override {}
  void setParameter(int32_t index, float value) override {
    if (index >= 0 && index < 2) values[index] = value;
  }
  float getParameter(int32_t index) override {
    if (index == 9) throw std::runtime_error("not for the host");
    return index >= 0 && index < 2 ? values[index] : 0.0f;
  }
  void getParameterName(int32_t, char* text) override {
    // This copy is bounded by kTextBufferSize; the text test checks that what reaches the host is
    // cut further to each operation's own bound.
    copyText(text, kTextBufferSize, kLongText.c_str());
  }
  void getProgramName(char* name) override { copyText(name, kTextBufferSize, kLongText.c_str()); }
  bool getEffectName(char* name) override {
    copyText(name, kTextBufferSize, kLongText.c_str());
    return true;
  }
  bool getVendorString(char* text) override {
    copyText(text, kTextBufferSize, kLongText.c_str());
    return true;
  }
  bool getOutputProperties(int32_t index, VstPinProperties*) override {
    pinQueries.push_back(index);
    return true;
  }
  bool getInputProperties(int32_t index, VstPinProperties*) override {
    pinQueries.push_back(index);
    return true;
  }
  float values[2] = {};
  std::vector<int32_t> pinQueries;

 private:
  bool* destroyed_;
};

class AudioEffectTest : public ::testing::Test {
 protected:
  void SetUp() override { hostCalls.clear(); }
  intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) {
    // The dispatcher is reached through the AEffect record, the way a host calls it, not through
    // the C++ object.
    AEffect* effect = probe.getAeffect();
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }
  Probe probe;
};

TEST_F(AudioEffectTest, RecordCarriesTheMagicAndTheCounts) {
  const AEffect* effect = probe.getAeffect();
  EXPECT_EQ(effect->magic, 0x56737450);
  EXPECT_EQ(effect->numPrograms, 3);
  EXPECT_EQ(effect->numParams, 2);
  EXPECT_EQ(effect->object, &probe);
  EXPECT_FLOAT_EQ(effect->ioRatio, 1.0f);
  EXPECT_NE(effect->processReplacing, nullptr);
  EXPECT_NE(effect->process, nullptr);
}

TEST_F(AudioEffectTest, TextAnswersAreCutToTheBoundOfTheirOperation) {
  const struct {
    int32_t opcode;
    size_t bound;
  } cases[] = {{effGetParamName, 64},
               {effGetProgramName, 24},
               {effGetEffectName, 32},
               {effGetVendorString, 64},
               {effGetProgramNameIndexed, 24}};
  for (const auto& c : cases) {
    char buffer[300];
    // Filling with 'z' shows both where the terminator lands and that the byte at the bound is
    // left alone.
    std::memset(buffer, 'z', sizeof(buffer));
    dispatch(c.opcode, 0, 0, buffer);
    // With a 64-byte bound, 63 characters plus the terminator; Probe does not override
    // getProgramNameIndexed, so that opcode writes only an empty string.
    EXPECT_EQ(std::strlen(buffer) + 1, c.opcode == effGetProgramNameIndexed ? 1 : c.bound)
        << "opcode " << c.opcode;
    EXPECT_EQ(buffer[c.bound], 'z') << "wrote past the bound, opcode " << c.opcode;
  }
}

TEST_F(AudioEffectTest, UnimplementedOperationsGiveTheCustomaryAnswers) {
  const struct {
    int32_t opcode;
    intptr_t value;
    intptr_t answer;
  } cases[] = {{effCanDo, 0, 0},  // no text given
               {effGetTailSize, 0, 0},
               {effGetVstVersion, 0, 2400},
               {effGetPlugCategory, 0, 0},
               {effSetTotalSampleToProcess, 512, 512},
               {effGetCurrentMidiProgram, 0, -1},
               {effCanBeAutomated, 0, 0},
               {effGetVendorVersion, 0, 0},
               {effGetChunk, 0, 0},
               {effSetBypass, 1, 0},
               {effEditGetRect, 0, 0},
               {effGetNumMidiInputChannels, 0, 0},
               {9999, 0, 0}};
  // Each case passes only its value: effSetTotalSampleToProcess echoes 512,
  // effGetCurrentMidiProgram answers -1, effGetVstVersion 2400 and the unknown 9999 answers 0.
  for (const auto& c : cases) {
    EXPECT_EQ(dispatch(c.opcode, 0, c.value), c.answer) << "opcode " << c.opcode;
  }
  char text[] = "anything";
  EXPECT_EQ(dispatch(effCanDo, 0, 0, text), 0);
  // No buffer: nothing is written and nothing breaks.
  EXPECT_EQ(dispatch(effGetParamName, 0, 0, nullptr), 0);
  EXPECT_EQ(dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
}

TEST_F(AudioEffectTest, EntriesRouteToTheObjectAndSwallowItsExceptions) {
  AEffect* effect = probe.getAeffect();
  effect->setParameter(effect, 1, 0.7f);
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 1), 0.7f);
  // The entry catches the exception from index 9 and answers 0.0 instead of letting it reach the
  // host.
  EXPECT_FLOAT_EQ(effect->getParameter(effect, 9), 0.0f);  // threw inside

  dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
  dispatch(effSetBlockSize, 0, 333);
  EXPECT_FLOAT_EQ(probe.getSampleRate(), 96000.0f);
  EXPECT_EQ(probe.getBlockSize(), 333);

  dispatch(effSetProgram, 0, 2);
  EXPECT_EQ(dispatch(effGetProgram), 2);
  // The programs are 0 to 2, so 3 is ignored and 2 stays current.
  dispatch(effSetProgram, 0, 3);  // past the last program
  EXPECT_EQ(dispatch(effGetProgram), 2);
}

// A negative pin index is refused before the object sees it, so no
// plug-in computes with it (index - 1 of INT32_MIN overflows).
TEST_F(AudioEffectTest, NegativePinIndexesAreRefusedBeforeTheObject) {
  for (int32_t opcode : {effGetOutputProperties, effGetInputProperties}) {
    for (int32_t index : {-1, INT32_MIN}) {
      VstPinProperties pin{};
      EXPECT_EQ(dispatch(opcode, index, 0, &pin), 0) << opcode << " " << index;
    }
    VstPinProperties pin{};
    EXPECT_EQ(dispatch(opcode, 3, 0, &pin), 1);
  }
  // Only the two calls with index 3 reached the object, one per opcode; every negative index
  // stopped in the dispatcher.
  EXPECT_EQ(probe.pinQueries, (std::vector<int32_t>{3, 3}));
}

TEST_F(AudioEffectTest, CallsToTheHost) {
  // setParameterAutomated sets the value on the object and tells the host with
  // audioMasterAutomate, carrying the index and the value in opt.
  probe.setParameterAutomated(1, 0.25f);
  EXPECT_FLOAT_EQ(probe.values[1], 0.25f);
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].opcode, audioMasterAutomate);
  EXPECT_EQ(hostCalls[0].index, 1);
  EXPECT_FLOAT_EQ(hostCalls[0].opt, 0.25f);

  EXPECT_EQ(probe.getTimeInfo(kVstTempoValid), &hostTime);
  EXPECT_EQ(hostCalls.back().value, kVstTempoValid);
  EXPECT_EQ(probe.canHostDo("sendVstTimeInfo"), 1);
  EXPECT_EQ(probe.canHostDo("openFileSelector"), -1);
  EXPECT_TRUE(probe.updateDisplay());
  EXPECT_TRUE(probe.beginEdit(4));
  EXPECT_EQ(hostCalls.back().index, 4);
  EXPECT_TRUE(probe.endEdit(4));
  EXPECT_EQ(probe.getMasterVersion(), 2400);

  char product[16];
  EXPECT_TRUE(probe.getHostProductString(product, sizeof(product)));
  // 16 bytes hold 15 characters and the terminator, though the host wrote 200.
  EXPECT_EQ(std::string(product), std::string(15, 'h'));
}

TEST_F(AudioEffectTest, ResumingASynthAsksForMidi) {
  dispatch(effMainsChanged, 0, 1);
  // As a plain effect nothing is asked of the host; once it is a synth, resuming sends
  // audioMasterWantMidi with value 1.
  EXPECT_TRUE(hostCalls.empty());
  probe.isSynth(true);
  dispatch(effMainsChanged, 0, 1);
  ASSERT_EQ(hostCalls.size(), 1u);
  EXPECT_EQ(hostCalls[0].opcode, audioMasterWantMidi);
  EXPECT_EQ(hostCalls[0].value, 1);
}

TEST(AudioEffectClose, CloseDestroysTheObject) {
  bool destroyed = false;
  // Made with new because effClose destroys the object itself, which the destroyed flag records.
  auto* probe = new Probe(&destroyed);
  AEffect* effect = probe->getAeffect();
  EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
  EXPECT_TRUE(destroyed);
}

}  // namespace
