/*
 * Tests that messages go to the installed sink while one is set, and that releasing a sink that is
 * not installed changes nothing. With no sink, a message goes to standard error as "title: text"
 * with a final newline, and each CRLF becomes a LF.
 */
#include "platform/os/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vemo::os {
namespace {

struct RecordingSink final : MessageSink {
  void showMessage(std::string_view title, std::string_view text) override {
    shown.push_back(std::string(title) + "|" + std::string(text));
  }
  std::vector<std::string> shown;
};

TEST(MessageBox, GoesToTheInstalledSinkElseToStandardError) {
  RecordingSink editor;
  RecordingSink otherEditor;
  setMessageSink(&editor);
  showMessage("VEMO", "No Compatible File !\r\n/x.fxp");
  releaseMessageSink(&otherEditor);  // not installed: changes nothing
  showMessage("VEMO Studio", "second");
  EXPECT_EQ(editor.shown, (std::vector<std::string>{"VEMO|No Compatible File !\r\n/x.fxp",
                                                    "VEMO Studio|second"}));

  releaseMessageSink(&editor);
  ::testing::internal::CaptureStderr();
  showMessage("VEMO", "No Compatible File !\r\n/x.fxp");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VEMO: No Compatible File !\n/x.fxp\n");
  EXPECT_TRUE(otherEditor.shown.empty());
}

}  // namespace
}  // namespace vemo::os
