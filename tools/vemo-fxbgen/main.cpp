// vemo-fxbgen: turns an effect's factory program table into the bank file
// the effect carries as its "PRESETS" resource.
//
//   vemo-fxbgen --id CODE --programs N --params P [--chunk-version V] TABLE.tsv OUT.fxb
//
// --chunk-version puts a versioned effect's 4-byte header (V, 0, 0, 0) in
// front of the bank chunk.
// The table has one line per program: the name, then the P stored values in
// parameter order, separated by tabs. Empty lines and lines starting with
// '#' are skipped. Exactly N programs are required.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/byte_writer.h"
#include "common/fx_file.h"

namespace {

// Each program's name field holds 24 bytes; the 1-to-23-character check below keeps at least one
// byte free after the name.
constexpr size_t kProgramNameSize = 24;

int fail(const std::string& message) {
  std::cerr << "vemo-fxbgen: " << message << "\n";
  return 1;
}

// Every tab splits, so empty fields survive: "a\t\tb" gives "a", "" and "b", and a line without
// tabs gives one field.
std::vector<std::string> splitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    const size_t tab = line.find('\t', start);
    // When tab is npos, tab - start wraps around to a huge count and substr takes the rest of the
    // line.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool parseInt(const std::string& text, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must parse; from_chars rejects a leading '+' and leading spaces.
  return ec == std::errc() && end == text.data() + text.size();
}

bool parseFloat(const std::string& text, float& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars can read "inf" and "nan"; isfinite rejects them.
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

int main(int argc, char** argv) {
  std::string code, tablePath, outPath;
  int programs = -1, params = -1, chunkVersion = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A flag takes the next argument as its value; a flag given last has no value and is taken as
    // a path instead.
    if ((arg == "--id" || arg == "--programs" || arg == "--params" || arg == "--chunk-version") &&
        i + 1 < argc) {
      const std::string value = argv[++i];
      // The reference is bound before the flag is tested; for --id it points at chunkVersion but
      // is never written.
      int& number = arg == "--programs" ? programs : (arg == "--params" ? params : chunkVersion);
      if (arg == "--id") {
        code = value;
      } else if (!parseInt(value, number)) {
        return fail("bad number for " + arg + ": " + value);
      }
    } else if (tablePath.empty()) {
      tablePath = arg;
    } else if (outPath.empty()) {
      outPath = arg;
    } else {
      return fail("unexpected argument " + arg);
    }
  }
  // The code must be exactly 4 bytes because it is packed into fxId below.
  if (code.size() != 4 || programs < 1 || params < 1 || chunkVersion < 0 || chunkVersion > 255 ||
      tablePath.empty() || outPath.empty()) {
    return fail(
        "usage: vemo-fxbgen --id CODE --programs N --params P [--chunk-version V] TABLE.tsv "
        "OUT.fxb");
  }

  std::ifstream table(tablePath);
  if (!table) return fail("cannot read " + tablePath);
  std::vector<uint8_t> chunk;
  vemo::ByteWriter writer(chunk);
  // Version 0 means no header, so "--chunk-version 0" is the same as leaving the flag out.
  if (chunkVersion != 0) {
    const uint8_t header[4] = {static_cast<uint8_t>(chunkVersion), 0, 0, 0};
    writer.writeBytes(header);
  }
  int count = 0;
  int lineNumber = 0;
  for (std::string line; std::getline(table, line);) {
    ++lineNumber;
    // Dropping a trailing '\r' makes tables saved with CRLF read the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = splitTabs(line);
    const std::string where = tablePath + ":" + std::to_string(lineNumber) + ": ";
    // With --params 3, a line needs a name and 3 values, which is four fields.
    if (static_cast<int>(fields.size()) != params + 1) {
      return fail(where + "want a name and " + std::to_string(params) + " values, found " +
                  std::to_string(fields.size()) + " fields");
    }
    if (fields[0].empty() || fields[0].size() >= kProgramNameSize) {
      return fail(where + "program name must have 1 to 23 characters");
    }
    // Records go out in table order, each a name field followed by params little-endian floats.
    writer.writeText(fields[0], kProgramNameSize);
    for (int p = 0; p < params; ++p) {
      float value = 0.0f;
      if (!parseFloat(fields[p + 1], value))
        return fail(where + "bad value \"" + fields[p + 1] + "\"");
      writer.writeF32LE(value);
    }
    ++count;
  }
  if (count != programs) {
    return fail(tablePath + ": want " + std::to_string(programs) + " programs, found " +
                std::to_string(count));
  }

  vemo::fx::Identity identity;
  // Packs the four characters with code[0] in the top byte; each goes through uint8_t so high
  // characters do not sign-extend.
  identity.fxId =
      static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                           static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
  const std::vector<uint8_t> bank = vemo::fx::buildChunkBank(identity, programs, chunk);
  std::ofstream out(outPath, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bank.data()), static_cast<std::streamsize>(bank.size()));
  // Testing the stream after the write catches both a failed open and a failed write.
  if (!out) return fail("cannot write " + outPath);
  return 0;
}
