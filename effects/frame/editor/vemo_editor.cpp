/*
 * Builds the editor's controls from the layout table and keeps them in step with the effect. build
 * makes one control per placement and records it in controls_, placements_ and, for own controls,
 * ownControls_; update and refresh walk these index-aligned vectors together. update runs under
 * the kit lock from the host's idle or the window's tick. It reloads parameter controls when the
 * effect's change count has moved, and it feeds the meters and lights. User edits arrive through
 * valueChanged, beginEdit and endEdit, which set the effect and queue notices that deliverNotices
 * sends to the host outside the kit lock.
 */
#include "effects/frame/editor/vemo_editor.h"

#include <cmath>
#include <string>

#include "effects/frame/editor/own_control.h"
#include "effects/frame/editor/vemo_controls.h"
#include "platform/gui/kit_lock.h"
#include "platform/gui/offscreen.h"
#include "platform/gui/x11/x11_window.h"
#include "platform/os/desktop_open.h"

namespace vemo::effects::editor {

namespace {

// Factor applied to a peak at each update: from 1.0, one update leaves 0.98 and a second 0.9604.
constexpr float kMeterDecay = 0.98f;
// Cap on waiting host notices; the vector is reserved to this size so pushes up to it never
// reallocate.
constexpr size_t kMaxNotices = 1024;
// How long after open the tick waits before delivering notices itself while the host has not
// called idle.
constexpr auto kHostIdleGrace = std::chrono::seconds(1);

// Decays the shared peak in place and returns the decayed value; the render raises the same
// follower again with new output.
float decayedPeak(PeakFollower& peak) {
  float value = peak.value() * kMeterDecay;
  if (!std::isfinite(value)) value = 0.0f;  // a broken render never sticks on the meter
  peak.set(value);
  return value;
}

}  // namespace

VemoEditor::VemoEditor(VemoEffect& effect, const EditorLayout& layout)
    : effect_(effect), layout_(layout) {
  // The layout's size is used only when back.png can't be loaded; otherwise the editor takes
  // exactly the background's size.
  int width = layout.width;
  int height = layout.height;
  if (gui::BitmapRef back = gui::Bitmap::fromResource("back.png")) {
    width = back->width();
    height = back->height();
  }
  // ERect order is top, left, bottom, right, so height goes to bottom and width to right.
  rect_ = {0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  notices_.reserve(kMaxNotices);
}

VemoEditor::~VemoEditor() { close(); }

// Hands out the address of the member, which stays valid as long as the editor lives.
bool VemoEditor::getRect(vst::ERect** rect) {
  *rect = &rect_;
  return true;
}

// Only tags 0..parameterCount()-1 are bound to a parameter; any other tag is handled by the
// control's kind alone.
bool VemoEditor::isParameter(int tag) const { return tag >= 0 && tag < effect_.parameterCount(); }

// Linear search in layout order: the first control with the tag wins, and nullptr comes back when
// none matches or the editor is closed.
gui::Control* VemoEditor::control(int tag) const {
  for (gui::Control* c : controls_) {
    if (c->tag() == tag) return c;
  }
  return nullptr;
}

void VemoEditor::build() {
  // The frame is width by height, since rect_.right holds the width and rect_.bottom the height.
  frame_ = std::make_unique<gui::Frame>(rect_.right, rect_.bottom,
                                        gui::Bitmap::fromResource("back.png"));
  // Clearing first lets build run again, and it keeps the three vectors index-aligned from the
  // start.
  controls_.clear();
  ownControls_.clear();
  placements_.clear();
  for (const ControlPlacement& placement : layout_.controls) {
    // The placement's own bitmap wins; otherwise the kind's default resource is loaded.
    auto bitmap = [&placement](const char* fallback) {
      return gui::Bitmap::fromResource(placement.bitmap != nullptr ? placement.bitmap : fallback);
    };
    gui::Control* made = nullptr;
    switch (placement.kind) {
      case ControlKind::Knob: {
        DisplayFunction formatter = placement.formatter;
        // A parameter knob without a formatter of its own shows its values through the parameter's
        // display function.
        if (formatter == nullptr && isParameter(placement.tag))
          formatter = effect_.identity().parameters[placement.tag].display;
        made = frame_->add(std::make_unique<CVemoKnob>(
            placement.rect, placement.tag, this, bitmap("Knob.png"),
            placement.label != nullptr ? placement.label : "", formatter, placement.detent));
        break;
      }
      case ControlKind::Switch:
      case ControlKind::LogoLink:
        made = frame_->add(std::make_unique<CVemoSwitch>(placement.rect, placement.tag, this,
                                                         bitmap("vemoUrl.png")));
        break;
      case ControlKind::Selector:
        made = frame_->add(std::make_unique<CVemoSelector>(placement.rect, placement.tag, this,
                                                           bitmap(nullptr), placement.positions));
        break;
      case ControlKind::SwitchMenu:
        made = frame_->add(std::make_unique<CVemoSwitchMenu>(
            placement.rect, placement.tag, this, bitmap(nullptr),
            std::vector<std::string>(placement.entries.begin(), placement.entries.end())));
        break;
      case ControlKind::Meter:
        made =
            frame_->add(std::make_unique<CVemoVu>(placement.rect, placement.tag, bitmap("Vu.png")));
        break;
      case ControlKind::Led:
        made = frame_->add(
            std::make_unique<CVemoLed>(placement.rect, placement.tag, bitmap("LedGreen.png")));
        break;
      case ControlKind::Own:
        // An own control exists only when the layout supplies a maker and that maker returns one.
        if (layout_.makeOwnControl != nullptr) {
          std::unique_ptr<OwnControl> own = layout_.makeOwnControl(effect_, placement);
          if (own) made = frame_->add(std::move(own));
        }
        break;
    }
    if (made == nullptr) continue;  // a layout without a maker for its own control
    // Only Own placements produce OwnControl objects, which is what makes this downcast hold.
    if (placement.kind == ControlKind::Own) ownControls_.push_back(static_cast<OwnControl*>(made));
    controls_.push_back(made);
    placements_.push_back(&placement);
  }
  refresh();
  // After refresh, each own control gets a first idle with the changed flag set; the flag is then
  // cleared so the next update starts clean.
  for (OwnControl* own : ownControls_) own->idle(true);
  parametersChanged_ = false;
  built_ = true;
}

void VemoEditor::refresh() {
  // The count is recorded first, so a change made during this pass shows up as a new count at the
  // next update.
  seenChanges_ = effect_.changeCount();
  const LiveValues& live = effect_.liveValues();
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlPlacement& placement = *placements_[i];
    // These kinds are not moved from live values: indicators get theirs in update, the logo link
    // resets itself, and own controls learn through idle.
    if (placement.kind == ControlKind::Meter || placement.kind == ControlKind::Led ||
        placement.kind == ControlKind::LogoLink || placement.kind == ControlKind::Own)
      continue;
    if (isParameter(placement.tag)) controls_[i]->setValue(live[placement.tag]);
  }
  // Own controls are told of the reload through their next idle.
  parametersChanged_ = true;
}

bool VemoEditor::update() {
  if (!built_) return false;
  // The answer is true only when this call turned a clean frame dirty, not when the frame was
  // dirty already.
  const bool wasDirty = frame_->dirty();
  if (effect_.changeCount() != seenChanges_) refresh();
  for (OwnControl* own : ownControls_) own->idle(parametersChanged_);
  parametersChanged_ = false;
  for (size_t i = 0; i < controls_.size(); ++i) {
    const ControlPlacement& placement = *placements_[i];
    // Indicators are refreshed on every update, whatever the change count.
    switch (placement.indicator) {
      case Indicator::PeakLeft:
        controls_[i]->setValue(decayedPeak(effect_.peakLeft));
        break;
      case Indicator::PeakRight:
        controls_[i]->setValue(decayedPeak(effect_.peakRight));
        break;
      case Indicator::Custom:
        // A Custom indicator without readIndicator keeps its last value.
        if (layout_.readIndicator != nullptr)
          controls_[i]->setValue(layout_.readIndicator(effect_, placement.tag));
        break;
      case Indicator::None:
        break;
    }
  }
  return !wasDirty && frame_->dirty();
}

bool VemoEditor::open(void* parent) {
  // Any earlier window or offscreen host is torn down first, with the event thread stopped outside
  // the kit lock as close requires.
  close();
  std::unique_lock lock(gui::kitLock());
  build();
  openedAt_ = std::chrono::steady_clock::now();
  // Until the host calls idle, the window's tick drives the updates.
  hostIdles_.store(false);
  // The host's parent pointer carries the X11 window id, narrowed to 32 bits.
  const auto parentWindow = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent));
  window_ = gui::X11Window::open(*frame_, parentWindow, [this] { tick(); });
  // On failure everything build made is dropped, so isOpen answers false and open can be tried
  // again.
  if (!window_) {
    built_ = false;
    controls_.clear();
    ownControls_.clear();
    placements_.clear();
    frame_.reset();
    return false;
  }
  return true;
}

