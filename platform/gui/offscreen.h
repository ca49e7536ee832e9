// A frame shown in an image with no window: the tests' path and the
// screenshot path. Popup menus are kept for the caller to answer.
#pragma once

#include <functional>
#include <optional>

#include "platform/gui/frame.h"

namespace vemo::gui {

class OffscreenHost : public FrameHost {
 public:
  explicit OffscreenHost(Frame& frame);
  ~OffscreenHost() override;

  // Draws what is dirty; answers the rectangles drawn.
  std::vector<Rect> update() { return frame_.drawDirty(image_); }
  // Draws the whole frame.
  void redrawAll() { frame_.drawRect(image_, frame_.bounds()); }
  const Image& image() const { return image_; }
  bool writePng(const char* path) { return image_.writePng(path); }

  Cursor cursor() const { return cursor_; }
  bool menuOpen() const { return pendingMenu_.has_value(); }
  const Menu& openMenu() const { return *pendingMenu_; }
  // Answers the open menu as the user would (-1 dismisses it).
  void chooseMenuEntry(int id);

  void setCursor(Cursor cursor) override { cursor_ = cursor; }
  void popupMenu(const Menu& menu, Point where, std::function<void(int)> onChoice) override;

 private:
  Frame& frame_;
  Image image_;
  Cursor cursor_ = Cursor::Default;
  std::optional<Menu> pendingMenu_;
  std::function<void(int)> onChoice_;
};

}  // namespace vemo::gui
