// Popup menus of the X11 backend: each level an override-redirect window
// drawn with cairo, the pointer and keyboard grabbed while a menu is open.
// Used by X11Window on its event thread, with the kit lock held.
#pragma once

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/image.h"
#include "platform/gui/menu.h"

namespace vemo::gui {

class X11MenuStack {
 public:
  X11MenuStack(xcb_connection_t* connection, const xcb_screen_t* screen, xcb_visualid_t visual,
               xcb_colormap_t colormap);
  ~X11MenuStack();

  // Opens menu at where in owner's coordinates; a menu already open is
  // dismissed first.
  void open(const Menu& menu, xcb_window_t owner, Point where, std::function<void(int)> onChoice);
  bool isOpen() const { return !levels_.empty(); }
  // The event belongs to an open menu (its windows or the grab).
  bool owns(const xcb_generic_event_t* event) const;
  void handle(const xcb_generic_event_t* event);
  void expose(xcb_window_t window);
  void redraw();

  // Entry geometry, shared with the tests of the look.
  static constexpr int kEntryHeight = 20;
  static constexpr int kSeparatorHeight = 7;

 private:
  struct Level {
    Menu menu;
    xcb_window_t window = 0;
    Rect bounds;  // root coordinates
    int hover = -1;
    bool needsDraw = true;
    std::unique_ptr<Image> image;
  };
  void openLevel(const Menu& menu, Point rootTopLeft);
  void closeFrom(size_t level);
  void finish(int id);
  // The level and entry at a root position; level -1 outside every menu.
  std::pair<int, int> hit(Point root) const;
  void draw(Level& level);

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_;
  xcb_visualid_t visual_;
  xcb_colormap_t colormap_;
  xcb_gcontext_t gc_ = 0;
  std::vector<Level> levels_;
  std::function<void(int)> onChoice_;
  bool pointerMoved_ = false;
};

}  // namespace vemo::gui
