/*
 * Records the last popup request instead of showing it; chooseMenuEntry answers it once and clears
 * it. The host attaches itself to the frame on construction and detaches on destruction.
 */
#include "platform/gui/offscreen.h"

namespace vemo::gui {

OffscreenHost::OffscreenHost(Frame& frame) : frame_(frame), image_(frame.width(), frame.height()) {
  frame_.setHost(this);
}

OffscreenHost::~OffscreenHost() { frame_.setHost(nullptr); }

void OffscreenHost::popupMenu(const Menu& menu, Point, std::function<void(int)> onChoice) {
  pendingMenu_ = menu;
  onChoice_ = std::move(onChoice);
}

void OffscreenHost::chooseMenuEntry(int id) {
  if (!pendingMenu_) return;
  pendingMenu_.reset();
  // Moved out before the call, so a callback that opens another menu keeps its new request.
  auto onChoice = std::move(onChoice_);
  onChoice_ = nullptr;
  if (onChoice) onChoice(id);
}

}  // namespace vemo::gui
