/*
 * Implements the frame: views attach to it, report damage through invalidate, are repainted over
 * the background by drawRect and drawDirty, and receive mouse events routed by position or by
 * capture. The dirty list is the state shared by invalidate and drawDirty, and the host is told
 * only when that list goes from empty to non-empty, so the host must call drawDirty for the next
 * notification to come. Capture is taken when a view answers true to onMouseDown and is dropped on
 * release or mouseLost.
 */
#include "platform/gui/frame.h"

#include <cairo.h>

namespace vemo::gui {

namespace {
// Once there are more than this many rectangles, they all collapse into their union.
constexpr size_t kMaxDirtyRects = 8;
}

// Does nothing until the view has been added to a frame.
void View::invalid() {
  if (frame_ != nullptr) frame_->invalidate(rect_);
}

void View::setCursor(Cursor cursor) {
  if (frame_ != nullptr) frame_->setCursor(cursor);
}

Frame::Frame(int width, int height, BitmapRef background)
    : width_(width), height_(height), background_(std::move(background)) {
  invalidateAll();
}

Frame::~Frame() = default;

void Frame::adopt(std::unique_ptr<View> view) {
  // Set before invalidating, so the view's own invalid calls work from now on.
  view->frame_ = this;
  invalidate(view->rect());
  views_.push_back(std::move(view));
}

void Frame::invalidate(const Rect& rect) {
  // Clipped to the frame first, so empty or off-frame damage is dropped.
  Rect r = rect.intersect(bounds());
  if (r.empty()) return;
  const bool wasClean = dirty_.empty();
  // Merge with every rectangle it touches, until nothing more merges.
  for (bool merged = true; merged;) {
    merged = false;
    for (size_t i = 0; i < dirty_.size(); ++i) {
      // Merges when the rectangles overlap or when their union covers no more area than both
      // together: {0,0,10,10} and {10,0,20,10} only touch, but their union of 200 equals 100 +
      // 100, so they merge.
      if (dirty_[i].intersects(r) ||
          dirty_[i].unite(r).width() * dirty_[i].unite(r).height() <=
              dirty_[i].width() * dirty_[i].height() + r.width() * r.height()) {
        r = r.unite(dirty_[i]);
        dirty_.erase(dirty_.begin() + static_cast<long>(i));
        merged = true;
        // Restarts the scan, because the grown r may now meet rectangles that were checked
        // earlier.
        break;
      }
    }
  }
  dirty_.push_back(r);
  if (dirty_.size() > kMaxDirtyRects) {
    Rect all;
    for (const Rect& d : dirty_) all = all.unite(d);
    dirty_.assign(1, all);
  }
  // Only the first damage after a clean state wakes the host.
  if (wasClean && host_ != nullptr) host_->dirtied();
}

void Frame::drawRect(Image& target, const Rect& rect) {
  const Rect r = rect.intersect(bounds());
  if (r.empty()) return;
  DrawContext context(target);
  context.pushClip(r);
  if (background_) {
    // SOURCE copies the background pixels, alpha included, instead of blending them over what was
    // drawn before; OVER is restored for the views.
    cairo_set_operator(context.cairo(), CAIRO_OPERATOR_SOURCE);
    // The background is frame-sized and in frame coordinates, so the section at r's top-left lands
    // exactly on r.
    context.drawBitmap(*background_, r, {r.left, r.top});
    cairo_set_operator(context.cairo(), CAIRO_OPERATOR_OVER);
  } else {
    context.fillRect(r, {0, 0, 0, 255});
  }
  // Views are drawn in the order they were added, so later ones paint over earlier ones; this
  // matches viewAt searching from the back.
  for (auto& view : views_) {
    if (view->rect().intersects(r)) view->draw(context);
  }
  context.popClip();
}

std::vector<Rect> Frame::drawDirty(Image& target) {
  std::vector<Rect> drawn;
  // Emptying the list before drawing means invalidations made during the draw go into a fresh
  // list, wake the host again and are drawn on the next pass.
  drawn.swap(dirty_);
  for (const Rect& r : drawn) drawRect(target, r);
  return drawn;
}

View* Frame::viewAt(Point p) const {
  for (auto it = views_.rbegin(); it != views_.rend(); ++it) {
    if ((*it)->rect().contains(p)) return it->get();
  }
  return nullptr;
}

void Frame::mouseDown(const MouseEvent& event) {
  if (captured_ != nullptr) return;  // a second button while dragging: ignored
  View* view = viewAt(event.where);
  // Capture is taken only when the view accepts the press.
  if (view != nullptr && view->onMouseDown(event)) captured_ = view;
}

void Frame::mouseMove(const MouseEvent& event) {
  if (captured_ != nullptr) captured_->onMouseMove(event);
}

void Frame::mouseUp(const MouseEvent& event) {
  // Capture is cleared before the handler runs, so a press coming from inside the handler is not
  // ignored.
  View* view = captured_;
  captured_ = nullptr;
  if (view != nullptr) view->onMouseUp(event);
}

void Frame::mouseLost() {
  if (captured_ == nullptr) return;
  // A synthetic left release at (0,0) with no modifiers.
  MouseEvent release;
  release.button = kLeftButton;
  mouseUp(release);
}

void Frame::wheel(const MouseEvent& event, float steps) {
  // While the mouse is captured, the wheel goes to the captured view even outside its rectangle;
  // the view's answer is not used.
  View* view = captured_ != nullptr ? captured_ : viewAt(event.where);
  if (view != nullptr) view->onWheel(event, steps);
}

void Frame::setCursor(Cursor cursor) {
  // The host hears only about real changes.
  if (cursor == cursor_) return;
  cursor_ = cursor;
  if (host_ != nullptr) host_->setCursor(cursor);
}

}  // namespace vemo::gui
