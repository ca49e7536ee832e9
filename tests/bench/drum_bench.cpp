// The drum machine engine under a full kit: 12 tracks retriggered by MIDI on
// every 16th note at 120 BPM, every track's equaliser on, the master
// equaliser on, 44.1 kHz, blocks of 256; and the same kit played by its
// sequencer with a fill of 3 on every step at 180 BPM. The counter "rt" is
// seconds of audio per CPU second. "silence" runs the same set-up without
// notes: it must not cost more. BM_DrumHostedEffects adds a hosted effect in
// every slot (see there). Memory: sizeof of the plug-in object and the
// heap its construction takes (the samples come on top).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drum/engine/live_instances.h"
#include "drum/engine/vemo_drums.h"
#include "platform/os/clock.h"
#include "platform/os/memory_settings_store.h"
#include "platform/vst/hosted_plugin.h"
#include "tests/support/memory_files.h"
#include "tests/support/wav_image.h"

namespace {

using namespace vemo::drum;

constexpr double kSampleRate = 44100.0;
constexpr int kBlock = 256;
constexpr int kTracks = 12;
constexpr double kSixteenth = kSampleRate * 60.0 / 120.0 / 4.0;  // 5512.5 samples

vst::VstTimeInfo hostTime{};

intptr_t benchHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return vst::kVstVersion;
  if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&hostTime);
  return 0;
}

using vemo::support::MemoryFiles;

// A mono 16-bit WAV image of a decaying noise burst over a falling tone.
std::vector<uint8_t> drumSound(int track) {
  const int frames = 17640;  // 0.4 s
  std::vector<int16_t> samples;
  samples.reserve(frames);
  uint32_t seed = 77u + static_cast<uint32_t>(track);
  for (int i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = static_cast<int32_t>(seed) / 2147483648.0;
    const double envelope = std::exp(-i / (1500.0 + 300.0 * track));
    const double tone = std::sin(2.0 * 3.14159265 * (60.0 + 40.0 * track) * i / 44100.0);
    samples.push_back(static_cast<int16_t>(20000.0 * envelope * (0.5 * noise + 0.5 * tone)));
  }
  return vemo::support::pcm16Wave(samples);
}

struct Kit {
  MemoryFiles files;
  LiveInstances instances{nullptr};
  std::unique_ptr<VemoDrums> drums;
  size_t constructionHeap = 0;

  // trackCount: the machine's tracks (12 or 8); all of them are set up.
  explicit Kit(int trackCount = kTracks) {
    for (int t = 0; t < kTracks; ++t)
      files.files["/kit/" + std::to_string(t) + ".wav"] = drumSound(t);
    hostTime = vst::VstTimeInfo{};
    hostTime.sampleRate = kSampleRate;
    hostTime.tempo = 120.0;
    hostTime.flags = vst::kVstTransportPlaying | vst::kVstTempoValid;

    DrumServices services;
    services.settings = std::make_shared<vemo::os::MemorySettingsStore>();
    services.settings->writeDword(kSettingsKey, "ChannelNumber", static_cast<uint32_t>(trackCount));
    services.files = &files;
    services.clock = &vemo::os::systemClock();
    services.instances = &instances;
    const size_t before = mallinfo2().uordblks;
    drums = std::make_unique<VemoDrums>(&benchHost, std::move(services), OutputMode::Stereo);
    constructionHeap = mallinfo2().uordblks - before;

    drums->setSampleRate(static_cast<float>(kSampleRate));
    drums->setBlockSize(kBlock);
    TrackSettings& settings = drums->trackSettings();
    for (int t = 0; t < kTracks; ++t) {
      drums->setTrackSample(t, "/kit/" + std::to_string(t) + ".wav");
      settings.eqOnSample[t] = 1.0f;
      settings.eq[t].gain[0] = 0.2f;
      settings.eq[t].gain[1] = -0.3f;
      settings.eq[t].gain[2] = 0.25f;
      for (int band = 0; band < kEqBands; ++band) drums->equaliserBandChanged(t, band);
      drums->setParameter(20 * t + 1, static_cast<float>(t) / (kTracks - 1));  // spread the pan
      drums->setParameter(20 * t + 2, 0.3f);                                   // some send 1
    }
    EqSettings& master = drums->masterEqSettings();
    master.gain[0] = 0.15f;
    master.gain[2] = -0.1f;
    for (int band = 0; band < kEqBands; ++band) drums->equaliserBandChanged(-1, band);
    drums->setMasterEqOn(true);
  }
};

