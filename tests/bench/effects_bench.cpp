// Real-time factor of each effect as a host runs it: stereo, 44.1 kHz,
// blocks of 512, one program light and one heavy, signal and silence. The
// counter "rt" is seconds of audio per second of CPU.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/vst/hosted_plugin.h"

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int kBlock = 512;

class BenchHost : public vst::HostContext {
 public:
  BenchHost() {
    time_.sampleRate = kSampleRate;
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
    time_.ppqPos = time_.samplePos / kSampleRate * time_.tempo / 60.0;
  }

 private:
  vst::VstTimeInfo time_{};
};

enum Input { kSignal, kSilence };

void runEffect(benchmark::State& state, const std::string& name, int program, Input input) {
  const std::string path = std::string(VEMO_PLUGIN_DIR) + "/" + name + ".so";
  BenchHost host;
  vst::LoadResult loaded = vst::HostedPlugin::load(path, host);
  if (!loaded.plugin) {
    state.SkipWithError(loaded.message.c_str());
    return;
  }
  vst::HostedPlugin& plugin = *loaded.plugin;
  plugin.open();
  plugin.setSampleRate(static_cast<float>(kSampleRate));
  plugin.setBlockSize(kBlock);
  plugin.setProgram(program);
  plugin.resume();

  // A drum-like test signal: decaying noise bursts over a low sine.
  std::vector<float> left(kBlock * 64), right(kBlock * 64);
  uint32_t seed = 1;
  for (size_t i = 0; i < left.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    const float noise = static_cast<float>(static_cast<int32_t>(seed)) / 2147483648.0f;
    const float envelope = std::exp(-static_cast<float>(i % 11025) / 2000.0f);
    const float sine = 0.3f * std::sin(2.0f * 3.14159265f * 55.0f * static_cast<float>(i) / 44100.0f);
    left[i] = input == kSignal ? 0.5f * noise * envelope + sine : 0.0f;
    right[i] = input == kSignal ? 0.5f * noise * envelope - sine : 0.0f;
  }
  std::vector<float> outL(kBlock), outR(kBlock);
  float* outputs[] = {outL.data(), outR.data()};
  size_t offset = 0;
  for (auto _ : state) {
    float* inputs[] = {left.data() + offset, right.data() + offset};
    plugin.processReplacing(inputs, outputs, kBlock);
    host.advance(kBlock);
    benchmark::DoNotOptimize(outL.data());
    offset = (offset + kBlock) % left.size();
  }
  state.counters["rt"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / kSampleRate,
                                            benchmark::Counter::kIsRate);
}

struct Case {
  const char* effect;
  int program;
  const char* label;
};

// The default program and a heavy one (most modulation) of each effect.
const Case kCases[] = {
    {"VemoFilter", 0, "Random (envelope, LFO S/H)"},
    {"VemoFilter", 1, "Wah Wah (envelope, LFO)"},
    {"VemoOverdrive", 0, "default"},
};

const bool registered = [] {
  for (const Case& c : kCases) {
    for (Input input : {kSignal, kSilence}) {
      const std::string name = std::string(c.effect) + "/program " + std::to_string(c.program) + " " +
                               c.label + (input == kSignal ? "/signal" : "/silence");
      benchmark::RegisterBenchmark(name.c_str(), [c, input](benchmark::State& state) {
        runEffect(state, c.effect, c.program, input);
      })->Unit(benchmark::kMicrosecond);
    }
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
