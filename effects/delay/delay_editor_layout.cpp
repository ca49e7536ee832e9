/*
 * Describes the delay editor as static data: three titled section frames, then a control list that
 * places each knob, switch, peak meter and logo link by a rectangle lying inside the 466 × 142
 * window. kEditorLayout then ties both arrays to the art name, window size, accent colour and
 * title. Knobs and switches take their Parameter index as tag. The meters and logo take tags 13,
 * 14 and 16, beyond the twelve parameter indices 0..11. Knobs carry a caption and no image;
 * switches carry an image and no caption.
 */
#include "effects/delay/delay_editor_layout.h"

#include "effects/delay/delay_parameters.h"

namespace vemo::effects::delay {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::peakMeter;
using editor::SectionSpec;

// All three frames share the top 28 and bottom 134. Their spans cover Time/Step/FeedBack, the two
// cut knobs, and the mix/pan/level knobs with the meters.
constexpr SectionSpec kSections[] = {
    {"DELAY", {8, 28, 160, 134}},
    {"FILTER", {167, 28, 270, 134}},
    {"OUTPUT", {277, 28, 458, 134}},
};

// Knob value texts are the parameters' own display texts.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kTime, {13, 46, 54, 103}, nullptr, "Time"},
    {ControlKind::Knob, kStep, {63, 46, 104, 103}, nullptr, "Step"},
    {ControlKind::Switch, kStepSwitch, {67, 111, 99, 127}, "SwitchStep.png"},
    {ControlKind::Knob, kFeedback, {113, 46, 154, 103}, nullptr, "FeedBack"},
    {ControlKind::Switch, kPingPong, {117, 111, 149, 127}, "SwitchPing.png"},
    {ControlKind::Knob, kLowCut, {173, 46, 214, 103}, nullptr, "LOW Cut", 0.5f},
    {ControlKind::Switch, kFilter, {202, 111, 234, 127}, "SwitchOnOff.png"},
    {ControlKind::Knob, kHiCut, {223, 46, 264, 103}, nullptr, "HI Cut", 0.5f},
    {ControlKind::Knob, kMix, {283, 46, 324, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Knob, kPan, {333, 46, 374, 103}, nullptr, "Pan", 0.5f},
    {ControlKind::Switch, kMono, {337, 111, 369, 127}, "SwitchMono.png"},
    {ControlKind::Knob, kLevel, {383, 46, 424, 103}, nullptr, "Level", 0.5f},
    peakMeter(13, {433, 46, 443, 106}, Indicator::PeakLeft),
    peakMeter(14, {445, 46, 455, 106}, Indicator::PeakRight),
    {ControlKind::LogoLink, 16, {10, 8, 97, 24}, "vemoUrl.png"},
};

}  // namespace

// The 466 × 142 size matches the header's description. Unlike the filter layout, no readIndicator
// is set, so the only indicators here are the two peak meters.
const editor::EditorLayout kEditorLayout = {
    .artName = "delay",
    .width = 466,
    .height = 142,
    .accent = {60, 196, 160, 255},
    .title = "DELAY",
    .sections = kSections,
    .controls = kControls,
};

}  // namespace vemo::effects::delay
