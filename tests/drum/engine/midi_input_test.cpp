// MIDI input: the ring, the event queue, the channel filter, track keys,
// choke, all notes off, program changes and hostile input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "drum/engine/engine_event_queue.h"
#include "drum/engine/midi_input_ring.h"
#include "drum/engine/program_change_queue.h"
#include "drum_test_rig.h"
#include "platform/os/interval_timer.h"

namespace vemo::drum {
namespace {

using testing::DrumRig;

// The ring accepts 255 of the 300 pushes. Once it is full, push returns false and the held events
// stay as they are, so pop yields deltaFrames 0 to 254 in push order and then reports empty.
TEST(MidiInputRing, HoldsAtMost255EventsAndDropsTheNewest) {
  MidiInputRing ring;
  int accepted = 0;
  for (int i = 0; i < 300; ++i) {
    // The note is masked to 0..127 so every push is a note-on with an in-range key; the fourth
    // byte stays zero.
    const uint8_t data[4] = {0x90, static_cast<uint8_t>(i & 0x7F), 100, 0};
    accepted += ring.push(i, data) ? 1 : 0;
  }
  EXPECT_EQ(accepted, 255);
  EngineEvent event;
  for (int i = 0; i < 255; ++i) {
    ASSERT_TRUE(ring.pop(event));
    EXPECT_EQ(event.deltaFrames, i);  // oldest first; the dropped ones were the last
  }
  EXPECT_FALSE(ring.pop(event));
}

TEST(EngineEventQueue, DispatchesEachEventExactlyAtItsOffsetInQueueOrder) {
  EngineEventQueue queue;
  std::vector<std::pair<int, int>> fired;  // (sample, note)
  int sample = 0;
  // Each step first dispatches whatever is due at the current sample and records it, then moves
  // the counter on, so a recorded sample is the one the event fired on.
  const auto step = [&] {
    queue.advanceSample([&](const EngineEvent& e) { fired.emplace_back(sample, e.midiData[1]); });
    ++sample;
  };
  queue.append(makeEngineEvent(3, 0x90, 1, 1, 0));
  queue.append(makeEngineEvent(0, 0x90, 2, 1, 0));
  queue.append(makeEngineEvent(-5, 0x90, 3, 1, 0));  // past due: at once
  queue.append(makeEngineEvent(3, 0x90, 4, 1, 0));   // same sample as note 1, after it
  step();
  step();
  // After two steps the queue stands at sample 2, so offset 1 counts from there and lands on
  // sample 3, the same sample as notes 1 and 4 and after them in queue order.
  queue.append(makeEngineEvent(1, 0x90, 5, 1, 1));  // entered at sample 2: due at 3
  step();
  step();
  // Trace: sample 0 fires note 2 (offset 0) and then note 3 (past due) in append order, samples 1
  // and 2 fire nothing, and sample 3 fires notes 1, 4 and 5.
  const std::vector<std::pair<int, int>> expected = {{0, 2}, {0, 3}, {3, 1}, {3, 4}, {3, 5}};
  EXPECT_EQ(fired, expected);
  EXPECT_TRUE(queue.empty());
}

TEST(EngineEventQueue, AFullPoolDropsTheNewest) {
  EngineEventQueue queue;
  // Every event is 10 samples away and no sample is advanced, so all of them stay pending and fill
  // the pool.
  for (int i = 0; i < EngineEventQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.append(makeEngineEvent(10, 0x90, static_cast<uint8_t>(i & 0x7F), 1, 0)));
  }
  EXPECT_FALSE(queue.append(makeEngineEvent(0, 0x90, 99, 1, 0)));
  EXPECT_EQ(queue.size(), EngineEventQueue::kCapacity);
}

TEST(ProgramChangeQueue, KeepsOrderAndDropsTheNewestWhenFull) {
  ProgramChangeQueue queue;
  for (uint32_t i = 0; i < ProgramChangeQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.push(static_cast<int>(i)));
  // The failed push leaves the held entries alone, so the first pop still returns 0, the oldest.
  EXPECT_FALSE(queue.push(1000));
  int program = -1;
  ASSERT_TRUE(queue.pop(program));
  EXPECT_EQ(program, 0);
}

// Whether a note-on on track 0's key started its voice.
bool startsTrackZero(DrumRig& rig, uint8_t status) {
  // Note 36 is track 0's key here. A voice position of zero or more after one 64-sample render
  // means the note-on started track 0; a negative position means it stayed idle.
  rig.midi(0, status, 36, 100);
  rig.render(64);
  return rig.drums->voice(0).position >= 0.0f;
}

TEST(MidiInput, TheChannelFilterTakesOnlyTheChosenChannel) {
  struct Case {
    int receive;
    uint8_t status;
    bool taken;
  } cases[] = {
      {10, 0x99, true}, {10, 0x90, false}, {0, 0x95, true}, {-1, 0x90, false}, {1, 0x90, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "receive " << c.receive << " status " << int(c.status));
    DrumRig rig;
    // The setting is written before build so the instance reads it when it is made.
    rig.store->writeDword(kSettingsKey, "ReceiveMidiChannel", static_cast<uint32_t>(c.receive));
    rig.build();
    rig.giveSample(0, "/kit/kick.wav", std::vector<int16_t>(50000, 1000));
    EXPECT_EQ(startsTrackZero(rig, c.status), c.taken);
  }
}

TEST(MidiInput, TheLowerTrackWinsASharedKeyAndUnknownNotesAreDiscarded) {
  DrumRig rig;
  rig.build();
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(50000, 1000));
  rig.giveSample(3, "/kit/b.wav", std::vector<int16_t>(50000, 1000));
  // Track 3 is given key 36, the key track 0 already answers to.
  rig.drums->midiOptions().trackKeys[3] = 36.0f;
  rig.midi(0, 0x90, 36, 100);
  rig.midi(0, 0x90, 90, 100);  // no track plays note 90
  rig.render(64);
  EXPECT_GE(rig.drums->voice(0).position, 0.0f);
  EXPECT_LT(rig.drums->voice(3).position, 0.0f);
}

