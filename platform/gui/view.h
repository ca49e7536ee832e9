// The view tree: a frame owns views; a view has a rectangle in the frame,
// draws itself and may take the mouse. Controls (control.h) add a tag, a
// value and a listener.
#pragma once

#include <cstdint>

#include "platform/gui/draw_context.h"
#include "platform/gui/geometry.h"

namespace vemo::gui {

class Frame;

enum MouseButton : int { kNoButton = 0, kLeftButton = 1, kMiddleButton = 2, kRightButton = 3 };

enum Modifier : uint32_t { kShift = 1, kControl = 2, kAlt = 4 };

struct MouseEvent {
  Point where;             // frame coordinates
  int button = kNoButton;  // the button pressed or released; for moves, the first held
  uint32_t modifiers = 0;
  bool leftHeld = false;  // the left button is down (moves)
};

enum class Cursor { Default, VerticalResize, Hand };

class View {
 public:
  explicit View(const Rect& rect) : rect_(rect) {}
  virtual ~View() = default;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  const Rect& rect() const { return rect_; }
  Frame* frame() const { return frame_; }

  virtual void draw(DrawContext& context) = 0;

  // A press inside the view. Answering true captures the mouse: moves and
  // the release go to this view until the release.
  virtual bool onMouseDown(const MouseEvent&) { return false; }
  virtual void onMouseMove(const MouseEvent&) {}
  virtual void onMouseUp(const MouseEvent&) {}
  // Wheel steps (positive away from the user); true when used.
  virtual bool onWheel(const MouseEvent&, float) { return false; }

  // Marks the view's rectangle for redraw.
  void invalid();
  // Asks the window for a cursor while the mouse is over or captured by us.
  void setCursor(Cursor cursor);

 private:
  friend class Frame;
  Rect rect_;
  Frame* frame_ = nullptr;
};

}  // namespace vemo::gui
