// The root of a view tree: a background bitmap, the views on it, the dirty
// region, and mouse dispatch with capture. A frame knows nothing of windows;
// a FrameHost (X11 window, offscreen image) shows it and feeds it events.
//
// A frame and its views are used under the kit lock (kit_lock.h) only.
#pragma once

#include <memory>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/frame_host.h"
#include "platform/gui/image.h"
#include "platform/gui/view.h"

namespace vemo::gui {

class Frame {
 public:
  Frame(int width, int height, BitmapRef background);
  ~Frame();
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Rect bounds() const { return {0, 0, width_, height_}; }

  // Takes ownership; returns the view for the caller's own pointer.
  template <class V>
  V* add(std::unique_ptr<V> view) {
    V* raw = view.get();
    adopt(std::move(view));
    return raw;
  }

  void setHost(FrameHost* host) { host_ = host; }
  FrameHost* host() const { return host_; }

  // Dirty region: a few rectangles, merged when they overlap or grow many.
  void invalidate(const Rect& rect);
  void invalidateAll() { invalidate(bounds()); }
  bool dirty() const { return !dirty_.empty(); }
  // Draws the dirty region into target (frame-sized) and answers the
  // rectangles drawn, emptying the region.
  std::vector<Rect> drawDirty(Image& target);
  // Draws rect regardless of the dirty region.
  void drawRect(Image& target, const Rect& rect);

  // Mouse input in frame coordinates.
  void mouseDown(const MouseEvent& event);
  void mouseMove(const MouseEvent& event);
  void mouseUp(const MouseEvent& event);
  void wheel(const MouseEvent& event, float steps);
  // The mouse left the window (or the window lost it): drops any capture as
  // a release would.
  void mouseLost();

  void setCursor(Cursor cursor);
  Cursor cursor() const { return cursor_; }

  // The topmost view at a point, or null.
  View* viewAt(Point p) const;

 private:
  void adopt(std::unique_ptr<View> view);
  int width_;
  int height_;
  BitmapRef background_;
  std::vector<std::unique_ptr<View>> views_;
  std::vector<Rect> dirty_;
  View* captured_ = nullptr;
  FrameHost* host_ = nullptr;
  Cursor cursor_ = Cursor::Default;
};

}  // namespace vemo::gui
