/*
 * Exercises SharedLibrary against a path that cannot load and against the platform's C math
 * library. It checks that a failed open leaves the object closed with an error naming the file,
 * that symbols resolve to callable functions, and that a move hands the open handle to the new
 * object.
 */
#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <utility>

namespace vemo::os {
namespace {

// A library every system of ours has, holding the C library's cos and sin.
#if defined(_WIN32)
constexpr const char* kMathLibrary = "msvcrt.dll";
constexpr const char* kExtension = ".dll";
#else
constexpr const char* kMathLibrary = "libm.so.6";
constexpr const char* kExtension = ".so";
#endif

TEST(SharedLibrary, MissingFileFailsWithAReason) {
  SharedLibrary library;
  EXPECT_FALSE(library.open("/nonexistent/VemoNothing.so"));
  EXPECT_FALSE(library.isOpen());
  EXPECT_NE(library.error().find("VemoNothing.so"), std::string::npos) << library.error();
  EXPECT_EQ(library.symbol("cos"), nullptr);
  EXPECT_FALSE(library.open(""));  // would otherwise name the running program
  EXPECT_FALSE(library.error().empty());
}

TEST(SharedLibrary, FindsSymbolsOfARealLibraryAndMovesOwnership) {
  SharedLibrary library;
  ASSERT_TRUE(library.open(kMathLibrary)) << library.error();
  EXPECT_TRUE(library.error().empty());
  const auto cosine = library.function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  // cos(0.0) is exactly 1.0, so exact equality is used rather than a tolerance.
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(library.symbol("VemoNoSuchSymbol"), nullptr);

  // After the move only the moved-to object is open, so only it can look up symbols or close the
  // handle.
  SharedLibrary moved = std::move(library);
  EXPECT_FALSE(library.isOpen());
  EXPECT_TRUE(moved.isOpen());
  EXPECT_NE(moved.symbol("sin"), nullptr);
  moved.close();
  EXPECT_FALSE(moved.isOpen());
  EXPECT_EQ(SharedLibrary::extension(), kExtension);
}

}  // namespace
}  // namespace vemo::os
