// A control: a view with a tag, a value and a listener. The listener hears
// of every change the user makes (valueChanged) and of the edits around them
// (beginEdit/endEdit), which an editor turns into host notifications.
#pragma once

#include "platform/gui/view.h"

namespace vemo::gui {

class Control;

class ControlListener {
 public:
  virtual ~ControlListener() = default;
  virtual void valueChanged(Control& control) = 0;
  virtual void beginEdit(int /*tag*/) {}
  virtual void endEdit(int /*tag*/) {}
};

class Control : public View {
 public:
  Control(const Rect& rect, int tag, ControlListener* listener)
      : View(rect), tag_(tag), listener_(listener) {}

  int tag() const { return tag_; }
  float value() const { return value_; }
  // Sets the value without telling the listener (the program moved it);
  // redraws only when it changed.
  void setValue(float value) {
    if (value == value_) return;
    value_ = value;
    invalid();
  }

 protected:
  void notify() {
    if (listener_ != nullptr) listener_->valueChanged(*this);
  }
  void beginEdit() {
    if (listener_ != nullptr) listener_->beginEdit(tag_);
  }
  void endEdit() {
    if (listener_ != nullptr) listener_->endEdit(tag_);
  }
  void setValueFromUser(float value) { setValue(value); }

 private:
  int tag_;
  ControlListener* listener_;
  float value_ = 0.0f;
};

}  // namespace vemo::gui
