/*
 * Builds the chorus editor's layout: two titled sections, CHORUS for the Time, Rate and Depth
 * knobs and OUTPUT for Mix, Level and a pair of peak meters, plus a logo link. The frame's editor
 * draws it from kEditorLayout.
 */
#include "effects/chorus/chorus_editor_layout.h"

#include "effects/chorus/chorus_parameters.h"

namespace vemo::effects::chorus {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::SectionSpec;

// Every rectangle here and in kControls lies inside the 306 × 114 editor, and each control lies
// inside the section it belongs to.
constexpr SectionSpec kSections[] = {
    {"CHORUS", {8, 25, 160, 110}},
    {"OUTPUT", {167, 25, 298, 110}},
};

// Value texts are the parameters' own: "%.2fms", "%.2fHz", "%.2f", 2v - 1, dB.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kTime, {12, 46, 53, 103}, nullptr, "Time"},
    {ControlKind::Knob, kRate, {62, 46, 103, 103}, nullptr, "Rate"},
    {ControlKind::Knob, kDepth, {112, 46, 153, 103}, nullptr, "Depth"},
    {ControlKind::Knob, kMix, {172, 46, 213, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Knob, kLevel, {222, 46, 263, 103}, nullptr, "Level", 0.5f},
    editor::peakMeter(6, {272, 41, 282, 101}, Indicator::PeakLeft),
    editor::peakMeter(7, {284, 41, 294, 101}, Indicator::PeakRight),
    {ControlKind::LogoLink, 9, {10, 7, 111, 23}, "vemoUrl.png"},
};

}  // namespace

// The editor reads its sections and controls from the two tables above, so a control added there
// needs no change here.
const editor::EditorLayout kEditorLayout = {
    .artName = "chorus",
    .width = 306,
    .height = 114,
    .accent = {226, 196, 64, 255},
    .title = "CHORUS",
    .sections = kSections,
    .controls = kControls,
};

}  // namespace vemo::effects::chorus
