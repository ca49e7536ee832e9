/*
 * Tests listing a folder's files by extension. A name counts only if the text after its last dot
 * equals the extension exactly, case included, and the entry is a regular file or a link to one.
 * An absent folder, a path to a file, and an empty path all yield nothing. hasExactExtension's
 * rule is also pinned down on its own.
 */
#include "platform/os/folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/support/temporary_folder.h"

namespace vemo::os {
namespace {

namespace fs = std::filesystem;

TEST(FolderListing, TakesRegularFilesWithExactlyTheExtension) {
  support::TemporaryFolder folder;
  // "Jazz.FXP" differs in case, "Old.fxp.bak" ends in another extension, and "fxp" has no dot.
  // ".fxp" does count, because the text after its last dot is fxp.
  for (const char* name : {"Rock.fxp", "Jazz.FXP", "Old.fxp.bak", "fxp", "Kit.drs", ".fxp",
                           "Pop.xfxp", "Dub.fxpx", "Dotted.name.fxp"}) {
    std::ofstream(folder / name) << "x";
  }
  fs::create_directory(folder / "Folder.fxp");
#if defined(_WIN32)
  // Symbolic links need a privilege on Windows that users rarely have.
  const std::vector<std::string> expected{".fxp", "Dotted.name.fxp", "Rock.fxp"};
#else
  fs::create_symlink(folder / "Rock.fxp", folder / "Linked.fxp");
  // The dangling link and the directory Folder.fxp are left out, while the link to Rock.fxp is
  // kept.
  fs::create_symlink(folder / "Missing.fxp", folder / "Dangling.fxp");
  const std::vector<std::string> expected{".fxp", "Dotted.name.fxp", "Linked.fxp", "Rock.fxp"};
#endif

  std::vector<std::string> names = listFilesWithExtension(folder.path().string(), "fxp");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, expected);
}

TEST(FolderListing, AbsentFolderOrFileGivesNothing) {
  support::TemporaryFolder folder;
  std::ofstream(folder / "Rock.fxp") << "x";
  EXPECT_TRUE(listFilesWithExtension(folder / "absent", "fxp").empty());
  EXPECT_TRUE(listFilesWithExtension(folder / "Rock.fxp", "fxp").empty());
  EXPECT_TRUE(listFilesWithExtension("", "fxp").empty());
}

TEST(FolderListing, ExtensionIsTheTextAfterTheLastDot) {
  EXPECT_TRUE(hasExactExtension("a.fxp", "fxp"));
  EXPECT_TRUE(hasExactExtension("a.b.fxp", "fxp"));
  EXPECT_FALSE(hasExactExtension("a.fxp.b", "fxp"));
  EXPECT_FALSE(hasExactExtension("a.Fxp", "fxp"));
  // A name without a dot has no extension, even when the whole name equals the extension text.
  EXPECT_FALSE(hasExactExtension("fxp", "fxp"));
  EXPECT_TRUE(hasExactExtension("a.", ""));
  EXPECT_FALSE(hasExactExtension("a", ""));
}

}  // namespace
}  // namespace vemo::os
