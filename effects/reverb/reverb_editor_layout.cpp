/*
 * Lays out the reverb editor as two labelled sections holding seven knobs, a mono switch, two peak
 * meters and a logo link, each with its rectangle and its parameter or indicator index, all
 * gathered into kEditorLayout.
 */
#include "effects/reverb/reverb_editor_layout.h"

#include "effects/reverb/reverb_parameters.h"

namespace vemo::effects::reverb {

namespace {

using editor::ControlKind;
using editor::ControlPlacement;
using editor::Indicator;
using editor::peakMeter;
using editor::SectionSpec;

// REVERB encloses the four knobs from 13 to 204, and OUTPUT encloses the remaining knobs, the
// switch and both meters up to 435.
constexpr SectionSpec kSections[] = {
    {"REVERB", {8, 28, 210, 110}},
    {"OUTPUT", {218, 28, 438, 110}},
};

// Knob value texts are the parameters' own display texts.
const ControlPlacement kControls[] = {
    {ControlKind::Knob, kPreDelay, {13, 46, 54, 103}, nullptr, "Pre Delay"},
    {ControlKind::Knob, kSize, {63, 46, 104, 103}, nullptr, "Size"},
    {ControlKind::Knob, kDamp, {113, 46, 154, 103}, nullptr, "HI Damp"},
    {ControlKind::Knob, kLowCut, {163, 46, 204, 103}, nullptr, "LOW Cut", 0.5f},
    {ControlKind::Knob, kEarlyRef, {223, 46, 264, 103}, nullptr, "Early Ref"},
    {ControlKind::Knob, kMix, {273, 46, 314, 103}, nullptr, "DIR/EFF", 0.5f},
    {ControlKind::Switch, kMono, {323, 66, 355, 82}, "SwitchMono.png"},
    {ControlKind::Knob, kLevel, {363, 46, 404, 103}, nullptr, "Level", 0.5f},
    peakMeter(9, {413, 46, 423, 106}, Indicator::PeakLeft),
    peakMeter(10, {425, 46, 435, 106}, Indicator::PeakRight),
    {ControlKind::LogoLink, 12, {10, 8, 108, 24}, "vemoUrl.png"},
};

}  // namespace

// The layout points at the namespace-scope tables above, so it stays valid for as long as the
// program runs.
const editor::EditorLayout kEditorLayout = {
    .artName = "reverb",
    .width = 446,
    .height = 114,
    .accent = {150, 116, 236, 255},
    .title = "REVERB",
    .sections = kSections,
    .controls = kControls,
};

}  // namespace vemo::effects::reverb
