/*
 * Shows a frame in a child X window through its own xcb connection, driven by its own event
 * thread. X11Window::open connects and starts the thread. Impl::run then loops: it retries
 * creating the window until the parent exists, drains and dispatches events under the kit lock,
 * draws the frame's dirty rectangles into an image and presents them, then sleeps in poll on the
 * connection and an eventfd. setCursor, dirtied and the destructor write that eventfd to wake the
 * loop early. Presentation goes through shared memory when the server accepts a segment and
 * through chunked put_image copies otherwise. Counters sit under their own mutex so statistics()
 * can read them while the thread runs.
 */
#include "platform/gui/x11/x11_window.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/frame.h"
#include "platform/gui/image.h"
#include "platform/gui/kit_lock.h"
#include "platform/gui/x11/x11_menu.h"

namespace vemo::gui {

namespace {

// Interval between ticks while ticking; it is also how often window creation is retried before the
// parent exists.
constexpr int kTickMilliseconds = 40;
// Upper bound for one put_image request's pixel data; putInPieces splits larger rectangles into
// bands of rows below it.
constexpr size_t kMaxPutImageBytes = 256 * 1024;

// Glyphs of the X cursor font.
constexpr uint16_t kGlyphLeftPointer = 68;
constexpr uint16_t kGlyphVerticalArrows = 116;
constexpr uint16_t kGlyphHand = 60;

// Only Shift, Control and Mod1 are translated, with Mod1 taken as Alt; every other modifier bit is
// dropped.
uint32_t modifiersOf(uint16_t state) {
  uint32_t modifiers = 0;
  if (state & XCB_MOD_MASK_SHIFT) modifiers |= kShift;
  if (state & XCB_MOD_MASK_CONTROL) modifiers |= kControl;
  if (state & XCB_MOD_MASK_1) modifiers |= kAlt;
  return modifiers;
}

}  // namespace

// State shared by the public X11Window and the event thread; X resources are created and destroyed
// here, and the fields written by run are read elsewhere only under the kit lock.
struct X11Window::Impl {
  Frame& frame;
  // The host's window id; it may not exist on the server yet, which is why creation is retried.
  uint32_t parent;
  Tick tick;
  xcb_connection_t* connection = nullptr;
  const xcb_screen_t* screen = nullptr;
  xcb_visualid_t visual = 0;
  xcb_window_t window = 0;
  xcb_colormap_t colormap = 0;
  xcb_gcontext_t gc = 0;
  xcb_font_t cursorFont = 0;
  // Indexed by the Cursor value, so the glyph order in tryCreate must follow that enum's order.
  xcb_cursor_t cursors[3] = {};
  Cursor wantedCursor = Cursor::Default;
  Cursor shownCursor = Cursor::Default;
  // Set by setCursor and consumed by applyCursor; it stays set until the window exists, so a
  // cursor asked for early is applied once it does.
  bool cursorChanged = false;

  // The image the frame draws into: shared memory when the server takes it.
  std::unique_ptr<Image> image;
  // Set only while a segment is attached to both this process and the server; shmAddress doubles
  // as the "shared memory in use" flag.
  int shmId = -1;
  uint8_t* shmAddress = nullptr;
  xcb_shm_seg_t shmSegment = 0;
  std::vector<uint8_t> putBuffer;

  std::unique_ptr<X11MenuStack> menus;

  // eventfd that other threads write to interrupt the poll in run; its counter is drained after
  // each wake.
  int wakeFd = -1;
  std::thread thread;
  std::atomic<bool> stopping{false};
  std::atomic<bool> hostIdles{false};
  // Deadline of the next tick; only consulted while ticking.
  std::chrono::steady_clock::time_point nextTick;

  mutable std::mutex statisticsLock;
  X11Statistics statistics;

  Impl(Frame& f, uint32_t p, Tick t) : frame(f), parent(p), tick(std::move(t)) {}

  // The write can fail only when the eventfd counter would overflow, and then the fd is already
  // readable, so the result is ignored.
  void wake() {
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wakeFd, &one, sizeof one);
  }

