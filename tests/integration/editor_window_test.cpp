// The effect editors in real X windows (run under Xvfb): opened through the
// VST interface into a window of ours, driven with xdotool as a user would,
// opened and closed many times, and unloaded with the editor open.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/vst/hosted_plugin.h"

namespace {

using namespace vst;
using namespace std::chrono_literals;

// One recorded host callback: opcode, parameter index, and the float argument, which for
// audioMasterAutomate carries the new value.
struct Call {
  int32_t opcode;
  int32_t index;
  float value;
};

// Records begin-edit, automate and end-edit calls in arrival order and returns 1 for each. The
// version query gets kVstVersion and everything else 0. The mutex guards calls, which may be
// appended off the test thread while the test reads them.
class RecordingHost : public HostContext {
 public:
  intptr_t onHostCall(AEffect*, int32_t opcode, int32_t index, intptr_t, void*,
                      float opt) override {
    if (opcode == audioMasterVersion) return kVstVersion;
    if (opcode == audioMasterBeginEdit || opcode == audioMasterAutomate ||
        opcode == audioMasterEndEdit) {
      std::lock_guard lock(mutex);
      calls.push_back({opcode, index, opt});
      return 1;
    }
    return 0;
  }
  std::vector<Call> taken() {
    // Returns a copy made under the lock, so the test can inspect it while new calls still arrive.
    std::lock_guard lock(mutex);
    return calls;
  }
  std::mutex mutex;
  std::vector<Call> calls;
};

// Open sockets and threads of this process: an X connection is a socket.
int countEntries(const char* folder, const char* prefix) {
  // Counts the entries of a /proc folder, skipping dot names. With a prefix, it counts only
  // entries whose symlink target starts with it. It returns -1 when the folder cannot be opened.
  int count = 0;
  DIR* dir = opendir(folder);
  if (dir == nullptr) return -1;
  while (dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (prefix == nullptr) {
      ++count;
      continue;
    }
    // The buffer is zeroed and readlink gets one byte less than its size, so the target is always
    // terminated even though readlink writes no terminator.
    char target[256] = {};
    const std::string path = std::string(folder) + "/" + entry->d_name;
    if (readlink(path.c_str(), target, sizeof target - 1) > 0 &&
        std::string(target).starts_with(prefix))
      ++count;
  }
  closedir(dir);
  return count;
}
int sockets() { return countEntries("/proc/self/fd", "socket:"); }
int threads() { return countEntries("/proc/self/task", nullptr); }

// The host's window that holds the editor.
class ParentWindow {
 public:
  ParentWindow() {
    // Xvfb under load refuses a connection now and then: try again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      connection = xcb_connect(nullptr, nullptr);
      if (!xcb_connection_has_error(connection)) break;
      xcb_disconnect(connection);
      // The wait doubles after each failed try: 50, 100, 200, 400, then 800 ms.
      std::this_thread::sleep_for(std::chrono::milliseconds(50 << attempt));
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    id = xcb_generate_id(connection);
    // A 600×160 window under the root, large enough for every editor in kEditors; the widest is
    // 584 and the tallest 142.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, id, screen->root, 0, 0, 600, 160, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(connection, id);
    // A round trip whose reply is thrown away. Waiting for it means the server has handled the
    // create and map requests before the editor is given this id.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  }
  ~ParentWindow() { xcb_disconnect(connection); }
  // The window id packed into a pointer, the form effEditOpen takes for its parent.
  void* handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
  // Windows of ours under the root, other than this one: open popup menus.
  int childrenOfRoot() {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // A failed query counts as 0. Tests only compare counts before and after an action, so only
    // the change matters.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr);
    const int count = tree != nullptr ? xcb_query_tree_children_length(tree) : 0;
    free(tree);
    return count;
  }
  xcb_connection_t* connection;
  xcb_window_t id;
};

// An effect's editor as a user meets it: its size, and a knob without a
// detent (its centre and parameter) that program 0 leaves at 0.
struct EditorUnderTest {
  const char* name;
  const char* path;
  // Expected right and bottom of the rect that effEditGetRect returns.
  int width;
  int height;
  // Knob centre in pixels, passed to xdotool relative to the parent window.
  int knobX;
  int knobY;
  int knobParameter;
};

// Named on its own because the step-menu test needs the Filter alone.
const EditorUnderTest kFilter{"Filter", FILTER_PLUGIN, 584, 140, 63, 74, 1};  // Freq
const EditorUnderTest kEditors[] = {
    kFilter,
    {"Reverb", REVERB_PLUGIN, 446, 114, 33, 74, 0},          // Pre Delay
    {"Delay", DELAY_PLUGIN, 466, 142, 33, 74, 0},            // Time
    {"Compressor", COMPRESSOR_PLUGIN, 477, 114, 33, 74, 0},  // Threshold
    {"Limiter", LIMITER_PLUGIN, 303, 114, 98, 68, 3},        // Release
    {"Flanger", FLANGER_PLUGIN, 354, 114, 83, 74, 1},        // Rate
    {"Chorus", CHORUS_PLUGIN, 306, 114, 82, 74, 1},          // Rate
};

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no DISPLAY there is no X server to reach, so each test in the suite is skipped instead
    // of failing.
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display (run under xvfb-run)";
  }
  std::unique_ptr<HostedPlugin> load(const EditorUnderTest& editor) {
    LoadResult result = HostedPlugin::load(editor.path, host);
    EXPECT_TRUE(result.plugin) << result.message;
    if (result.plugin) {
      result.plugin->open();
      result.plugin->setSampleRate(44100.0f);
      result.plugin->setBlockSize(256);
      result.plugin->resume();
    }
    return std::move(result.plugin);
  }
  // Calls idle as a host does, for a while.
  static void idleFor(HostedPlugin& plugin, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      // Dispatches effEditIdle about every 10 ms until the time runs out.
      plugin.dispatch(effEditIdle);
      std::this_thread::sleep_for(10ms);
    }
  }
  static void xdotool(const std::string& arguments) {
    // An ASSERT inside a void helper returns only from the helper. A failing xdotool still marks
    // the test failed.
    ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
  }
  RecordingHost host;
};

