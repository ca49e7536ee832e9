// VST bank (.fxb) and program (.fxp) files: builders and parsers for the four
// kinds, all numbers big-endian. Every file starts with the same 28 bytes:
//
//   0 'CcnK'  4 byte size of the rest  8 kind  12 format version
//  16 plug-in unique ID  20 plug-in version  24 count
//
// then, by kind:
//   'FxCk' program of parameters: count = parameters, name[28], floats from 56
//   'FPCh' program as chunk: count = programs, name[28], chunk size at 56, chunk at 60
//   'FxBk' bank of parameter programs: count = programs, 128 reserved bytes, then
//          from 156 one 'FxCk' program record (56-byte header + floats) per program
//   'FBCh' bank as chunk: count = programs, 128 reserved bytes, chunk size at 156,
//          chunk at 160
//
// Parsers accept 'CcnK' in either byte order, never read past the data and
// return views into it (valid as long as the data is), or the reason of a
// refusal. They check structure only: the format version, unique ID and counts
// are for the caller to compare with what it expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vemo::fx {

enum class Kind : uint8_t {
  ParamProgram,  // 'FxCk'
  ChunkProgram,  // 'FPCh'
  ParamBank,     // 'FxBk'
  ChunkBank,     // 'FBCh'
};

enum class Refusal : uint8_t {
  TooShort,      // shorter than the fixed header of its kind
  BadMagic,      // no 'CcnK' at the start
  WrongKind,     // not the kind asked for, or no kind at all
  SizeMismatch,  // a count or size that the data does not hold
};

const char* describe(Refusal refusal) noexcept;

inline constexpr uint32_t kChunkMagic = 0x43636e4bu;  // 'CcnK'

inline constexpr size_t kHeaderSize = 28;
inline constexpr size_t kNameSize = 28;
inline constexpr size_t kProgramHeaderSize = 56;  // up to the floats or the chunk size
inline constexpr size_t kBankHeaderSize = 156;    // up to the programs or the chunk size

int32_t magicOf(Kind kind) noexcept;

struct Header {
  Kind kind = Kind::ParamProgram;
  uint32_t byteSize = 0;  // as stored: many writers leave it 0
  int32_t formatVersion = 0;
  int32_t fxId = 0;
  int32_t fxVersion = 0;
  int32_t count = 0;  // parameters for 'FxCk', programs for the other kinds
};

// A run of big-endian 32-bit floats inside the data, read in native order.
class BigEndianFloats {
 public:
  BigEndianFloats() = default;
  explicit BigEndianFloats(std::span<const uint8_t> bytes) noexcept : bytes_(bytes) {}
  size_t size() const noexcept { return bytes_.size() / 4; }
  // The value at `index`; 0 outside the run.
  float operator[](size_t index) const noexcept;

 private:
  std::span<const uint8_t> bytes_;
};

// One program of parameters: its name (up to the first NUL of the 28-byte
// field) and its values.
struct ParamProgram {
  std::string_view name;
  BigEndianFloats params;
};

struct ParamProgramFile {
  Header header;
  ParamProgram program;
};

struct ChunkProgramFile {
  Header header;
  std::string_view name;
  std::span<const uint8_t> chunk;
};

struct ParamBankFile {
  Header header;
  int32_t paramCount = 0;  // that of the first program; every program is read with it
  std::vector<ParamProgram> programs;
};

struct ChunkBankFile {
  Header header;
  std::span<const uint8_t> chunk;
};

// A parse result: the value, or why the data was refused.
template <class T>
class Parsed {
 public:
  Parsed(T value) : value_(std::move(value)) {}            // NOLINT: implicit by design
  Parsed(Refusal refusal) noexcept : refusal_(refusal) {}  // NOLINT: implicit by design
  bool ok() const noexcept { return value_.has_value(); }
  explicit operator bool() const noexcept { return ok(); }
  const T& operator*() const& noexcept { return *value_; }
  const T* operator->() const noexcept { return &*value_; }
  // Meaningful only when !ok().
  Refusal refusal() const noexcept { return refusal_; }

 private:
  std::optional<T> value_;
  Refusal refusal_ = Refusal::TooShort;
};

// The common header of any of the four kinds.
Parsed<Header> parseHeader(std::span<const uint8_t> data);

// A program of parameters. Besides the published layout (floats from byte 56)
// this also reads the layout with a 4-byte zero gap before the floats (floats
// from byte 60) that older preset files carry; the gap layout is taken when the
// data holds it, its gap is zero and the byte size does not name the published
// layout.
Parsed<ParamProgramFile> parseParamProgram(std::span<const uint8_t> data);
Parsed<ChunkProgramFile> parseChunkProgram(std::span<const uint8_t> data);
// Programs are 56 + 4 * paramCount bytes apart, paramCount being that of the
// first program; all of them must lie within the data.
Parsed<ParamBankFile> parseParamBank(std::span<const uint8_t> data);
Parsed<ChunkBankFile> parseChunkBank(std::span<const uint8_t> data);

// The chunk whose big-endian size is stored at `sizeOffset`, followed by the
// chunk itself; for layouts that keep the chunk elsewhere than their kind says.
Parsed<std::span<const uint8_t>> parseSizedChunk(std::span<const uint8_t> data, size_t sizeOffset);

// The results view the data they were given: parsing a temporary buffer would
// leave them dangling, so that does not compile.
Parsed<ParamProgramFile> parseParamProgram(std::vector<uint8_t>&&) = delete;
Parsed<ChunkProgramFile> parseChunkProgram(std::vector<uint8_t>&&) = delete;
Parsed<ParamBankFile> parseParamBank(std::vector<uint8_t>&&) = delete;
Parsed<ChunkBankFile> parseChunkBank(std::vector<uint8_t>&&) = delete;
Parsed<std::span<const uint8_t>> parseSizedChunk(std::vector<uint8_t>&&, size_t) = delete;

// What every builder writes into the header besides the kind and the counts.
struct Identity {
  int32_t fxId = 0;
  int32_t fxVersion = 1;
  int32_t formatVersion = 1;
};

// Input of a bank of parameter programs.
struct ProgramValues {
  std::string name;
  std::vector<float> params;
};

// Builders write the byte size of the rest of the file (total - 8) into the
// header, reserved bytes as zero, and names cut to 27 bytes plus a NUL.
// A program of parameters in the published layout, floats from byte 56.
std::vector<uint8_t> buildParamProgram(const Identity& identity, std::string_view name,
                                       std::span<const float> params);
std::vector<uint8_t> buildChunkProgram(const Identity& identity, int32_t programCount,
                                       std::string_view name, std::span<const uint8_t> chunk);
// Every program is written with the parameter count of the first one (missing
// values as 0, extra ones left out), as readers take the first program's count.
std::vector<uint8_t> buildParamBank(const Identity& identity,
                                    std::span<const ProgramValues> programs);
std::vector<uint8_t> buildChunkBank(const Identity& identity, int32_t programCount,
                                    std::span<const uint8_t> chunk);

}  // namespace vemo::fx
