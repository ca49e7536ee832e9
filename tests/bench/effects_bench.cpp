// Real-time factor of each effect as a host runs it: stereo, 44.1 kHz
// (and 192 kHz where a case says so), blocks of 512 (and one case at 64),
// one program light and one heavy, signal and silence. The counter "rt" is
// seconds of audio per second of CPU, "frame" the CPU time per frame.
// VEMO_BENCH_PLUGIN_DIR=<folder> loads the effects from another build, so
// two builds can be compared with one binary. An effect named by an
// absolute path is another maker's plug-in, run beside ours for comparison
// (skipped when it is not installed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst/hosted_plugin.h"
#include "registered_effects.h"

namespace {

constexpr size_t kSignalLength = 512 * 64;  // a whole number of blocks of every size here

class BenchHost : public vst::HostContext {
 public:
  explicit BenchHost(double sampleRate) : sampleRate_(sampleRate) {
    time_.sampleRate = sampleRate;
    time_.tempo = 120.0;
    time_.timeSigNumerator = 4;
    time_.timeSigDenominator = 4;
    time_.flags = vst::kVstTransportPlaying | vst::kVstTempoValid | vst::kVstPpqPosValid |
                  vst::kVstBarsValid | vst::kVstTimeSigValid;
  }
  intptr_t onHostCall(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) override {
    if (opcode == vst::audioMasterVersion) return vst::kVstVersion;
    if (opcode == vst::audioMasterGetTime) return reinterpret_cast<intptr_t>(&time_);
    return 0;
  }
  void advance(int frames) {
    time_.samplePos += frames;
    time_.ppqPos = time_.samplePos / sampleRate_ * time_.tempo / 60.0;
  }