gui::OffscreenHost* VemoEditor::openOffscreen() {
  close();
  std::lock_guard lock(gui::kitLock());
  build();
  offscreen_ = std::make_unique<gui::OffscreenHost>(*frame_);
  return offscreen_.get();
}

void VemoEditor::close() {
  std::unique_ptr<gui::X11Window> window;
  {
    std::lock_guard lock(gui::kitLock());
    // Clearing built_ under the lock makes any later update return before it touches the frame
    // that is about to go.
    built_ = false;
    window = std::move(window_);
  }
  // The event thread takes the kit lock: stop it without holding it.
  window.reset();
  {
    std::lock_guard lock(gui::kitLock());
    // The offscreen host refers to frame_, so it is released before the frame.
    offscreen_.reset();
    controls_.clear();
    ownControls_.clear();
    placements_.clear();
    frame_.reset();
  }
  deliverNotices();  // an edit the user finished just before closing still reaches the host
}

void VemoEditor::idle() {
  // Once this is set, the tick stops updating and delivering for the rest of this opening.
  hostIdles_.store(true);
  {
    std::lock_guard lock(gui::kitLock());
    if (window_) window_->hostIdled();
    update();
  }
  // Notices are delivered after the kit lock is released, so host calls never run with it held.
  deliverNotices();
}

