// A plug-in's editor as the host sees it: its size, open in the host's
// window, close, and idle calls from the host's user-interface thread.
// AudioEffect owns one when the plug-in has an editor and answers the
// effEdit* opcodes through it.
#pragma once

#include "platform/vst/vst_abi.h"

namespace vst {

class AEffEditor {
 public:
  virtual ~AEffEditor() = default;
  // Points rect at the editor's size (left, top 0); false when unknown.
  virtual bool getRect(ERect** rect) = 0;
  // parent: the host's window (an X window id on Linux).
  virtual bool open(void* parent) = 0;
  virtual void close() = 0;
  virtual void idle() {}
};

}  // namespace vst