// Sends the note-ons of every 16th that falls into the block at position,
// to the first `sounding` tracks.
void sendSixteenths(VemoDrums& drums, int64_t position, int sounding = kTracks) {
  vst::VstMidiEvent notes[kTracks]{};
  vst::VstEvent* list[kTracks];
  int count = 0;
  const int64_t step = static_cast<int64_t>(std::ceil(position / kSixteenth));
  const double at = step * kSixteenth;
  if (at >= static_cast<double>(position + kBlock)) return;
  for (int t = 0; t < sounding; ++t) {
    vst::VstMidiEvent& e = notes[t];
    e.type = vst::kVstMidiType;
    e.byteSize = sizeof(e);
    e.deltaFrames = static_cast<int32_t>(at - static_cast<double>(position));
    e.midiData[0] = static_cast<char>(0x90);
    e.midiData[1] = static_cast<char>(36 + t);
    e.midiData[2] = static_cast<char>(70 + (step * 7 + t * 13) % 57);
    list[count++] = reinterpret_cast<vst::VstEvent*>(&e);
  }
  std::vector<uint8_t> block(sizeof(vst::VstEvents) + sizeof(list));
  auto* events = reinterpret_cast<vst::VstEvents*>(block.data());
  events->numEvents = count;
  std::memcpy(reinterpret_cast<uint8_t*>(events->events), list, sizeof(list));
  drums.processEvents(events);
}

// One timed block: a function of its own so that an instruction counter can
// count these blocks alone (callgrind --toggle-collect='*timedBlock*'; see
// drum_instructions.sh), leaving out the set-up and the settling blocks.
[[gnu::noinline]] void timedBlock(VemoDrums& drums, float** outputs, int64_t position,
                                  int sounding) {
  if (sounding > 0) sendSixteenths(drums, position, sounding);
  drums.processReplacing(nullptr, outputs, kBlock);
}

