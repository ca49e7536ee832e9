// What a frame needs from the window it lives in: cursors, popup menus and a
// wake-up when something became dirty. The X11 window and the offscreen
// frame implement it.
#pragma once

#include <functional>

#include "platform/gui/geometry.h"
#include "platform/gui/menu.h"
#include "platform/gui/view.h"

namespace vemo::gui {

class FrameHost {
 public:
  virtual ~FrameHost() = default;
  virtual void setCursor(Cursor cursor) = 0;
  // Shows menu with its top-left corner at where (frame coordinates) and
  // calls onChoice once with the chosen entry's id, or -1 when dismissed.
  // onChoice runs like any other event handler (kit lock held).
  virtual void popupMenu(const Menu& menu, Point where, std::function<void(int)> onChoice) = 0;
  // Something was invalidated outside an event handler; redraw soon.
  virtual void dirtied() {}
};

}  // namespace vemo::gui
