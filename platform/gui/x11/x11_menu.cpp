/*
 * Shows a Menu as a stack of override-redirect X windows, one per open level; each level is drawn
 * with cairo into its own Image and copied to its window with put_image. open translates the
 * position to root coordinates, opens the top level and grabs the pointer and keyboard to its
 * window. The event loop must pass every event for which owns answers true to handle, and must
 * call redraw so that levels marked by expose or by a hover change get repainted. Hovering an
 * enabled entry that has a submenu opens the next level beside it and closes deeper ones. finish
 * tears down every level, releases the grabs and calls the choice callback once.
 */
#include "platform/gui/x11/x11_menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gui/draw_context.h"

namespace vemo::gui {

namespace {

const Font kMenuFont{"Arial", 12.0, false};
const Colour kBackground{38, 40, 44, 255};
const Colour kBorder{90, 94, 100, 255};
const Colour kHover{62, 98, 150, 255};
const Colour kText{232, 232, 232, 255};
const Colour kDisabled{120, 120, 124, 255};
// Leaves room on the left for the check mark, which is drawn between x 7 and 15.
constexpr int kTextLeft = 22;
constexpr uint8_t kEscapeKeycode = 9;  // on every X server with an evdev or xfree86 keymap

int entryHeight(const MenuEntry& entry) {
  return entry.separator ? X11MenuStack::kSeparatorHeight : X11MenuStack::kEntryHeight;
}

}  // namespace

X11MenuStack::X11MenuStack(xcb_connection_t* connection, const xcb_screen_t* screen,
                           xcb_visualid_t visual, xcb_colormap_t colormap)
    : connection_(connection), screen_(screen), visual_(visual), colormap_(colormap) {}

X11MenuStack::~X11MenuStack() {
  // Destroying the stack with a menu open still answers the callback, with -1.
  if (!levels_.empty()) finish(-1);
  if (gc_ != 0) xcb_free_gc(connection_, gc_);
}

void X11MenuStack::open(const Menu& menu, xcb_window_t owner, Point where,
                        std::function<void(int)> onChoice) {
  // The old menu is finished before the new callback is stored, because finish calls whatever is
  // in onChoice_.
  if (!levels_.empty()) finish(-1);
  onChoice_ = std::move(onChoice);
  pointerMoved_ = false;
  // A round trip to the server; without a reply, the frame coordinates are used unchanged.
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
      connection_,
      xcb_translate_coordinates(connection_, owner, screen_->root, static_cast<int16_t>(where.x),
                                static_cast<int16_t>(where.y)),
      nullptr);
  Point root = where;
  if (at != nullptr) {
    root = {at->dst_x, at->dst_y};
    free(at);
  }
  openLevel(menu, root);
  // An empty menu opens no level, and its callback runs at once with -1.
  if (levels_.empty()) {
    finish(-1);
    return;
  }
  const uint16_t mask =
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
  // Both grabs go to the first level's window, so every pointer and key event comes to the menu
  // while it is open.
  xcb_grab_pointer(connection_, 0, levels_[0].window, mask, XCB_GRAB_MODE_ASYNC,
                   XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
  xcb_grab_keyboard(connection_, 0, levels_[0].window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                    XCB_GRAB_MODE_ASYNC);
  xcb_flush(connection_);
}

void X11MenuStack::openLevel(const Menu& menu, Point rootTopLeft) {
  if (menu.entries.empty()) return;
  // A 1×1 image only gives the context a surface to measure text against.
  Image measure(1, 1);
  DrawContext context(measure);
  // The minimum width is 80; the starting height of 2 covers the one-pixel border at top and
  // bottom. Each width adds the text margin and 24 pixels on the right for the submenu arrow.
  int width = 80;
  int height = 2;
  for (const MenuEntry& entry : menu.entries) {
    width = std::max(width,
                     static_cast<int>(context.textWidth(entry.text, kMenuFont)) + kTextLeft + 24);
    height += entryHeight(entry);
  }
  // Keep the menu on the screen.
  Point at = rootTopLeft;
  // With a screen width of 1920, a menu width of 150 and x = 1850, x becomes 1770; a menu wider
  // than the screen goes to 0.
  at.x = std::clamp(at.x, 0, std::max(0, screen_->width_in_pixels - width));
  at.y = std::clamp(at.y, 0, std::max(0, screen_->height_in_pixels - height));

  Level level;
  level.menu = menu;
  level.bounds = {at.x, at.y, at.x + width, at.y + height};
  level.image = std::make_unique<Image>(width, height);
  level.window = xcb_generate_id(connection_);
  const uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT |
                        XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
  // XCB takes the values in the mask's bit order: back pixmap, border pixel, override redirect (1
  // keeps the window manager from placing or decorating it), event mask, colormap.
  const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0, 1,
                             XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                 XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                             colormap_};
  xcb_create_window(connection_, 24, level.window, screen_->root, static_cast<int16_t>(at.x),
                    static_cast<int16_t>(at.y), static_cast<uint16_t>(width),
                    static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual_, mask,
                    values);
  // One graphics context, created from the first level's window, serves every level.
  if (gc_ == 0) {
    gc_ = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc_, level.window, 0, nullptr);
  }
  xcb_map_window(connection_, level.window);
  levels_.push_back(std::move(level));
}

