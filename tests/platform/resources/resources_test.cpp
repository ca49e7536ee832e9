#include "platform/resources/resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace {

std::string text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

TEST(FindResource, AnswersTheEmbeddedFileByTypeAndName) {
  EXPECT_EQ(text(resources::findResource("TEST", "greeting.txt")),
            "Hello from the test executable.\n");
  EXPECT_EQ(text(resources::findResource("OTHER", "greeting.txt")), "Same name, another type.\n");
  EXPECT_EQ(text(resources::findResource("TEST", "Shared.txt")), "shared: the executable\n");
}

TEST(FindResource, CarriesAFileGeneratedAtBuildTimeByteForByte) {
  const auto bytes = resources::findResource("TEST", "Ramp.bin");
  ASSERT_EQ(bytes.size(), 512u);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(i & 0xff)) << "at byte " << i;
  }
}

TEST(FindResource, AnswersEmptyForAnythingNotEmbedded) {
  struct Case {
    std::string_view type;
    std::string_view name;
  };
  const Case cases[] = {
      {"TEST", "missing.txt"},    // unknown name
      {"PNG", "greeting.txt"},    // known name, other type
      {"test", "greeting.txt"},   // type differs in case
      {"TEST", "Greeting.txt"},   // name differs in case
      {"TEST", "greeting.tx"},    // prefix of a name
      {"TEST", "greeting.txt2"},  // a name extended
      {"TES", "greeting.txt"},    // prefix of a type
      {"", ""},
  };
  for (const Case& c : cases) {
    const auto bytes = resources::findResource(c.type, c.name);
    EXPECT_TRUE(bytes.empty()) << c.type << " / " << c.name;
    EXPECT_EQ(bytes.data(), nullptr) << c.type << " / " << c.name;
  }
}

using FixtureFind = const unsigned char* (*)(const char* type, const char* name, std::size_t* size);

// A loaded fixture module; unloaded at the end of the test.
class LoadedModule {
 public:
  LoadedModule(const char* path, int mode) : handle_(dlopen(path, mode)) {}
  ~LoadedModule() {
    if (handle_ != nullptr) {
      dlclose(handle_);
    }
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool loaded() const { return handle_ != nullptr; }

  // The module's own answer to findResource(type, name), as text.
  std::string find(const char* type, const char* name) const {
    const auto entry = reinterpret_cast<FixtureFind>(dlsym(handle_, "fixtureFindResource"));
    if (entry == nullptr) {
      return "<no entry point>";
    }
    std::size_t size = 0;
    const unsigned char* data = entry(type, name, &size);
    return {reinterpret_cast<const char*>(data), size};
  }

 private:
  void* handle_;
};

// Two plug-ins of ours in one host: equal type and name, different content.
// The first module is loaded with global symbols, the way some hosts load
// libraries: had the lookup leaked out of it, the second module would bind
// to the first one's copy and answer its bytes.
TEST(FindResource, EachLoadedModuleFindsItsOwnResources) {
  LoadedModule b(VEMO_FIXTURE_MODULE_B, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_TRUE(b.loaded()) << dlerror();
  LoadedModule a(VEMO_FIXTURE_MODULE_A, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(a.loaded()) << dlerror();

  EXPECT_EQ(a.find("TEST", "Shared.txt"), "shared: module A\n");
  EXPECT_EQ(b.find("TEST", "Shared.txt"), "shared: module B, a longer text\n");
  EXPECT_EQ(text(resources::findResource("TEST", "Shared.txt")), "shared: the executable\n");
  // Nor does a module see the resources of the executable that loaded it.
  EXPECT_EQ(a.find("TEST", "greeting.txt"), "");
  EXPECT_EQ(b.find("TEST", "greeting.txt"), "");
}

}  // namespace
