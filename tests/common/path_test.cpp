#include "common/path.h"

#include <gtest/gtest.h>

#include <string>

namespace vemo {
namespace {

struct PathCase {
  const char* path;
  const char* name;
  const char* title;
  const char* folder;
};

class PathOperations : public testing::TestWithParam<PathCase> {};

TEST_P(PathOperations, SplitAtTheLastSeparator) {
  const PathCase& c = GetParam();
  EXPECT_EQ(fileName(c.path), c.name);
  EXPECT_EQ(fileTitle(c.path), c.title);
  EXPECT_EQ(folderOf(c.path), c.folder);
  // Folder and file name put back together give the path again.
  EXPECT_EQ(folderOf(c.path) + fileName(c.path), c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathOperations,
    testing::Values(PathCase{"C:\\Kits\\kick.wav", "kick.wav", "kick", "C:\\Kits\\"},
                    PathCase{"/home/user/kits/snare.wav", "snare.wav", "snare", "/home/user/kits/"},
                    PathCase{"kick.wav", "kick.wav", "kick", ""},
                    PathCase{"noext", "noext", "noext", ""}, PathCase{"", "", "", ""},
                    // Mixed separators: whichever comes last splits.
                    PathCase{"C:\\a/b\\c/mixed.wav", "mixed.wav", "mixed", "C:\\a/b\\c/"},
                    PathCase{"a/b\\c.d", "c.d", "c", "a/b\\"},
                    // Only the last "." of the file name ends the title.
                    PathCase{"C:\\Kits\\kick.old.wav", "kick.old.wav", "kick.old", "C:\\Kits\\"},
                    PathCase{"C:\\dotted.dir\\file", "file", "file", "C:\\dotted.dir\\"},
                    PathCase{".hidden", ".hidden", "", ""}, PathCase{"name.", "name.", "name", ""},
                    // A trailing separator leaves no file name.
                    PathCase{"C:\\Kits\\", "", "", "C:\\Kits\\"},
                    PathCase{"/home/user/", "", "", "/home/user/"},
                    PathCase{"\\x.wav", "x.wav", "x", "\\"},
                    // A drive prefix separates; a ":" inside a name does not.
                    PathCase{"C:kick.wav", "kick.wav", "kick", "C:"}, PathCase{"C:", "", "", "C:"},
                    PathCase{"/samples/kick:01.wav", "kick:01.wav", "kick:01", "/samples/"},
                    PathCase{"C:\\Kits\\a:b.wav", "a:b.wav", "a:b", "C:\\Kits\\"}));

}  // namespace
}  // namespace vemo

namespace vemo {
namespace {

TEST(WindowsAbsolutePath, DriveAndUncPathsOnly) {
  const struct {
    const char* path;
    bool absolute;
  } cases[] = {
      {"C:\\Program Files\\VSTPlugIns", true},
      {"d:/vst", true},
      {"\\\\server\\share\\vst", true},
      {"//server/share", true},
      {"C:", false},            // the drive's current folder
      {"C:vst", false},         // relative to it
      {"\\vst", false},         // rooted on the current drive
      {"\\\\\\x", false},       // three separators name no server
      {"/usr/lib/vst", false},  // Linux's absolute path
      {"1:\\x", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWindowsAbsolutePath(c.path), c.absolute) << c.path;
}

// Paths below a folder take this system's separator throughout, so nothing
// stored or shown mixes two kinds; a root keeps its separator.
TEST(LocalPath, JoinsAndTrimsWithThisSystemsSeparator) {
  const struct {
    const char* folder;
    const char* relative;
    char separator;
    const char* joined;
  } joins[] = {
#if defined(_WIN32)
    {"C:\\Program Files", "VEMO Studio/Pulsor Drums", '/',
     "C:\\Program Files\\VEMO Studio\\Pulsor Drums"},
    {"C:\\", "Programs/x.fxp", '/', "C:\\Programs\\x.fxp"},
    {"D:/data/", "Samples/", '/', "D:/data/Samples\\"},
    {"\\\\server\\share", "Samples\\kick.wav", '\\', "\\\\server\\share\\Samples\\kick.wav"},
#else
    {"/usr/share", "VEMO Studio/Pulsor Drums", '/', "/usr/share/VEMO Studio/Pulsor Drums"},
    {"/", "Programs/x.fxp", '/', "/Programs/x.fxp"},
    {"/data/", "Samples/", '/', "/data/Samples/"},
    {"/app", "Samples\\kick.wav", '\\', "/app/Samples/kick.wav"},
    {"/app", "a\\b.wav", '/', "/app/a\\b.wav"},  // a name may hold "\" here
#endif
    {"", "x", '/', ""},
  };
  for (const auto& c : joins) {
    EXPECT_EQ(joinLocalPath(c.folder, c.relative, c.separator), c.joined)
        << c.folder << " + " << c.relative;
  }

  const struct {
    const char* folder;
    const char* trimmed;
  } trims[] = {
#if defined(_WIN32)
    {"C:\\Data\\\\", "C:\\Data"},
    {"C:/Data/", "C:/Data"},
    {"C:\\", "C:\\"},
    {"\\\\server\\share\\", "\\\\server\\share"},
#else
    {"/data//", "/data"},
    {"/data\\", "/data\\"},
    {"C:\\", "C:\\"},
#endif
    {"/", "/"},
    {"", ""},
    {"data", "data"},
  };
  for (const auto& c : trims) EXPECT_EQ(withoutTrailingSeparators(c.folder), c.trimmed) << c.folder;
}

}  // namespace
}  // namespace vemo
