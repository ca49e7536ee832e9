// Writes 512 bytes counting 0, 1, ..., 255, 0, 1, ... to the file named by
// its argument: a build-time resource holding every byte value.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: resources_byte_ramp <output file>\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "wb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  unsigned char bytes[512];
  for (int i = 0; i < 512; ++i) {
    bytes[i] = static_cast<unsigned char>(i & 0xff);
  }
  const bool written = std::fwrite(bytes, 1, sizeof bytes, file) == sizeof bytes;
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
