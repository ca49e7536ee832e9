// A control that belongs to one effect's editor (a curve display, a meter of
// its own kind): the effect's layout makes it (EditorLayout::makeOwnControl)
// and the editor brings it up to date at every idle, under the kit lock, on
// the host's UI thread or the window's tick. It reads what the render
// publishes for the editor, never the render's working state.
#pragma once

#include "platform/gui/control.h"

namespace vemo::effects::editor {

class OwnControl : public gui::Control {
 public:
  using gui::Control::Control;
  // parametersChanged: the editor has just opened, or a parameter moved since
  // the last idle (the user, host automation or a program change).
  virtual void idle(bool parametersChanged) = 0;
};

}  // namespace vemo::effects::editor