TEST(MidiInput, AChokeTrackCutsTheOtherChokeTracksButNotItself) {
  DrumRig rig;
  rig.build();
  for (int t : {0, 1, 2}) {
    rig.giveSample(t, "/kit/" + std::to_string(t) + ".wav", std::vector<int16_t>(80000, 8000));
  }
  TrackSettings& s = rig.drums->trackSettings();
  s.set(0, Setting::Choke, 1.0f);
  s.set(1, Setting::Choke, 1.0f);  // track 2 has no choke
  rig.midi(0, 0x90, 36, 127);
  // Note 38 starts track 2, which is outside the choke group; note 37 below starts track 1.
  rig.midi(0, 0x90, 38, 127);
  rig.render(4000);
  rig.midi(0, 0x90, 37, 127);
  rig.render(4000);
  // Track 1's note came 4000 samples in, while tracks 0 and 2 were sounding. Only track 0 is cut;
  // track 2 has run all 8000 samples.
  EXPECT_LT(rig.drums->voice(0).position, 0.0f);     // cut (faded out and stopped)
  EXPECT_GT(rig.drums->voice(1).position, 3000.0f);  // the choking track plays
  EXPECT_GT(rig.drums->voice(2).position, 7000.0f);  // outside the group: untouched
}

TEST(MidiInput, AllNotesOffReleasesEveryVoiceThatHonoursNoteOff) {
  for (int muteMidiKey : {0, 1}) {
    SCOPED_TRACE(muteMidiKey);
    DrumRig rig;
    rig.build();
    rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(80000, 8000));
    rig.giveSample(1, "/kit/b.wav", std::vector<int16_t>(80000, 8000));
    // With decay at 0, track 0 stops on note-off; track 1 keeps its default decay and ignores it.
    rig.drums->trackSettings().set(0, Setting::Decay, 0.0f);  // note-off stops it
    rig.drums->midiOptions().muteMidiKey = muteMidiKey;
    rig.midi(0, 0x90, 36, 127);
    rig.midi(0, 0x90, 37, 127);
    rig.render(2000);
    // Controller 123 on channel 1 is all notes off.
    rig.midi(0, 0xB0, 123, 0);
    rig.render(4000);
    EXPECT_LT(rig.drums->voice(0).position, 0.0f);
    EXPECT_GT(rig.drums->voice(1).position, 5000.0f);  // decay on: plays to its end
    // The play switch ends on only when muteMidiKey is 0.
    EXPECT_EQ(rig.drums->playSwitch(), muteMidiKey == 0);
  }
}

TEST(MidiInput, ProgramChangesWaitForTheTimerOneATickOldestFirst) {
  DrumRig rig;
  // A program folder the program list is built from.
  const std::string folder =
      ::testing::TempDir() + "drum-programs-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.fxp", "b.fxp", "c.fxp", "notes.txt"})
    std::ofstream(folder + name) << "x";
  rig.store->writeString(kSettingsKey, "ProgramFile", folder + "a.fxp");
  rig.store->writeString(kSettingsKey, "PluginName", "PulsorDrums");
  rig.build();
  const std::vector<std::string> list = rig.drums->programList();
  // Only the three .fxp files make the list; notes.txt is left out.
  ASSERT_EQ(list.size(), 3u);

  rig.midi(0, 0xC0, 2, 0);
  rig.midi(0, 0xC0, 1, 0);
  rig.render(64);
  // Both changes from one block are queued and nothing loads until a timer tick.
  EXPECT_EQ(rig.drums->pendingProgramChanges(), 2);
  rig.instances.tick();
  // The first tick loads the older request, program 2, and records its path as folder plus
  // list[2].
  EXPECT_EQ(rig.drums->getProgram(), 2);
  EXPECT_EQ(rig.drums->settingsSnapshot().programFile, folder + list[2]);
  rig.instances.tick();
  EXPECT_EQ(rig.drums->getProgram(), 1);
  rig.instances.tick();  // nothing left
  EXPECT_EQ(rig.drums->getProgram(), 1);

  rig.midi(0, 0xC0, 7, 0);  // beyond the list: ignored when loaded
  rig.drums->midiOptions().enableProgramChange = 0;
  rig.midi(0, 0xC0, 0, 0);
  rig.render(64);
  // Program 7 is sent before the option is turned off and program 0 after it, and the render
  // leaves no change pending.
  EXPECT_EQ(rig.drums->pendingProgramChanges(), 0);
  std::filesystem::remove_all(folder);
}

