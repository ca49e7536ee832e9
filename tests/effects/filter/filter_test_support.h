// Building VemoFilter for tests: the frame around FilterDsp with a host
// callback (or none) and no settings store, and running signals through it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_identity.h"
#include "effects/filter/filter_parameters.h"
#include "effects/frame/effect_plugin.h"

namespace vemo::test {

using FilterPlugin = effects::EffectPlugin<effects::FilterDsp>;

// A host whose only answers are its version and the time information in
// gTime (or none, when gHostAnswersTime is false).
inline vst::VstTimeInfo gTime{};
inline bool gHostAnswersTime = true;

inline intptr_t tempoHost(vst::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == vst::audioMasterVersion) return 2400;
  if (opcode == vst::audioMasterGetTime)
    return gHostAnswersTime ? reinterpret_cast<intptr_t>(&gTime) : 0;
  return 0;
}

// Puts the current program's values in force at once (no smoothing).
template <class Plugin>
void jumpToValues(Plugin& plugin) {
  plugin.setProgram(plugin.getProgram());
}

inline std::unique_ptr<FilterPlugin> makeFilter(vst::audioMasterCallback host = nullptr) {
  return std::make_unique<FilterPlugin>(host, effects::kFilterIdentity, nullptr);
}

// Runs a mono signal through both channels in blocks; returns the left
// output (and checks nothing about the right, which gets the same input).
template <class Plugin>
std::vector<float> runMono(Plugin& plugin, const std::vector<float>& input, int32_t block = 512) {
  std::vector<float> left(input.size());
  std::vector<float> right(input.size());
  for (size_t start = 0; start < input.size(); start += static_cast<size_t>(block)) {
    const auto frames =
        static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(block), input.size() - start));
    float* inputs[2] = {const_cast<float*>(input.data() + start),
                        const_cast<float*>(input.data() + start)};
    float* outputs[2] = {left.data() + start, right.data() + start};
    plugin.processReplacing(inputs, outputs, frames);
  }
  return left;
}

// A fixed, repeatable noise signal in -amplitude..amplitude.
inline std::vector<float> testNoise(size_t length, float amplitude = 0.5f) {
  std::vector<float> noise(length);
  uint32_t state = 12345;
  for (float& sample : noise) {
    state = state * 1664525u + 1013904223u;
    sample = amplitude * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
  }
  return noise;
}

}  // namespace vemo::test
