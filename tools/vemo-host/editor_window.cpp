/*
 * Opens its own X connection, creates and maps a top-level window for a plug-in editor, and serves
 * it with event pumping, resizing and pixel capture. open registers WM_DELETE_WINDOW so a close
 * from the window manager arrives as a message; pump turns that message, or the window's
 * destruction, into closed_, which ends every later pump and keeps the destructor from sending its
 * own destroy request.
 */
#include "tools/vemo-host/editor_window.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace vemo::host {

namespace {

// Creates the atom if the server lacks it; a failed reply gives XCB_ATOM_NONE. xcb replies are
// released with free.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
      nullptr);
  if (reply == nullptr) return XCB_ATOM_NONE;
  const xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

}  // namespace

std::unique_ptr<EditorWindow> EditorWindow::open(int width, int height, const std::string& title,
                                                 std::string& error) {
  std::unique_ptr<EditorWindow> window(new EditorWindow());
  int screenNumber = 0;
  window->connection_ = xcb_connect(nullptr, &screenNumber);
  // On failure the half-made window is dropped, and its destructor disconnects the failed
  // connection.
  if (xcb_connection_has_error(window->connection_)) {
    error = "cannot reach the X display (is DISPLAY set?)";
    return nullptr;
  }
  xcb_connection_t* c = window->connection_;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  // Walks to the screen xcb_connect named from the display; the rem check stops at the last
  // screen.
  for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
  const xcb_screen_t* screen = it.data;
  window->window_ = xcb_generate_id(c);
  // Black background, plus structure and exposure events, so pump hears of the window's
  // destruction.
  const uint32_t values[] = {screen->black_pixel,
                             XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window->window_, screen->root, 0, 0,
                    static_cast<uint16_t>(width > 0 ? width : 320),
                    static_cast<uint16_t>(height > 0 ? height : 200), 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window->window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                      8, static_cast<uint32_t>(title.size()), title.data());
  window->deleteAtom_ = internAtom(c, "WM_DELETE_WINDOW");
  const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
  // WM_PROTOCOLS lists WM_DELETE_WINDOW, so the window manager asks by client message rather than
  // killing the client.
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window->window_, protocols, XCB_ATOM_ATOM, 32, 1,
                      &window->deleteAtom_);
  xcb_map_window(c, window->window_);
  xcb_flush(c);
  return window;
}

EditorWindow::~EditorWindow() {
  if (connection_ != nullptr) {
    if (!closed_ && !xcb_connection_has_error(connection_))
      xcb_destroy_window(connection_, window_);
    xcb_disconnect(connection_);
  }
}

void EditorWindow::resize(int width, int height) {
  const uint32_t size[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
  xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                       size);
  xcb_flush(connection_);
}

bool EditorWindow::pump(int timeoutMs) {
  if (closed_ || xcb_connection_has_error(connection_)) return false;
  pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
  ::poll(&fd, 1, timeoutMs);
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The top bit marks events sent by another client, so it is cleared before comparing types.
    const uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CLIENT_MESSAGE) {
      auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
      if (message->data.data32[0] == deleteAtom_) closed_ = true;
    } else if (type == XCB_DESTROY_NOTIFY) {
      if (reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_) closed_ = true;
    }
    free(event);
  }
  return !closed_ && !xcb_connection_has_error(connection_);
}

bool EditorWindow::capture(std::vector<uint32_t>& pixels, int& width, int& height) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
  if (geometry == nullptr) return false;
  width = geometry->width;
  height = geometry->height;
  const uint8_t depth = geometry->depth;
  free(geometry);
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      connection_,
      xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0,
                    static_cast<uint16_t>(width), static_cast<uint16_t>(height), ~0u),
      nullptr);
  if (image == nullptr) return false;
  const int length = xcb_get_image_data_length(image);
  const uint8_t* data = xcb_get_image_data(image);
  // Only 24- and 32-bit depths are read as four bytes per pixel, and the data must cover the whole
  // window: 640×480 needs 1,228,800 bytes.
  const bool usable = (depth == 24 || depth == 32) && length >= width * height * 4;
  if (usable) {
    pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(pixels.data(), data, pixels.size() * 4);
    for (uint32_t& p : pixels) p |= 0xFF000000u;  // opaque
  }
  free(image);
  return usable;
}

}  // namespace vemo::host