 private:
  double sampleRate_;
  vst::VstTimeInfo time_{};
};

enum Input { kSignal, kSilence };

struct Setting {
  int index;
  float value;
};

struct Case {
  const char* effect;
  int program;
  const char* label;
  std::vector<Setting> settings;  // host values set after the program
  int block = 512;
  double sampleRate = 44100.0;
};

void runEffect(benchmark::State& state, const Case& c, Input input) {
  const char* folder = std::getenv("VEMO_BENCH_PLUGIN_DIR");
  const std::string path =
      c.effect[0] == '/'
          ? std::string(c.effect)
          : std::string(folder != nullptr ? folder : VEMO_PLUGIN_DIR) + "/" + c.effect + ".so";
  const int block = c.block;
  const double sampleRate = c.sampleRate;
  BenchHost host(sampleRate);
  vst::LoadResult loaded = vst::HostedPlugin::load(path, host);
  if (!loaded.plugin) {
    state.SkipWithError(loaded.message.c_str());
    return;
  }
  vst::HostedPlugin& plugin = *loaded.plugin;
  plugin.open();
  plugin.setSampleRate(static_cast<float>(sampleRate));
  plugin.setBlockSize(block);
  plugin.setProgram(c.program);
  for (const Setting& setting : c.settings) plugin.setParameter(setting.index, setting.value);
  plugin.setProgram(c.program);  // in force at once
  plugin.resume();

  // A drum-like test signal: decaying noise bursts over a low sine.
  std::vector<float> left(kSignalLength), right(kSignalLength);
  uint32_t seed = 1;
  for (size_t i = 0; i < left.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    const float envelope = std::exp(-static_cast<float>(i % 11025) / 2000.0f);
    const float sine =
        0.3f * std::sin(2.0f * 3.14159265f * 55.0f * static_cast<float>(i / sampleRate));
    left[i] = input == kSignal ? 0.5f * noise * envelope + sine : 0.0f;
    right[i] = input == kSignal ? 0.5f * noise * envelope - sine : 0.0f;
  }
  std::vector<float> outL(block), outR(block);
  float* outputs[] = {outL.data(), outR.data()};
  size_t offset = 0;
  for (auto _ : state) {
    float* inputs[] = {left.data() + offset, right.data() + offset};
    plugin.processReplacing(inputs, outputs, block);
    host.advance(block);
    benchmark::DoNotOptimize(outL.data());
    offset = (offset + block) % left.size();
  }
  const double frames = static_cast<double>(state.iterations()) * block;
  state.counters["rt"] = benchmark::Counter(frames / sampleRate, benchmark::Counter::kIsRate);
  state.counters["frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The default program and a heavy one (most modulation) of each effect.
const Case kCases[] = {
    {"VemoFilter", 0, "Random (envelope, LFO S/H)", {}},
    {"VemoFilter", 1, "Wah Wah (envelope, LFO)", {}},
    {"VemoFilter", 1, "Wah Wah (envelope, LFO), blocks of 64", {}, 64},
    {"VemoOverdrive", 0, "default", {}},
    // Full drive into a resonant band-pass, half wet.
    {"VemoOverdrive",
     0,
     "hard band-pass",
     {{0, 1.0f}, {1, 0.5f}, {2, 0.6f}, {3, 0.9f}, {4, 0.3f}, {5, 0.7f}}},
    {"VemoReverb", 3, "GrandHall", {}},
    {"VemoReverb", 3, "GrandHall, blocks of 64", {}, 64},
    {"VemoDelay", 6, "Long Ping-Pong", {}},
    {"VemoDelay", 6, "Long Ping-Pong, blocks of 64", {}, 64},
    // Synced, ping-pong, filtered echoes.
    {"VemoDelay", 7, "Step HI Cut, ping-pong", {{4, 1.0f}}},
    // The flanger and the chorus beside the swept-delay peers, at 44.1 and
    // 192 kHz: the flanger's "Large" (feedback), the chorus's "Rain" (the
    // longest factory delay), the peers' defaults (a chorus; a phaser).
    {"VemoFlanger", 1, "Large", {}},
    {"VemoFlanger", 1, "Large, 192 kHz", {}, 512, 192000.0},
    {"VemoChorus", 4, "Rain", {}},
    {"VemoChorus", 4, "Rain, 192 kHz", {}, 512, 192000.0},
    {"/usr/lib/vst/ZynChorus.so", 0, "default", {}},
    {"/usr/lib/vst/ZynChorus.so", 0, "default, 192 kHz", {}, 512, 192000.0},
    {"/usr/lib/vst/ZynChorus.so", 0, "flange mode", {{8, 1.0f}}},
    {"/usr/lib/vst/ZynChorus.so", 0, "flange mode, 192 kHz", {{8, 1.0f}}, 512, 192000.0},
    {"/usr/lib/vst/ZynPhaser.so", 0, "default", {}},
    {"/usr/lib/vst/ZynPhaser.so", 0, "default, 192 kHz", {}, 512, 192000.0},
    // The dynamics beside their peers (each with its own defaults), at 44.1
    // and 192 kHz: the compressor's "Compressor" (soft knee, 0.8 ms
    // lookahead) and "Mix Limiter" (oo:1, 5 ms lookahead); the limiter's
    // "Master" as it is and driven 20 dB into the ceiling.
    {"VemoCompressor", 2, "Compressor", {}},
    {"VemoCompressor", 2, "Compressor, 192 kHz", {}, 512, 192000.0},
    {"VemoCompressor", 0, "Mix Limiter", {}},
    {"VemoCompressor", 0, "Mix Limiter, 192 kHz", {}, 512, 192000.0},
    {"/usr/lib/vst/ZamCompX2-vst.so", 0, "default", {}},
    {"/usr/lib/vst/ZamCompX2-vst.so", 0, "default, 192 kHz", {}, 512, 192000.0},
    {"/usr/lib/vst/lsp-plugins/compressor-stereo.so", 0, "default", {}},
    {"/usr/lib/vst/lsp-plugins/compressor-stereo.so", 0, "default, 192 kHz", {}, 512, 192000.0},
    {"VemoLimiter", 0, "Master", {}},
    {"VemoLimiter", 0, "Master, 192 kHz", {}, 512, 192000.0},
    {"VemoLimiter", 0, "Master, threshold -20 dB", {{0, 0.0f}}},
    {"VemoLimiter", 0, "Master, threshold -20 dB, 192 kHz", {{0, 0.0f}}, 512, 192000.0},
    {"/usr/lib/vst/lsp-plugins/limiter-stereo.so", 0, "default", {}},
    {"/usr/lib/vst/lsp-plugins/limiter-stereo.so", 0, "default, 192 kHz", {}, 512, 192000.0},
    {"/usr/lib/vst/ZaMaximX2-vst.so", 0, "default", {}},
    {"/usr/lib/vst/ZaMaximX2-vst.so", 0, "default, 192 kHz", {}, 512, 192000.0},
};

// The reverb and the delay beside the Debian plug-ins of their kind, each at
// 44.1 and 192 kHz in blocks of 64 and 512. Peers with one input and one
// output (marked mono) process one channel.
std::vector<Case> reverbAndDelayCases() {
  struct Contender {
    const char* effect;
    int program;
    const char* label;
    std::vector<Setting> settings;
  };
  const Contender contenders[] = {
      {"VemoReverb", 3, "GrandHall", {}},
      {"/usr/lib/vst/MaFreeverb-vst.so", 0, "freeverb (mono)", {}},
      {"/usr/lib/vst/ZynReverb.so", 0, "default", {}},
      {"/usr/lib/lxvst/DragonflyRoomReverb-vst.so", 0, "default", {}},
      {"VemoDelay", 6, "Long Ping-Pong", {}},
      {"VemoDelay", 7, "Step HI Cut, ping-pong", {{4, 1.0f}}},
      {"/usr/lib/vst/ZamDelay-vst.so", 0, "feedback 0.5 (mono)", {{7, 0.5f}}},
      {"/usr/lib/vst/lsp-plugins/art-delay-stereo.so",
       0,
       "one line with feedback",
       {{37, 1.0f}, {48, 0.05f}, {63, 1.0f}, {64, 0.8f}, {71, 0.05f}}},
      {"/usr/lib/vst/ZynEcho.so", 0, "default", {}},
  };
  static std::deque<std::string> labels;  // the cases point into them
  std::vector<Case> cases;
  for (const Contender& contender : contenders) {
    for (const double rate : {44100.0, 192000.0}) {
      for (const int block : {64, 512}) {
        const std::string& label = labels.emplace_back(std::string(contender.label) + ", " +
                                                       std::to_string(static_cast<int>(rate)) +
                                                       " Hz, blocks of " + std::to_string(block));
        cases.push_back(
            {contender.effect, contender.program, label.c_str(), contender.settings, block, rate});
      }
    }
  }
  return cases;
}

const bool registered = [] {
  static const std::vector<Case> reverbAndDelay = reverbAndDelayCases();
  std::vector<const Case*> all;
  // Program 0 of every registered effect, then the chosen cases.
  static std::deque<Case> everyEffect;
  for (const auto& effect : vemo::registry::kEffects) {
    all.push_back(&everyEffect.emplace_back(Case{effect.name, 0, "every effect", {}}));
  }
  for (const Case& c : kCases) all.push_back(&c);
  for (const Case& c : reverbAndDelay) all.push_back(&c);
  for (const Case* each : all) {
    const Case& c = *each;
    for (Input input : {kSignal, kSilence}) {
      const std::string effect = std::filesystem::path(c.effect).stem().string();
      const std::string name = effect + "/program " + std::to_string(c.program) + " " + c.label +
                               (input == kSignal ? "/signal" : "/silence");
      benchmark::RegisterBenchmark(name.c_str(), [&c, input](benchmark::State& state) {
        runEffect(state, c, input);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
