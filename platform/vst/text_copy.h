// Bounded text copies for every text the plug-in interface hands across.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vst {

// Copies at most capacity - 1 characters of source into dest and terminates
// it. Nothing is written when capacity is 0; a null source gives "".
inline void copyText(char* dest, size_t capacity, const char* source) {
  if (dest == nullptr || capacity == 0) return;
  size_t i = 0;
  if (source != nullptr) {
    for (; i + 1 < capacity && source[i] != '\0'; ++i) dest[i] = source[i];
  }
  dest[i] = '\0';
}

template <size_t N>
inline void copyText(char (&dest)[N], const char* source) {
  copyText(dest, N, source);
}

// Every text operation of a plug-in writes into a buffer of this many bytes;
// only a bounded copy reaches the host's buffer.
constexpr size_t kTextBufferSize = 256;

// Runs fill on a roomy zeroed buffer and copies the text to ptr with the
// bound that fits the operation; answers what fill returned (0 for no ptr).
template <typename Fill>
intptr_t answerText(void* ptr, size_t bound, Fill fill) {
  if (ptr == nullptr) return 0;
  char text[kTextBufferSize] = {};
  const auto result = fill(text);
  text[kTextBufferSize - 1] = '\0';
  copyText(static_cast<char*>(ptr), bound, text);
  return static_cast<intptr_t>(result);
}

}  // namespace vst