  // Nothing is retried except XCB_CONN_ERROR: attempt 0 connects at once, and attempts 1 to 4
  // first disconnect and sleep 40, 80, 160 and 320 ms.
  bool connect() {
    int screenNumber = 0;
    // A busy server may refuse a connection for a moment (its listen queue
    // is full): try a few times before giving up.
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (connection != nullptr) {
        xcb_disconnect(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(20 << attempt));
      }
      connection = xcb_connect(nullptr, &screenNumber);
      if (xcb_connection_has_error(connection) != XCB_CONN_ERROR) break;
    }
    // Any error left after the attempts, of any kind, fails the open.
    if (xcb_connection_has_error(connection)) return false;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Advances to the screen number parsed from DISPLAY; if that screen is not listed, the
    // connection is rejected.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0) return false;
    screen = it.data;
    // A 24-bit true-colour visual: cairo's ARGB32 words are its pixels.
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
      if (d.data->depth != 24) continue;
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
           xcb_visualtype_next(&v)) {
        if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
            v.data->green_mask == 0xFF00 && v.data->blue_mask == 0xFF) {
          visual = v.data->visual_id;
          break;
        }
      }
      if (visual != 0) break;
    }
    // LSB-first byte order is needed as well, or the in-memory ARGB words would reach the server
    // with their bytes swapped.
    if (visual == 0 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    // Non-blocking, so draining it in run never stalls once the counter is zero.
    wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return wakeFd >= 0;
  }

  // Creates the window once the parent exists; false to try again later.
  bool tryCreate() {
    // Fetching the parent's geometry is only an existence test; a null reply means the parent is
    // missing and run will try again after a tick.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, parent), nullptr);
    if (geometry == nullptr) return false;
    free(geometry);
    colormap = xcb_generate_id(connection);
    xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    window = xcb_generate_id(connection);
    const uint32_t mask =
        XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    const uint32_t values[] = {XCB_BACK_PIXMAP_NONE, 0,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                               colormap};
    // The checked request makes a vanished parent a reported error here instead of an asynchronous
    // one; the colormap made just before is released on that path.
    xcb_void_cookie_t made = xcb_create_window_checked(
        connection, 24, window, parent, 0, 0, static_cast<uint16_t>(frame.width()),
        static_cast<uint16_t>(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, mask,
        values);
    if (xcb_generic_error_t* error = xcb_request_check(connection, made)) {
      free(error);  // the parent went away between the two requests
      xcb_free_colormap(connection, colormap);
      colormap = 0;
      window = 0;
      return false;
    }
    gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, window, 0, nullptr);
    cursorFont = xcb_generate_id(connection);
    // The mask of each cursor is the glyph after its shape, as in the standard cursor font; the
    // foreground is black and the background white.
    xcb_open_font(connection, cursorFont, 6, "cursor");
    const uint16_t glyphs[3] = {kGlyphLeftPointer, kGlyphVerticalArrows, kGlyphHand};
    for (int i = 0; i < 3; ++i) {
      cursors[i] = xcb_generate_id(connection);
      xcb_create_glyph_cursor(connection, cursors[i], cursorFont, cursorFont, glyphs[i],
                              glyphs[i] + 1, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
    }
    // The image must exist before the map, because the first Expose leads to drawing into it.
    makeImage();
    menus = std::make_unique<X11MenuStack>(connection, screen, visual, colormap);
    xcb_map_window(connection, window);
    xcb_flush(connection);
    // Marks the whole frame dirty so the first redraw paints everything, whatever arrives as
    // Expose.
    frame.invalidateAll();
    std::lock_guard lock(statisticsLock);
    statistics.created = true;
    return true;
  }

  void makeImage() {
    const int width = frame.width();
    const int height = frame.height();
    // Four bytes per pixel with no padding; for 800 x 600 that is 1,920,000 bytes, and the stride
    // passed below is width * 4 to match.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    // Setting VEMO_GUI_NO_SHM forces the put_image path even when the extension is present.
    if (shm != nullptr && shm->present && std::getenv("VEMO_GUI_NO_SHM") == nullptr) {
      shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      if (shmId >= 0) {
        void* address = shmat(shmId, nullptr, 0);
        if (address != reinterpret_cast<void*>(-1)) {
          shmSegment = xcb_generate_id(connection);
          // The attach is checked synchronously so that a refusal can still fall back to a private
          // image here.
          xcb_generic_error_t* error = xcb_request_check(
              connection,
              xcb_shm_attach_checked(connection, shmSegment, static_cast<uint32_t>(shmId), 0));
          if (error == nullptr) {
            shmAddress = static_cast<uint8_t*>(address);
          } else {
            free(error);  // a remote display: no shared memory
            shmdt(address);
            shmSegment = 0;
          }
        }
        // Marking the segment for removal right away means the kernel frees it once both sides
        // have detached, even if the process dies.
        shmctl(shmId, IPC_RMID, nullptr);  // freed once both sides detach
      }
    }
    if (shmAddress != nullptr) {
      image = std::make_unique<Image>(shmAddress, width, height, width * 4);
    } else {
      image = std::make_unique<Image>(width, height);
    }
    std::lock_guard lock(statisticsLock);
    statistics.sharedMemory = shmAddress != nullptr;
  }

  void present(const std::vector<Rect>& rects) {
    uint64_t pixels = 0;
    for (const Rect& r : rects) {
      pixels += static_cast<uint64_t>(r.width()) * r.height();
      // Copies straight out of the segment at the rectangle's own offset, with the whole image
      // size as the source size.
      if (shmAddress != nullptr) {
        xcb_shm_put_image(connection, window, gc, static_cast<uint16_t>(image->width()),
                          static_cast<uint16_t>(image->height()), static_cast<uint16_t>(r.left),
                          static_cast<uint16_t>(r.top), static_cast<uint16_t>(r.width()),
                          static_cast<uint16_t>(r.height()), static_cast<int16_t>(r.left),
                          static_cast<int16_t>(r.top), 24, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, shmSegment,
                          0);
      } else {
        putInPieces(r);
      }
    }
    if (shmAddress != nullptr) {
      // The server reads the segment later: wait until it has, so the next
      // drawing cannot tear the picture.
      free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    } else {
      xcb_flush(connection);
    }
    std::lock_guard lock(statisticsLock);
    ++statistics.presents;
    statistics.pixelsPresented += pixels;
  }

  void putInPieces(const Rect& r) {
    const size_t rowBytes = static_cast<size_t>(r.width()) * 4;
    // Rows per request: width 1000 gives 4000-byte rows and 262144 / 4000 = 65 rows, i.e. 260,000
    // bytes; a row longer than the cap still goes out as one row.
    const int rowsPerPiece = std::max<int>(1, static_cast<int>(kMaxPutImageBytes / rowBytes));
    const uint8_t* pixels = image->pixels();
    for (int top = r.top; top < r.bottom; top += rowsPerPiece) {
      const int rows = std::min(rowsPerPiece, r.bottom - top);
      // A rectangle narrower than the image is not contiguous in the image, so its rows are packed
      // into putBuffer before sending.
      putBuffer.resize(rowBytes * rows);
      for (int y = 0; y < rows; ++y) {
        std::memcpy(&putBuffer[y * rowBytes],
                    pixels + static_cast<size_t>(top + y) * image->stride() + r.left * 4, rowBytes);
      }
      xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc,
                    static_cast<uint16_t>(r.width()), static_cast<uint16_t>(rows),
                    static_cast<int16_t>(r.left), static_cast<int16_t>(top), 0, 24,
                    static_cast<uint32_t>(putBuffer.size()), putBuffer.data());
    }
  }

  MouseEvent mouseEvent(int16_t x, int16_t y, uint16_t state, int button) const {
    MouseEvent event;
    event.where = {x, y};
    event.button = button;
    event.modifiers = modifiersOf(state);
    event.leftHeld = (state & XCB_BUTTON_MASK_1) != 0;
    return event;
  }

  // Handles one event of our window (kit lock held).
  void handle(xcb_generic_event_t* event) {
    // Masking with 0x7F clears the bit X sets on events delivered by SendEvent, so those are
    // dispatched like real ones.
    switch (event->response_type & 0x7F) {
      case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        if (e->window == window) {
          frame.invalidate({e->x, e->y, e->x + e->width, e->y + e->height});
        } else {
          // Expose events for other windows can only come from the popup menu windows.
          menus->expose(e->window);
        }
        break;
      }
      case XCB_BUTTON_PRESS: {
        auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
        if (e->event != window) break;
        // Buttons 4 and 5 are X's wheel up and down and become wheel steps of +1 and -1; buttons
        // above 5 are ignored.
        if (e->detail == 4 || e->detail == 5) {
          frame.wheel(mouseEvent(e->event_x, e->event_y, e->state, kNoButton),
                      e->detail == 4 ? 1.0f : -1.0f);
        } else if (e->detail <= 3) {
          frame.mouseDown(mouseEvent(e->event_x, e->event_y, e->state, e->detail));
        }
        break;
      }
      case XCB_BUTTON_RELEASE: {
        auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
        // Wheel buttons send releases too; limiting to 1 to 3 keeps those from reaching mouseUp.
        if (e->event == window && e->detail <= 3 && e->detail >= 1) {
          frame.mouseUp(mouseEvent(e->event_x, e->event_y, e->state, e->detail));
        }
        break;
      }
      case XCB_MOTION_NOTIFY: {
        auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        if (e->event == window)
          frame.mouseMove(mouseEvent(e->event_x, e->event_y, e->state, kNoButton));
        break;
      }
      default:
        break;
    }
  }

  void applyCursor() {
    // Returns before clearing the flag while no window exists, so the request waits for creation.
    if (!cursorChanged || window == 0) return;
    cursorChanged = false;
    if (wantedCursor == shownCursor) return;
    shownCursor = wantedCursor;
    const uint32_t cursor = cursors[static_cast<int>(wantedCursor)];
    xcb_change_window_attributes(connection, window, XCB_CW_CURSOR, &cursor);
  }

  // Reads every waiting event; moves are coalesced (only the last of a run
  // is handled). Answers false when the connection broke.
  bool drainEvents() {
    std::vector<xcb_generic_event_t*> events;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) events.push_back(event);
    if (events.empty()) return !xcb_connection_has_error(connection);
    std::lock_guard lock(kitLock());
    for (size_t i = 0; i < events.size(); ++i) {
      const uint8_t type = events[i]->response_type & 0x7F;
      const bool nextIsMotion =
          i + 1 < events.size() && (events[i + 1]->response_type & 0x7F) == XCB_MOTION_NOTIFY;
      if (menus && menus->owns(events[i])) {
        menus->handle(events[i]);
      } else if (!(type == XCB_MOTION_NOTIFY && nextIsMotion)) {
        handle(events[i]);
      }
      free(events[i]);
    }
    return !xcb_connection_has_error(connection);
  }

  void redraw() {
    std::lock_guard lock(kitLock());
    applyCursor();
    if (menus) menus->redraw();
    // Cursor and menus are updated even before the window exists; the frame is drawn only once it
    // does and has dirty rectangles.
    if (window == 0 || !frame.dirty()) return;
    const std::vector<Rect> drawn = frame.drawDirty(*image);
    present(drawn);
  }

  void run() {
    nextTick = std::chrono::steady_clock::now();
    while (!stopping.load()) {
      bool created;
      {
        std::lock_guard lock(kitLock());
        if (window == 0) tryCreate();
        created = window != 0;
      }
      if (!drainEvents()) break;
      redraw();
      // Ticking continues until the window exists even after the host idled, so creation keeps
      // being retried; the tick callback itself runs only while the host has not idled.
      const bool ticking = !hostIdles.load() || !created;
      if (ticking && std::chrono::steady_clock::now() >= nextTick) {
        nextTick = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTickMilliseconds);
        // Called without the kit lock, as the Tick type's contract requires.
        if (tick && !hostIdles.load()) tick();
        {
          std::lock_guard lock(statisticsLock);
          ++statistics.ticks;
        }
        redraw();
      }
      xcb_flush(connection);
      // Events read while presenting are already queued: handle them first.
      if (xcb_generic_event_t* queued = xcb_poll_for_queued_event(connection)) {
        std::lock_guard lock(kitLock());
        if (menus && menus->owns(queued)) {
          menus->handle(queued);
        } else {
          handle(queued);
        }
        free(queued);
        continue;
      }
      pollfd fds[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wakeFd, POLLIN, 0}};
      // With no ticks due, poll waits without a timeout until an X event or a wake.
      int timeout = -1;
      if (ticking) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            nextTick - std::chrono::steady_clock::now());
        timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
      }
      if (::poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
        uint64_t count = 0;
        // Reading resets the eventfd counter so the next poll blocks again.
        [[maybe_unused]] ssize_t got = ::read(wakeFd, &count, sizeof count);
      }
    }
  }

  // Resources are freed on the server only over a working connection; the reply round trip makes
  // sure those requests are processed before the disconnect.
  ~Impl() {
    if (connection != nullptr && !xcb_connection_has_error(connection)) {
      menus.reset();
      if (shmSegment != 0) xcb_shm_detach(connection, shmSegment);
      if (window != 0) xcb_destroy_window(connection, window);
      for (xcb_cursor_t cursor : cursors) {
        if (cursor != 0) xcb_free_cursor(connection, cursor);
      }
      if (cursorFont != 0) xcb_close_font(connection, cursorFont);
      if (gc != 0) xcb_free_gc(connection, gc);
      if (colormap != 0) xcb_free_colormap(connection, colormap);
      free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    // Reset again for a broken connection, where the block above was skipped; the image is
    // released before shmdt because it points into the segment.
    menus.reset();
    image.reset();
    if (shmAddress != nullptr) shmdt(shmAddress);
    if (connection != nullptr) xcb_disconnect(connection);
    if (wakeFd >= 0) ::close(wakeFd);
  }
};

