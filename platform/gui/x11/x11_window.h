// The X11 backend: a frame shown in a child window of the host's window,
// through an xcb connection of our own (made at open, never before), with
// an event thread of our own. The thread blocks until an X event, a redraw
// request or (only while the host has not called idle) the 40 ms tick.
//
// Everything X goes through the event thread: creating the window (lazily,
// retried until the host's parent window exists on the server), reading
// events, drawing the dirty region into an image and presenting it with
// xcb-shm (put_image in pieces of at most 256 KiB where shared memory is not
// available), cursors and popup menus. The thread runs the frame's handlers
// with the kit lock held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/gui/frame_host.h"

namespace vemo::gui {

class Frame;

struct X11Statistics {
  uint64_t presents = 0;  // present operations (each may cover several rectangles)
  uint64_t pixelsPresented = 0;
  uint64_t ticks = 0;
  bool sharedMemory = false;  // presenting through xcb-shm
  bool created = false;       // the window exists
};

class X11Window : public FrameHost {
 public:
  // Called on the event thread, without the kit lock, every 40 ms while the
  // host has not called idle (hostIdled) yet.
  using Tick = std::function<void()>;

  // Connects to the display (DISPLAY) and starts the event thread; the
  // window follows as soon as parent exists. Use under the kit lock.
  // Answers null when no display can be reached.
  static std::unique_ptr<X11Window> open(Frame& frame, uint32_t parent, Tick tick);
  // Stops the thread (call without the kit lock), destroys the window and
  // closes the connection.
  ~X11Window() override;

  // The host called idle: from now on the thread does not tick.
  void hostIdled();
  X11Statistics statistics() const;
  uint32_t windowId() const;

  void setCursor(Cursor cursor) override;
  void popupMenu(const Menu& menu, Point where, std::function<void(int)> onChoice) override;
  void dirtied() override;

  struct Impl;

 private:
  explicit X11Window(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vemo::gui