// Closes the level at this index and every deeper one, deepest first.
void X11MenuStack::closeFrom(size_t level) {
  while (levels_.size() > level) {
    xcb_destroy_window(connection_, levels_.back().window);
    levels_.pop_back();
  }
}

// Windows are destroyed and the grabs released before the callback runs, and the callback is moved
// out first, so the callback can open another menu.
void X11MenuStack::finish(int id) {
  closeFrom(0);
  xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
  xcb_ungrab_keyboard(connection_, XCB_CURRENT_TIME);
  xcb_flush(connection_);
  auto onChoice = std::move(onChoice_);
  onChoice_ = nullptr;
  if (onChoice) onChoice(id);
}

bool X11MenuStack::owns(const xcb_generic_event_t* event) const {
  if (levels_.empty()) return false;
  // Masking with 0x7F clears the flag X sets on events sent with SendEvent.
  switch (event->response_type & 0x7F) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY:
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
      return true;  // grabbed
    case XCB_EXPOSE: {
      const auto* e = reinterpret_cast<const xcb_expose_event_t*>(event);
      return std::any_of(levels_.begin(), levels_.end(),
                         [e](const Level& l) { return l.window == e->window; });
    }
    default:
      return false;
  }
}

// Searches the deepest level first, since a submenu overlaps its parent's edge. The answer is the
// level and entry; the entry is -1 on a level's border, and both are -1 outside every level. The
// rows start at top + 1 to match the border in draw.
std::pair<int, int> X11MenuStack::hit(Point root) const {
  for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i) {
    const Level& level = levels_[i];
    if (!level.bounds.contains(root)) continue;
    int y = level.bounds.top + 1;
    for (size_t e = 0; e < level.menu.entries.size(); ++e) {
      const int h = entryHeight(level.menu.entries[e]);
      if (root.y >= y && root.y < y + h) return {i, static_cast<int>(e)};
      y += h;
    }
    return {i, -1};
  }
  return {-1, -1};
}

void X11MenuStack::handle(const xcb_generic_event_t* event) {
  switch (event->response_type & 0x7F) {
    case XCB_EXPOSE:
      expose(reinterpret_cast<const xcb_expose_event_t*>(event)->window);
      return;
    case XCB_KEY_PRESS:
      if (reinterpret_cast<const xcb_key_press_event_t*>(event)->detail == kEscapeKeycode)
        finish(-1);
      return;
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      pointerMoved_ = true;
      // The event's root coordinates are used because level bounds are in root coordinates.
      const auto [levelIndex, entryIndex] = hit({e->root_x, e->root_y});
      if (levelIndex < 0) return;
      Level& level = levels_[levelIndex];
      if (level.hover != entryIndex) {
        level.hover = entryIndex;
        level.needsDraw = true;
        // Deeper levels are closed on every hover change, before a submenu for the new entry is
        // opened.
        closeFrom(static_cast<size_t>(levelIndex) + 1);
        if (entryIndex >= 0) {
          const MenuEntry& entry = level.menu.entries[entryIndex];
          if (entry.submenu && entry.enabled) {
            int y = level.bounds.top + 1;
            for (int k = 0; k < entryIndex; ++k) y += entryHeight(level.menu.entries[k]);
            // Copied because openLevel pushes onto levels_, which can reallocate it and leave both
            // level and entry dangling.
            const Menu submenu = *entry.submenu;
            // The submenu overlaps the parent's right edge by 2 pixels and starts one pixel above
            // the row, so its first entry lines up with the hovered one.
            openLevel(submenu, {level.bounds.right - 2, y - 1});
          }
        }
      }
      return;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
      const bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
      // Buttons above 3 are wheel steps in X and are ignored.
      if (e->detail > 3) return;  // wheel
      const auto [levelIndex, entryIndex] = hit({e->root_x, e->root_y});
      if (levelIndex < 0) {
        if (press) finish(-1);  // a press outside dismisses
        return;
      }
      // The release of the press that opened the menu chooses nothing
      // until the pointer has moved.
      if (!press && !pointerMoved_) return;
      if (entryIndex < 0) return;
      const MenuEntry& entry = levels_[levelIndex].menu.entries[entryIndex];
      // Separators, disabled entries and submenu parents leave the menu open.
      if (entry.separator || !entry.enabled || entry.submenu) return;
      finish(entry.id);
      return;
    }
    default:
      return;
  }
}

