// A test module carrying a resource TEST "Shared.txt"; the test loads two
// builds of it (each with its own content) into one process and asks each
// for resources through the one exported function.
#include <cstddef>

#include "platform/resources/resources.h"

extern "C" __attribute__((visibility("default"))) const unsigned char* fixtureFindResource(
    const char* type, const char* name, std::size_t* size) {
  const auto bytes = resources::findResource(type, name);
  *size = bytes.size();
  return bytes.data();
}
