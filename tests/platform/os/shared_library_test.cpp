#include "platform/os/shared_library.h"

#include <gtest/gtest.h>

#include <utility>

namespace vemo::os {
namespace {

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
  ASSERT_TRUE(library.open("libm.so.6")) << library.error();
  EXPECT_TRUE(library.error().empty());
  const auto cosine = library.function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(library.symbol("VemoNoSuchSymbol"), nullptr);

  SharedLibrary moved = std::move(library);
  EXPECT_FALSE(library.isOpen());
  EXPECT_TRUE(moved.isOpen());
  EXPECT_NE(moved.symbol("sin"), nullptr);
  moved.close();
  EXPECT_FALSE(moved.isOpen());
  EXPECT_EQ(SharedLibrary::extension(), ".so");
}

}  // namespace
}  // namespace vemo::os
