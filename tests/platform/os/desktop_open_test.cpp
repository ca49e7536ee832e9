/*
 * Tests the launching of detached programs and the desktop opener. Each argument must reach the
 * child as one literal string with no shell interpretation, and no child may be left for this
 * process to reap. Programs that cannot start are reported as false, and the opener refuses
 * targets that it could read as options.
 */
#include "platform/os/desktop_open.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/temporary_folder.h"

namespace vemo::os {
namespace {

// No child of this process is left, running or as a zombie.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(DesktopOpen, StartsAProgramWithEachArgumentIntactAndLeavesNoChild) {
  support::TemporaryFolder folder;
  const std::string output = folder / "argument";
  const std::string tricky = "a b; $(touch pwned) 'q' \"d\" `x` | > *";
  // The script writes its first argument to a .part file and then renames it, so the polling loop
  // below never reads a half-written output.
  ASSERT_TRUE(launchDetached(
      "sh",
      {"-c", "printf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"", "sh", tricky, output}));
  EXPECT_TRUE(noChildLeft());

  // The child runs detached, so its output can only be polled for, with a bound of ten seconds.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(output) && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::stringstream received;
  received << std::ifstream(output).rdbuf();
  EXPECT_EQ(received.str(), tricky);
  // The file named in the command substitution must not exist, which shows the text never reached
  // a shell as code.
  EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST(DesktopOpen, ReportsWhatCannotBeStarted) {
  EXPECT_FALSE(launchDetached("vemo-no-such-program", {}));
  EXPECT_FALSE(launchDetached("/nonexistent/program", {}));
  EXPECT_FALSE(launchDetached("", {}));
  // An argument with an embedded NUL cannot reach the program intact, so the launch is expected to
  // fail.
  EXPECT_FALSE(launchDetached("true", {std::string("a\0b", 3)}));
  EXPECT_TRUE(launchDetached("true", {}));
  EXPECT_TRUE(noChildLeft());
}

TEST(DesktopOpen, RefusesTargetsTheOpenerWouldTakeForOptions) {
  EXPECT_FALSE(openWithDesktop(""));
  EXPECT_FALSE(openWithDesktop("--help"));
  EXPECT_FALSE(openWithDesktop("-manual.pdf"));
}

}  // namespace
}  // namespace vemo::os