TEST(MidiInput, ThePeriodicTimerLoadsQueuedProgramsOnItsOwnThread) {
  const std::string folder =
      ::testing::TempDir() + "drum-timer-" + std::to_string(::getpid()) + "/";
  std::filesystem::create_directories(folder);
  for (const char* name : {"a.fxp", "b.fxp"}) std::ofstream(folder + name) << "x";
  os::IntervalTimer timer(2);
  {
    // The list drives the timer: build adds the instance, and with it the timer's thread starts.
    LiveInstances list(&timer);
    DrumRig rig;
    rig.store->writeString(kSettingsKey, "ProgramFile", folder + "a.fxp");
    rig.store->writeString(kSettingsKey, "PluginName", "PulsorDrums");
    rig.build(OutputMode::Stereo, &list);
    EXPECT_TRUE(timer.hasThread());
    // The wanted program is whichever of the two is not loaded, so a change is visible.
    const int wanted = rig.drums->getProgram() == 0 ? 1 : 0;
    rig.midi(0, 0xC0, static_cast<uint8_t>(wanted), 0);
    rig.render(64);
    // Waits up to about 5 seconds in 1 ms sleeps for the timer thread to load it.
    for (int i = 0; i < 5000 && rig.drums->getProgram() != wanted; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(rig.drums->getProgram(), wanted);
    EXPECT_EQ(rig.drums->pendingProgramChanges(), 0);
    rig.drums.reset();  // leaves the list: the timer stops with its last instance
    EXPECT_FALSE(timer.hasThread());
  }
  std::filesystem::remove_all(folder);
}

#if !defined(_WIN32)  // Windows keeps the thread (and its library) instead: see LiveInstances
TEST(MidiInput, AListDestroyedWithInstancesStillListedStopsItsTimer) {
  os::IntervalTimer timer(2);
  DrumRig rig;
  rig.build(OutputMode::Stereo);
  {
    LiveInstances list(&timer);
    // The instance stays listed when the list is destroyed, and the list's destruction must still
    // stop the timer.
    list.add(rig.drums.get());  // never removed, as when a host unloads without closing
    EXPECT_TRUE(timer.hasThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(timer.hasThread());  // no thread is left to walk the destroyed list
}
#endif

TEST(MidiInput, HostileEventsAndParametersNeverBreakTheEngine) {
  DrumRig rig;
  rig.build(OutputMode::MultiOutput);
  rig.giveSample(0, "/kit/a.wav", std::vector<int16_t>(5000, 30000));
  uint32_t seed = 12345;
  const auto next = [&] {
    // A linear congruential step; dropping the low 8 bits leaves values below 2^24, so the delta
    // below spans -2^23 to 2^23-1.
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const float oddValues[] = {std::nanf(""), INFINITY, -INFINITY, -3.0f, 1e30f, 2.0f};
  for (int block = 0; block < 200; ++block) {
    for (int e = 0; e < 20; ++e) {
      const int32_t delta = static_cast<int32_t>(next()) - (1 << 23);  // negative and huge
      rig.midi(delta, static_cast<uint8_t>(next()), static_cast<uint8_t>(next()),
               static_cast<uint8_t>(next()));
    }
    // Each block also gets a note-on far in the future, with velocity 200, above the MIDI range.
    rig.midi(1 << 30, 0x90, 36, 200);
    // Parameter indices run from -30 to 269, and each odd value, NaN and infinities included, can
    // be set as a parameter or as the sample rate.
    rig.drums->setParameter(static_cast<int32_t>(next() % 300) - 30, oddValues[next() % 6]);
    rig.drums->setSampleRate(oddValues[next() % 6]);
    const auto out = rig.render(256);
    for (const auto& channel : out) {
      for (float s : channel) ASSERT_TRUE(std::isfinite(s));
    }
  }
  // The flood of events never grows the queue past its pool.
  EXPECT_LE(rig.drums->queuedEngineEvents(), EngineEventQueue::kCapacity);
  // Values that reached the settings are in range.
  for (int t = 0; t < 12; ++t) {
    for (int k = 0; k < 8; ++k) {
      const float v = rig.drums->getParameter(20 * t + k);
      EXPECT_TRUE(v >= 0.0f && v <= 1.0f) << 20 * t + k;
    }
  }
}

}  // namespace
}  // namespace vemo::drum
