// Program files: the header bytes, the header check with its two chunk
// positions, and sample paths in the stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drum/files/program_file.h"
#include "drum/files/program_paths.h"

namespace vemo::drum {
namespace {

// Writes the value as four big-endian bytes, the byte order of the file header's words.
std::vector<uint8_t> be32(uint32_t v) {
  return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
}
// Returns n bytes starting at at; at + n must not pass b.size().
std::vector<uint8_t> slice(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return {b.begin() + static_cast<std::ptrdiff_t>(at),
          b.begin() + static_cast<std::ptrdiff_t>(at + n)};
}

TEST(ProgramFile, HeaderAndChunk) {
  const std::vector<uint8_t> chunk = {9, 8, 7, 6, 5};
  const std::vector<uint8_t> file =
      writeProgramFile(chunk, 0x31366378 /* '16cx' */, "A name longer than the field has room for");
  // A 60-byte header followed by the 5 chunk bytes.
  ASSERT_EQ(file.size(), 65u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
  // The size word counts everything after the first 8 bytes: 52 more header bytes plus the chunk.
  EXPECT_EQ(slice(file, 4, 4), be32(5 + 52));
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
  EXPECT_EQ(slice(file, 12, 4), be32(1));
  // The id is written big-endian, so 0x31366378 reads as the text "16cx".
  EXPECT_EQ(std::string(file.begin() + 16, file.begin() + 20), "16cx");
  EXPECT_EQ(slice(file, 20, 4), be32(1));
  EXPECT_EQ(slice(file, 24, 4), be32(1));
  // The name field runs from 28 to 56, so it holds 27 characters and a terminating zero.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 28)),
            "A name longer than the fiel");
  // The chunk's byte count sits at 56, and the chunk itself starts at 60.
  EXPECT_EQ(slice(file, 56, 4), be32(5));
  const auto read = programFileChunk(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(std::vector<uint8_t>(read->begin(), read->end()), chunk);
}

TEST(ProgramFile, AcceptsEitherMagicOrderAndTheOlderChunkPosition) {
  std::vector<uint8_t> swapped = writeProgramFile(std::vector<uint8_t>{1, 2}, 1, "x");
  // "KncC" is accepted as well as "CcnK".
  std::reverse(swapped.begin(), swapped.begin() + 4);
  EXPECT_TRUE(programFileChunk(swapped).has_value());

  // A zero size word: the chunk size at 156 and the chunk at 160.
  std::vector<uint8_t> old = writeProgramFile(std::vector<uint8_t>{}, 1, "x");
  // resize pads the 60-byte header with zeros up to 156, so the chunk size word goes right after.
  old.resize(156);
  std::fill(old.begin() + 4, old.begin() + 8, 0);
  const std::vector<uint8_t> size = be32(3);
  old.insert(old.end(), size.begin(), size.end());
  old.insert(old.end(), {7, 7, 7});
  const auto chunk = programFileChunk(old);
  ASSERT_TRUE(chunk.has_value());
  EXPECT_EQ(std::vector<uint8_t>(chunk->begin(), chunk->end()), (std::vector<uint8_t>{7, 7, 7}));
}

TEST(ProgramFile, RefusesOtherFilesAndChunksPastTheEnd) {
  const std::vector<uint8_t> good = writeProgramFile(std::vector<uint8_t>{1, 2, 3}, 1, "x");
  const auto with = [&](size_t at, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> b = good;
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
  };
  // The cases are: no bytes, 59 bytes (one short of the header), a cut chunk, a wrong magic,
  // another chunk type, format version 2, and a chunk size beyond the file.
  const std::vector<uint8_t> cases[] = {
      {},
      std::vector<uint8_t>(good.begin(), good.begin() + 59),
      std::vector<uint8_t>(good.begin(), good.end() - 1),  // chunk cut short
      with(0, {'C', 'c', 'n', 'X'}),
      with(8, {'F', 'x', 'C', 'k'}),  // a program of parameters
      with(12, be32(2)),              // another format version
      with(56, be32(0xFFFFFFFFu)),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(programFileChunk(cases[i]).has_value());
  }
  // The refusal text is a fixed line, then CR LF, then the path.
  EXPECT_EQ(programFileRefusalText("/p/a.fxp"), "No Compatible File !\r\n/p/a.fxp");
}

TEST(ProgramPaths, StoredAndLocalForms) {
  const std::string app = "/data/VEMO Studio/Pulsor Drums";
  struct Case {
    const char* local;
    const char* stored;
  } toStored[] = {
      {"/data/VEMO Studio/Pulsor Drums/Samples/kick.wav", "\\Samples\\kick.wav"},
      {"/data/VEMO Studio/Pulsor Drums2/kick.wav", "/data/VEMO Studio/Pulsor Drums2/kick.wav"},
      {"/home/me/kick.wav", "/home/me/kick.wav"},
      {"", ""},
  };
  // A path inside the application folder is stored as '\' followed by the rest with backslashes;
  // "Pulsor Drums2" only shares a prefix, so it and paths elsewhere stay unchanged, whether or not
  // the folder has a trailing '/'.
  for (const Case& c : toStored) {
    EXPECT_EQ(storedSamplePath(c.local, app), c.stored) << c.local;
    EXPECT_EQ(storedSamplePath(c.local, app + "/"), c.stored) << c.local;
  }
  // A 301-character path cannot fit the 256-byte field, so it is stored as empty.
  EXPECT_EQ(storedSamplePath("/" + std::string(300, 'a'), app), "");

  struct Back {
    const char* stored;
    const char* local;
  } toLocal[] = {
#if defined(_WIN32)
    // Here '\' separates, a drive path is this system's, a '/' path another's.
    {"\\Samples\\kick.wav", "/data/VEMO Studio/Pulsor Drums\\Samples\\kick.wav"},
    {"Samples\\kick.wav", "/data/VEMO Studio/Pulsor Drums\\Samples\\kick.wav"},
    {"kick.wav", "/data/VEMO Studio/Pulsor Drums\\kick.wav"},
    {"/home/me/kick.wav", ""},
    {"C:\\Program Files\\VEMO Studio\\kick.wav", "C:\\Program Files\\VEMO Studio\\kick.wav"},
    {"c:/kick.wav", "c:/kick.wav"},
#else
    {"\\Samples\\kick.wav", "/data/VEMO Studio/Pulsor Drums/Samples/kick.wav"},
    {"Samples\\kick.wav", "/data/VEMO Studio/Pulsor Drums/Samples/kick.wav"},
    {"kick.wav", "/data/VEMO Studio/Pulsor Drums/kick.wav"},
    {"/home/me/kick.wav", "/home/me/kick.wav"},
    {"C:\\Program Files\\VEMO Studio\\kick.wav", ""},  // another system's drive
    {"c:/kick.wav", ""},
#endif
    {"\\", ""},
    {"", ""},
  };
  // Stored paths with or without a leading '\', and bare names, are joined to the application
  // folder; a lone '\' or empty text gives no path.
  for (const Back& c : toLocal) EXPECT_EQ(localSamplePath(c.stored, app), c.local) << c.stored;
  EXPECT_EQ(localSamplePath("\\Samples\\kick.wav", ""), "");  // no application folder known
  // A bare name gains a leading backslash.
  EXPECT_EQ(storedApplicationRelative("kick.wav"), "\\kick.wav");
}

}  // namespace
}  // namespace vemo::drum
