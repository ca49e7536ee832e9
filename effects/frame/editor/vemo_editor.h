// The effect editor: builds the frame from the effect's layout table, binds
// controls to parameters by tag, keeps them at the live values, shows the
// meters and lights at idle, and tells the host of the user's edits.
//
// Threads: the host calls open, close, idle and getRect on its UI thread;
// the window's event thread runs the controls' handlers. Both hold the kit
// lock while they touch the frame. Nothing here runs on the audio thread:
// the effect only counts its changes (VemoEffect::changeCount) and the
// editor moves its controls at the next idle or 40 ms tick. Host
// notifications made by the user (beginEdit, automate, endEdit) are queued
// and delivered in order from idle, or from the tick when the host has not
// called idle within a second of opening.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "effects/frame/editor/editor_layout.h"
#include "effects/frame/vemo_effect.h"
#include "platform/gui/control.h"
#include "platform/gui/frame.h"
#include "platform/vst/aeff_editor.h"

namespace vemo::gui {
class X11Window;
class OffscreenHost;
}  // namespace vemo::gui

namespace vemo::effects::editor {

class OwnControl;

class VemoEditor : public vst::AEffEditor, public gui::ControlListener {
 public:
  VemoEditor(VemoEffect& effect, const EditorLayout& layout);
  ~VemoEditor() override;

  // Host operations.
  bool getRect(vst::ERect** rect) override;
  bool open(void* parent) override;
  void close() override;
  void idle() override;

  // The same editor without a window, drawn into an image (tests,
  // screenshots). Close with close().
  gui::OffscreenHost* openOffscreen();

  bool isOpen() const { return built_; }
  gui::Frame* frame() const { return frame_.get(); }
  gui::Control* control(int tag) const;
  gui::X11Window* window() const { return window_.get(); }

  // Listener of the controls (event thread, kit lock held).
  void valueChanged(gui::Control& control) override;
  void beginEdit(int tag) override;
  void endEdit(int tag) override;

  // What idle does under the kit lock: controls to changed live values,
  // meters and lights. Answers whether anything was invalidated.
  bool update();

 private:
  enum class NoticeKind { Begin, Automate, End };
  struct Notice {
    NoticeKind kind;
    int index;
    float value;
  };
  void build();
  void refresh();
  void queue(Notice notice);
  void deliverNotices();
  void tick();
  bool isParameter(int tag) const;

  VemoEffect& effect_;
  const EditorLayout& layout_;
  vst::ERect rect_{};
  std::unique_ptr<gui::Frame> frame_;
  std::vector<gui::Control*> controls_;              // in layout order
  std::vector<const ControlPlacement*> placements_;  // of each control
  std::vector<OwnControl*> ownControls_;
  bool parametersChanged_ = false;  // since the last idle update
  std::unique_ptr<gui::X11Window> window_;
  std::unique_ptr<gui::OffscreenHost> offscreen_;
  bool built_ = false;
  uint32_t seenChanges_ = 0;

  std::mutex noticesLock_;
  std::vector<Notice> notices_;
  std::atomic<bool> hostIdles_{false};
  std::chrono::steady_clock::time_point openedAt_;
};

}  // namespace vemo::effects::editor