// What every editor passes.
class EditorWindows : public EditorWindow, public ::testing::WithParamInterface<EditorUnderTest> {
 protected:
  std::unique_ptr<HostedPlugin> load() { return EditorWindow::load(GetParam()); }
};

TEST_P(EditorWindows, NoXConnectionUntilTheEditorOpensAndNoneLeftAfterIt) {
  // Counted before loading, then again after audio is processed, to show that processing alone
  // opens no connection.
  const int before = sockets();
  auto plugin = load();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->hasFlag(effFlagsHasEditor));
  ERect* rect = nullptr;
  // effEditGetRect fills in a pointer to the plug-in's rect. It is asked before any editor has
  // opened.
  plugin->dispatch(effEditGetRect, 0, 0, &rect);
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->right, GetParam().width);
  EXPECT_EQ(rect->bottom, GetParam().height);
  std::vector<float> in(256, 0.1f), outL(256), outR(256);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {outL.data(), outR.data()};
  plugin->processReplacing(inputs, outputs, 256);
  EXPECT_EQ(sockets(), before) << "a plug-in whose editor never opened connected somewhere";

  ParentWindow parent;
  // Counted after the parent connects, so the test's own X socket is excluded. Opening must add
  // exactly one socket and one thread, and closing must remove both.
  const int withParent = sockets();
  const int threadsBefore = threads();
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent.handle()), 1);
  EXPECT_EQ(sockets(), withParent + 1);
  EXPECT_EQ(threads(), threadsBefore + 1);  // the event thread
  idleFor(*plugin, 100ms);
  plugin->dispatch(effEditClose);
  EXPECT_EQ(sockets(), withParent);
  EXPECT_EQ(threads(), threadsBefore);
}

TEST_P(EditorWindows, DragWithTheMouseMovesTheParameterAndTellsTheHostInOrder) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  ParentWindow parent;
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent.handle()), 1);
  // Gives the editor time to map and draw before input arrives.
  idleFor(*plugin, 300ms);
  const EditorUnderTest& editor = GetParam();
  const float before = plugin->getParameter(editor.knobParameter);
  const std::string window = " --window " + std::to_string(parent.id) + " ";
  // Builds xdotool arguments for a point dy pixels from the knob centre; a negative dy is above
  // it.
  auto at = [&](int dy) {
    return window + std::to_string(editor.knobX) + " " + std::to_string(editor.knobY + dy);
  };
  // Press on the knob, move up 25 then 50 pixels, then release. The sleeps keep each X event
  // separate.
  xdotool("mousemove" + at(0) + " sleep 0.1 mousedown 1 sleep 0.1 mousemove" + at(-25) +
          " sleep 0.1 mousemove" + at(-50) + " sleep 0.1 mouseup 1 sleep 0.1");
  idleFor(*plugin, 300ms);
  const float after = plugin->getParameter(editor.knobParameter);
  // 0.159 is 1 / 2π: one radian as a fraction of a full turn over the 0..1 range.
  EXPECT_NEAR(after - before, 0.159f, 0.01f);  // 50 pixels up: one radian
  const std::vector<Call> calls = host.taken();
  // At least begin, one automate and end are needed. Every call between the first and the last
  // must be an automate for the knob's parameter.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front().opcode, audioMasterBeginEdit);
  EXPECT_EQ(calls.back().opcode, audioMasterEndEdit);
  for (size_t i = 1; i + 1 < calls.size(); ++i) {
    EXPECT_EQ(calls[i].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[i].index, editor.knobParameter);
  }
  // The last automate call carries the value the parameter ends on.
  EXPECT_FLOAT_EQ(calls[calls.size() - 2].value, after);
  plugin->dispatch(effEditClose);
}

