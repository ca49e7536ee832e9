/*
 * Describes the filter editor as static data: four section frames, a control list and
 * kEditorLayout binding them to art, size, accent and title. Controls take their parameter index
 * as tag. The trigger LED, the two meters and the logo use tags 17, 18, 19 and 21. Selectors and
 * the step menu take their state counts or labels from the parameter label arrays. The LED is read
 * through readTriggerLight, which reaches into the running FilterDsp for the countdown its render
 * keeps.
 */
#include "effects/filter/filter_editor_layout.h"

#include <iterator>

#include "effects/filter/filter_dsp.h"
#include "effects/filter/filter_parameters.h"
#include "effects/frame/effect_plugin.h"
#include "effects/resonant_filter/parameter_displays.h"

namespace vemo::effects::filter {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::kNoDetent;
using editor::SectionSpec;

// The LED control carries this tag with Indicator::Custom; readTriggerLight ignores the tag it is
// given.
constexpr int kTriggerLightTag = 17;

// All four frames share the top 28 and bottom 133, with 6-pixel gaps between them (141 to 147, 301
// to 307, 441 to 447).
constexpr SectionSpec kSections[] = {
    {"FILTER", {6, 28, 141, 133}},
    {"ENVELOPE", {147, 28, 301, 133}},
    {"LFO", {307, 28, 441, 133}},
    {"OUTPUT", {447, 28, 578, 133}},
};

// Past the caption come a detent (kNoDetent or a value), a state count, menu labels and an
// indicator kind. The selectors' counts come from std::size of their label arrays, so adding a
// label changes the count. The Q knob's detent sits at 0.0f.
const ControlPlacement kControls[] = {
    {ControlKind::Selector,
     kFilterType,
     {13, 51, 37, 99},
     "FilterType.png",
     nullptr,
     kNoDetent,
     static_cast<int>(std::size(kFilterTypeLabels))},
    {ControlKind::Knob, kFilterFrequency, {43, 46, 84, 103}, nullptr, "Freq"},
    {ControlKind::Knob, kFilterQ, {93, 46, 134, 103}, nullptr, "Q", 0.0f},
    {ControlKind::Switch, kLfoFrequency, {48, 109, 80, 125}, "Lfo.png"},
    {ControlKind::Switch, kLfoQ, {98, 109, 130, 125}, "Lfo.png"},
    {ControlKind::Knob, kEnvAttack, {153, 46, 194, 103}, nullptr, "Attack"},
    {ControlKind::Knob, kEnvRelease, {203, 46, 244, 103}, nullptr, "Release"},
    {ControlKind::Knob, kEnvDepth, {253, 46, 294, 103}, nullptr, "Depth", 0.5f},
    {ControlKind::SwitchMenu,
     kEnvStep,
     {158, 109, 182, 125},
     "Step.png",
     nullptr,
     kNoDetent,
     0,
     kEnvStepLabels},
    {ControlKind::Led,
     kTriggerLightTag,
     {193, 109, 217, 125},
     "LedGreen.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::Custom},
    {ControlKind::Selector,
     kLfoWave,
     {313, 46, 337, 126},
     "LfoWaves.png",
     nullptr,
     kNoDetent,
     static_cast<int>(std::size(kLfoWaveLabels))},
    {ControlKind::Knob, kLfoRate, {343, 46, 384, 103}, nullptr, "Rate"},
    {ControlKind::Switch, kLfoSync, {348, 109, 380, 125}, "foSync.png"},
    {ControlKind::Knob, kLfoDepth, {393, 46, 434, 103}, nullptr, "Depth"},
    {ControlKind::Knob, kMix, {453, 46, 494, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Knob, kLevel, {503, 46, 544, 103}, nullptr, "Level", 0.5f},
    {ControlKind::Switch, kLfoLevel, {508, 109, 540, 125}, "Lfo.png"},
    {ControlKind::Meter,
     18,
     {548, 46, 558, 106},
     "Vu.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::PeakLeft},
    {ControlKind::Meter,
     19,
     {560, 46, 570, 106},
     "Vu.png",
     nullptr,
     kNoDetent,
     0,
     {},
     Indicator::PeakRight},
    {ControlKind::LogoLink, 21, {10, 7, 91, 23}, "vemoUrl.png"},
};

// The trigger light is on while the countdown the render keeps is running.
float readTriggerLight(VemoEffect& effect, int /*tag*/) {
  // The static_cast needs the effect to be an EffectPlugin<FilterDsp>. The countdown starts at
  // 5000 on a trigger and drops by a block's frames at each beginBlock. With 512-frame blocks it
  // reads 392 after nine blocks and -120 after ten, so the light shows 1 for nine blocks and then
  // 0.
  return static_cast<EffectPlugin<FilterDsp>&>(effect).dsp().triggerLightCountdown() >= 1 ? 1.0f
                                                                                          : 0.0f;
}

}  // namespace

// Unlike the delay layout, this one sets readIndicator, which feeds the Custom LED.
const editor::EditorLayout kEditorLayout = {
    .artName = "filter",
    .width = 584,
    .height = 140,
    .accent = {64, 170, 230, 255},
    .title = "FILTER",
    .sections = kSections,
    .controls = kControls,
    .readIndicator = readTriggerLight,
};

}  // namespace vemo::effects::filter