// The kit with `sounding` of its tracks played, on a machine of trackCount
// tracks.
void runKit(benchmark::State& state, int sounding, int trackCount) {
  Kit kit(trackCount);
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[] = {left.data(), right.data()};
  int64_t position = 0;
  // Settle the fades and smoothers first.
  for (int i = 0; i < 200; ++i) {
    kit.drums->processReplacing(nullptr, outputs, kBlock);
    hostTime.samplePos += kBlock;
  }
  for (auto _ : state) {
    timedBlock(*kit.drums, outputs, position, sounding);
    position += kBlock;
    hostTime.samplePos += kBlock;
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["rt"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kSampleRate, benchmark::Counter::kIsRate);
  state.counters["sizeof_KiB"] = static_cast<double>(sizeof(VemoDrums)) / 1024.0;
  state.counters["heap_KiB"] = static_cast<double>(kit.constructionHeap) / 1024.0;
}

void BM_DrumKit(benchmark::State& state) {
  runKit(state, state.range(0) != 0 ? kTracks : 0, kTracks);
}
BENCHMARK(BM_DrumKit)->ArgName("notes")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Idle tracks (no voice sounding, equaliser on and settled): one track of
// twelve played; and the silent machine with 8 tracks instead of 12. With
// BM_DrumKit (12 played, none played) they give a track's cost by what it
// does (drum_instructions.sh prints them): idle = (none of 12 - none of 8)
// / 4; sounding = idle + (12 played - 1 played) / 11. The equalisers run
// four tracks to a vector and a group rests only when all four do, so the
// played track's three neighbours cost more than idle tracks elsewhere.
void BM_DrumIdleTracks(benchmark::State& state) {
  runKit(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_DrumIdleTracks)
    ->ArgNames({"sounding", "tracks"})
    ->Args({1, 12})
    ->Args({0, 8})
    ->Unit(benchmark::kMicrosecond);

// The same kit played by its own sequencer: all 12 tracks with a note on
// every step and a fill of 3 (four hits per step), 180 BPM.
void BM_DrumSequencer(benchmark::State& state) {
  Kit kit;
  PatternStore& patterns = kit.drums->patterns();
  for (int t = 0; t < kTracks; ++t) {
    for (int s = 0; s < kStepsPerPattern; ++s) {
      patterns.velocity[t][0][s] = static_cast<float>(70 + (s * 7 + t * 13) % 57);
      patterns.fill[t][0][s] = 3.0f;
    }
  }
  hostTime.tempo = 180.0;
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[] = {left.data(), right.data()};
  for (int i = 0; i < 200; ++i) {
    kit.drums->processReplacing(nullptr, outputs, kBlock);
    hostTime.samplePos += kBlock;
  }
  for (auto _ : state) {
    timedBlock(*kit.drums, outputs, 0, 0);
    hostTime.samplePos += kBlock;
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["rt"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrumSequencer)->Unit(benchmark::kMicrosecond);

// Hosting: the kit of BM_DrumKit with a hosted effect in each of the four
// slots (sends fed by every track's send 1 and 2, inserts on the master).
// effect 0: none; 1: a gain that costs next to nothing, so the difference to
// 0 is what hosting itself costs; 2: our reverb (else our filter), whose own
// cost BM_HostedEffectAlone shows, four of them to subtract.
std::string benchEffect(int which) {
  if (which == 1) return VEMO_TEST_GAIN;
  const std::string reverb = std::string(VEMO_PLUGIN_DIR) + "/VemoReverb.so";
  return access(reverb.c_str(), R_OK) == 0 ? reverb
                                           : std::string(VEMO_PLUGIN_DIR) + "/VemoFilter.so";
}

void BM_DrumHostedEffects(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Kit kit;
  for (int t = 0; t < kTracks; ++t) kit.drums->setParameter(20 * t + 3, 0.3f);  // send 2 too
  std::string reason;
  for (int slot = 0; which != 0 && slot < kEffectSlotCount; ++slot) {
    if (!kit.drums->loadSlotByHand(slot, benchEffect(which), reason)) {
      state.SkipWithError(reason.c_str());
      return;
    }
  }
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[] = {left.data(), right.data()};
  int64_t position = 0;
  for (int i = 0; i < 200; ++i) {
    kit.drums->processReplacing(nullptr, outputs, kBlock);
    hostTime.samplePos += kBlock;
  }
  for (auto _ : state) {
    sendSixteenths(*kit.drums, position);
    kit.drums->processReplacing(nullptr, outputs, kBlock);
    position += kBlock;
    hostTime.samplePos += kBlock;
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["rt"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrumHostedEffects)
    ->ArgName("effect")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The effect of case 2 alone, loaded through the host side, on noise.
class QuietHost : public vst::HostContext {
 public:
  intptr_t onHostCall(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    if (opcode == vst::audioMasterVersion) return vst::kVstVersion;
    if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&hostTime);
    return 0;
  }
};

void BM_HostedEffectAlone(benchmark::State& state) {
  QuietHost host;
  vst::LoadResult loaded = vst::HostedPlugin::load(benchEffect(2), host);
  if (!loaded.plugin) {
    state.SkipWithError(loaded.message.c_str());
    return;
  }
  vst::HostedPlugin& effect = *loaded.plugin;
  effect.open();
  effect.setSampleRate(static_cast<float>(kSampleRate));
  effect.setBlockSize(kBlock);
  effect.resume();
  std::vector<float> inL(kBlock), inR(kBlock), outL(kBlock), outR(kBlock);
  uint32_t seed = 1;
  for (int i = 0; i < kBlock; ++i) {
    seed = seed * 1664525u + 1013904223u;
    inL[static_cast<size_t>(i)] = static_cast<int32_t>(seed) / 4294967296.0f;
    inR[static_cast<size_t>(i)] = -inL[static_cast<size_t>(i)];
  }
  float* inputs[] = {inL.data(), inR.data()};
  float* outputs[] = {outL.data(), outR.data()};
  for (auto _ : state) {
    effect.processReplacing(inputs, outputs, kBlock);
    benchmark::DoNotOptimize(outL.data());
  }
  state.counters["rt"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kBlock / kSampleRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HostedEffectAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