std::unique_ptr<X11Window> X11Window::open(Frame& frame, uint32_t parent, Tick tick) {
  auto impl = std::make_unique<Impl>(frame, parent, std::move(tick));
  if (!impl->connect()) return nullptr;
  std::unique_ptr<X11Window> window(new X11Window(std::move(impl)));
  frame.setHost(window.get());
  // The thread captures a raw Impl pointer; this is sound because ~X11Window joins the thread
  // before impl_ is destroyed.
  Impl* raw = window->impl_.get();
  raw->thread = std::thread([raw] { raw->run(); });
  return window;
}

X11Window::X11Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

X11Window::~X11Window() {
  impl_->stopping.store(true);
  // Wakes the poll so the loop sees stopping without waiting for an event or tick.
  impl_->wake();
  if (impl_->thread.joinable()) impl_->thread.join();
  // The host is cleared only after the join, so the thread never runs frame handlers against a
  // half-destroyed host.
  impl_->frame.setHost(nullptr);
}

void X11Window::hostIdled() { impl_->hostIdles.store(true); }

X11Statistics X11Window::statistics() const {
  std::lock_guard lock(impl_->statisticsLock);
  return impl_->statistics;
}

uint32_t X11Window::windowId() const {
  std::lock_guard lock(kitLock());
  // window is written by the event thread under the kit lock, so it is read under the same lock.
  return impl_->window;
}

void X11Window::setCursor(Cursor cursor) {
  impl_->wantedCursor = cursor;
  impl_->cursorChanged = true;
  // The cursor is only recorded here; the event thread applies it on its next redraw.
  impl_->wake();
}

void X11Window::popupMenu(const Menu& menu, Point where, std::function<void(int)> onChoice) {
  // With no window yet the menu cannot open, and the caller is answered at once with -1.
  if (impl_->menus == nullptr || impl_->window == 0) {
    if (onChoice) onChoice(-1);
    return;
  }
  impl_->menus->open(menu, impl_->window, where, std::move(onChoice));
}

// Only wakes the thread; it draws whatever the frame reports dirty on its next redraw.
void X11Window::dirtied() { impl_->wake(); }

}  // namespace vemo::gui
