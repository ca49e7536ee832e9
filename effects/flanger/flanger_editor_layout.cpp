/*
 * Lays out the flanger's editor as a table that VemoEditor builds controls from: two framed
 * sections, six labelled knobs, a left and a right peak meter and the logo link. Mix and Level
 * take 0.5 as their detent, which matches their 0.5 defaults, so those knobs rest at the centre.
 */
#include "effects/flanger/flanger_editor_layout.h"

#include "effects/flanger/flanger_parameters.h"

namespace vemo::effects::flanger {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::SectionSpec;

// FLANGER spans the four sweep knobs up to x 210. OUTPUT holds the mix and level knobs and the
// meters up to x 346, inside the 354-wide background.
constexpr SectionSpec kSections[] = {
    {"FLANGER", {8, 25, 210, 110}},
    {"OUTPUT", {218, 25, 346, 110}},
};

// Value texts are the parameters' own: "%.2fms", "%.2fHz", "%.2f", 2v - 1, dB.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kTime, {13, 46, 54, 103}, nullptr, "Time"},
    {ControlKind::Knob, kRate, {63, 46, 104, 103}, nullptr, "Rate"},
    {ControlKind::Knob, kDepth, {113, 46, 154, 103}, nullptr, "Depth"},
    {ControlKind::Knob, kFeedback, {163, 46, 204, 103}, nullptr, "Feedback"},
    {ControlKind::Knob, kMix, {223, 46, 264, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Knob, kLevel, {273, 46, 314, 103}, nullptr, "Level", 0.5f},
    editor::peakMeter(7, {323, 41, 333, 101}, Indicator::PeakLeft),
    editor::peakMeter(8, {335, 41, 345, 101}, Indicator::PeakRight),
    {ControlKind::LogoLink, 10, {10, 8, 111, 24}, "vemoUrl.png"},
};

}  // namespace

// Width and height must match the background bitmap's size.
const editor::EditorLayout kEditorLayout = {
    .artName = "flanger",
    .width = 354,
    .height = 114,
    .accent = {232, 96, 168, 255},
    .title = "FLANGER",
    .sections = kSections,
    .controls = kControls,
};

}  // namespace vemo::effects::flanger