// Only marks the level; painting waits for redraw.
void X11MenuStack::expose(xcb_window_t window) {
  for (Level& level : levels_) {
    if (level.window == window) level.needsDraw = true;
  }
}

void X11MenuStack::redraw() {
  for (Level& level : levels_) {
    if (level.needsDraw) draw(level);
  }
}

void X11MenuStack::draw(Level& level) {
  level.needsDraw = false;
  Image& image = *level.image;
  {
    DrawContext context(image);
    const Rect all{0, 0, image.width(), image.height()};
    context.fillRect(all, kBackground);
    context.strokeRect(all, kBorder);
    int y = 1;
    for (size_t i = 0; i < level.menu.entries.size(); ++i) {
      const MenuEntry& entry = level.menu.entries[i];
      const int h = entryHeight(entry);
      const Rect row{1, y, image.width() - 1, y + h};
      if (entry.separator) {
        context.drawLine({6, y + h / 2}, {image.width() - 7, y + h / 2}, kBorder);
      } else {
        // The hover index can rest on a disabled entry, but such an entry is never highlighted.
        const bool hover = static_cast<int>(i) == level.hover && entry.enabled;
        if (hover) context.fillRect(row, kHover);
        const Colour colour = entry.enabled ? kText : kDisabled;
        if (entry.checked) {
          const int cy = y + h / 2;
          // The check mark is two strokes: a short one down-right, then a longer one up-right.
          context.drawLine({7, cy}, {10, cy + 3}, colour, 2.0);
          context.drawLine({10, cy + 3}, {15, cy - 4}, colour, 2.0);
        }
        context.drawText(entry.text, {kTextLeft, y, image.width() - 16, y + h}, kMenuFont, colour,
                         Align::Left);
        if (entry.submenu) {
          const int cx = image.width() - 10;
          const int cy = y + h / 2;
          context.drawLine({cx - 2, cy - 4}, {cx + 2, cy}, colour, 1.5);
          context.drawLine({cx + 2, cy}, {cx - 2, cy + 4}, colour, 1.5);
        }
      }
      y += h;
    }
  }
  // Rows are copied into a packed buffer because the cairo stride may be wider than width × 4,
  // while the put_image data below is addressed in rows of exactly rowBytes.
  const size_t bytes = static_cast<size_t>(image.width()) * image.height() * 4;
  std::vector<uint8_t> data(bytes);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(&data[static_cast<size_t>(y) * image.width() * 4],
                image.pixels() + static_cast<size_t>(y) * image.stride(),
                static_cast<size_t>(image.width()) * 4);
  }
  // Menus are small (a few KiB); larger ones go in pieces of rows.
  const size_t rowBytes = static_cast<size_t>(image.width()) * 4;
  // Each request is kept to about 256 KiB; a width of 200 gives 800-byte rows and 327 rows per
  // piece.
  const int rowsPerPiece = std::max<int>(1, static_cast<int>((256 * 1024) / rowBytes));
  for (int top = 0; top < image.height(); top += rowsPerPiece) {
    const int rows = std::min(rowsPerPiece, image.height() - top);
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, level.window, gc_,
                  static_cast<uint16_t>(image.width()), static_cast<uint16_t>(rows), 0,
                  static_cast<int16_t>(top), 0, 24, static_cast<uint32_t>(rows * rowBytes),
                  &data[static_cast<size_t>(top) * rowBytes]);
  }
  // Sends the queued requests to the server now.
  xcb_flush(connection_);
}

}  // namespace vemo::gui