TEST_F(EditorWindow, FilterStepMenuPopsUpAndAClickChoosesAnEntry) {
  auto plugin = load(kFilter);
  ASSERT_TRUE(plugin);
  ParentWindow parent;
  ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent.handle()), 1);
  idleFor(*plugin, 300ms);
  const int windowsBefore = parent.childrenOfRoot();
  const std::string window = " --window " + std::to_string(parent.id) + " ";
  // A click on the step control at (170, 117) opens a popup, seen as one more child of the root.
  xdotool("mousemove" + window + "170 117 sleep 0.1 click 1 sleep 0.3");
  EXPECT_EQ(parent.childrenOfRoot(), windowsBefore + 1) << "the menu opened";
  // Entries of 20 pixels below the menu's top at the control's bottom (125):
  // the fourth, "1/8", is around 125 + 1 + 3 × 20 + 10.
  xdotool("mousemove" + window + "180 196 sleep 0.1 click 1 sleep 0.2");
  idleFor(*plugin, 200ms);
  EXPECT_EQ(parent.childrenOfRoot(), windowsBefore);
  // Entries are numbered from 0. The fourth is step 3, read back as 3 / 5 = 0.6, just as step 5
  // reads 1.0.
  EXPECT_FLOAT_EQ(plugin->getParameter(8), 0.6f);
  plugin->dispatch(effEditClose);
}

TEST_P(EditorWindows, OpensAndClosesAHundredTimesLeavingNothingBehind) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  ParentWindow parent;
  // Counted once the parent is connected, so any socket or thread left behind by a round shows up
  // as a difference.
  const int socketsBefore = sockets();
  const int threadsBefore = threads();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent.handle()), 1) << "round " << i;
    plugin->dispatch(effEditIdle);
    if (i % 10 == 0) std::this_thread::sleep_for(20ms);  // now and then let it draw
    plugin->dispatch(effEditClose);
  }
  EXPECT_EQ(sockets(), socketsBefore);
  EXPECT_EQ(threads(), threadsBefore);
}

TEST_P(EditorWindows, UnloadAndReloadWithTheEditorOpenAndClosed) {
  ParentWindow parent;
  const int socketsBefore = sockets();
  // The editor is left open when unloading in rounds 0 and 2 and closed first in round 1. Each
  // round must end back at the count with only the parent connected.
  for (int round = 0; round < 3; ++round) {
    auto plugin = load();
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->dispatch(effEditOpen, 0, 0, parent.handle()), 1);
    idleFor(*plugin, 50ms);
    if (round == 1) plugin->dispatch(effEditClose);
    plugin.reset();  // unloads; an open editor is closed by effClose
    EXPECT_EQ(sockets(), socketsBefore);
  }
}

TEST_P(EditorWindows, AParentThatDoesNotExistYetIsWaitedFor) {
  auto plugin = load();
  ASSERT_TRUE(plugin);
  ParentWindow parent;
  // A window id the server has not made: the editor waits and retries.
  const uint32_t missing = parent.id + 1000;
  // effEditOpen still returns 1. The test then checks that idling and closing go through in that
  // state.
  ASSERT_EQ(
      plugin->dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(missing))),
      1);
  idleFor(*plugin, 100ms);
  plugin->dispatch(effEditClose);
}

// Each editor becomes its own test instance named after its name field, such as
// EveryEditor/EditorWindows.OpensAndClosesAHundredTimesLeavingNothingBehind/Reverb.
INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorWindows, ::testing::ValuesIn(kEditors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