void VemoEditor::tick() {
  if (hostIdles_.load()) return;
  {
    std::lock_guard lock(gui::kitLock());
    update();
  }
  // A host that never calls idle still hears of the user's edits.
  if (std::chrono::steady_clock::now() - openedAt_ >= kHostIdleGrace) deliverNotices();
}

void VemoEditor::queue(Notice notice) {
  std::lock_guard lock(noticesLock_);
  // A drag sends many values: the latest one of a run replaces the last.
  if (notice.kind == NoticeKind::Automate && !notices_.empty() &&
      notices_.back().kind == NoticeKind::Automate && notices_.back().index == notice.index) {
    notices_.back().value = notice.value;
    return;
  }
  // Once kMaxNotices are waiting, further notices are lost until the next delivery.
  if (notices_.size() < kMaxNotices) notices_.push_back(notice);
}

void VemoEditor::deliverNotices() {
  std::vector<Notice> due;
  {
    std::lock_guard lock(noticesLock_);
    if (notices_.empty()) return;
    // Swapping takes the whole queue at once; the host is called only after the lock is released,
    // so the event thread can keep queuing meanwhile.
    due.swap(notices_);
    // The swap left notices_ without capacity; reserving restores the room for pushes without
    // reallocation.
    notices_.reserve(kMaxNotices);
  }
  for (const Notice& notice : due) {
    switch (notice.kind) {
      case NoticeKind::Begin:
        effect_.beginEdit(notice.index);
        break;
      case NoticeKind::Automate:
        effect_.callHost(vst::audioMasterAutomate, notice.index, 0, nullptr, notice.value);
        break;
      case NoticeKind::End:
        effect_.endEdit(notice.index);
        break;
    }
  }
}

void VemoEditor::valueChanged(gui::Control& control) {
  const int tag = control.tag();
  if (isParameter(tag)) {
    const ParameterDescription& parameter = effect_.identity().parameters[tag];
    // A step index (the filter's step menu) goes to the host as index / divisor.
    const float hostValue = hostFromStored(parameter, control.value());
    effect_.setParameter(tag, hostValue);
    seenChanges_ = effect_.changeCount();  // the control already shows it
    // Own controls see the edit at the next update.
    parametersChanged_ = true;
    queue({NoticeKind::Automate, tag, hostValue});
  } else {
    // A tag that is not a parameter matters only as a logo link: a nonzero value opens the
    // documentation, and the switch is set back to 0 so it never stays on.
    for (const ControlPlacement& placement : layout_.controls) {
      if (placement.kind == ControlKind::LogoLink && placement.tag == tag) {
        if (control.value() != 0.0f) os::openWithDesktop(kDocumentationAddress);
        control.setValue(0.0f);
      }
    }
  }
  // Redraws the control in either case.
  control.invalid();
}

void VemoEditor::beginEdit(int tag) {
  // Begin and End reach the host only for parameter tags, the same tags whose Automate notices
  // valueChanged queues.
  if (isParameter(tag)) queue({NoticeKind::Begin, tag, 0.0f});
}

void VemoEditor::endEdit(int tag) {
  if (isParameter(tag)) queue({NoticeKind::End, tag, 0.0f});
}

}  // namespace vemo::effects::editor
