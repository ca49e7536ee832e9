// A top-level X window that holds a plug-in's editor for vemo-host: the
// plug-in gets it as the parent of its own window. The connection is the
// host's own, apart from the plug-in's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct xcb_connection_t xcb_connection_t;

namespace vemo::host {

class EditorWindow {
 public:
  // Null (with why in error) when no display can be reached.
  static std::unique_ptr<EditorWindow> open(int width, int height, const std::string& title,
                                            std::string& error);
  ~EditorWindow();
  EditorWindow(const EditorWindow&) = delete;
  EditorWindow& operator=(const EditorWindow&) = delete;

  uint32_t id() const { return window_; }
  void resize(int width, int height);
  // Handles waiting events for up to timeoutMs; false once the user closed
  // the window.
  bool pump(int timeoutMs);
  // The window's pixels as shown (its children included), opaque ARGB32.
  bool capture(std::vector<uint32_t>& pixels, int& width, int& height);

 private:
  EditorWindow() = default;
  xcb_connection_t* connection_ = nullptr;
  uint32_t window_ = 0;
  uint32_t deleteAtom_ = 0;
  bool closed_ = false;
};

}  // namespace vemo::host
