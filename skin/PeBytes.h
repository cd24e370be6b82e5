// Bounded reads over a byte range, and the layouts of the two
// image formats the loader walks: PE32 (32-bit x86) and PE32+ (x86-64). No
// Windows headers: offsets are spelled out here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "text/LittleEndian.h"

namespace pe {

inline constexpr std::uint16_t DOS_MAGIC = 0x5A4D;         // "MZ"
inline constexpr std::uint32_t NT_SIGNATURE = 0x00004550;  // "PE\0\0"
inline constexpr std::uint32_t DOS_HEADER_SIZE = 64;
inline constexpr std::uint32_t LFANEW_OFFSET = 60;
inline constexpr std::uint32_t SECTION_HEADER_SIZE = 40;
inline constexpr std::uint16_t FILE_EXECUTABLE_IMAGE = 0x0002;
inline constexpr std::uint16_t FILE_DLL = 0x2000;

// Offsets from the start of the NT headers, the same in both formats.
inline constexpr std::uint32_t MACHINE = 4;
inline constexpr std::uint32_t NUMBER_OF_SECTIONS = 6;
inline constexpr std::uint32_t CHARACTERISTICS = 22;
inline constexpr std::uint32_t OPTIONAL_MAGIC = 24;
inline constexpr std::uint32_t ADDRESS_OF_ENTRY_POINT = 40;
inline constexpr std::uint32_t SECTION_ALIGNMENT = 56;
inline constexpr std::uint32_t SIZE_OF_IMAGE = 80;
inline constexpr int EXPORT_DIRECTORY = 0;
inline constexpr int IMPORT_DIRECTORY = 1;
inline constexpr int EXCEPTION_DIRECTORY = 3;
inline constexpr int RELOCATION_DIRECTORY = 5;

// Offsets within a section header.
inline constexpr std::uint32_t VIRTUAL_SIZE = 8;
inline constexpr std::uint32_t VIRTUAL_ADDRESS = 12;
inline constexpr std::uint32_t SIZE_OF_RAW_DATA = 16;
inline constexpr std::uint32_t POINTER_TO_RAW_DATA = 20;

// The machine a loader maps images for; the value is the file header's Machine.
enum class Machine : std::uint16_t { I386 = 0x014C, AMD64 = 0x8664 };
// The machine this program itself runs on.
inline constexpr Machine OWN_MACHINE = sizeof(void*) == 8 ? Machine::AMD64 : Machine::I386;

// Where the two formats differ: the optional header's size and magic, the
// width of ImageBase and of import thunks, and where the data directories lie.
struct ImageFormat {
  Machine machine;
  std::uint16_t magic;
  std::uint32_t ntHeadersSize;  // signature, file header and optional header: the section table follows
  std::uint32_t imageBase;      // offset of ImageBase from the NT headers
  std::uint32_t dataDirectories;
  std::uint32_t addressSize;  // bytes in ImageBase, an import thunk and a DIR64 target
  std::uint64_t ordinalFlag;  // the import thunk's "by ordinal" bit
};
inline constexpr ImageFormat PE32{Machine::I386, 0x010B, 248, 52, 120, 4, 0x80000000u};
inline constexpr ImageFormat PE32_PLUS{Machine::AMD64, 0x020B, 264, 48, 136, 8, 0x8000000000000000u};
inline constexpr const ImageFormat& FormatFor(Machine machine) {
  return machine == Machine::AMD64 ? PE32_PLUS : PE32;
}

// A range of bytes; every access is checked against its size.
class ByteRange {
 public:
  ByteRange(const unsigned char* data, std::uint64_t size) : data_(data), size_(size) {}

  std::uint64_t size() const { return size_; }
  bool Holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  // Little-endian fields; the caller has checked them with Holds.
  std::uint8_t U8(std::uint64_t offset) const { return data_[offset]; }
  std::uint16_t U16(std::uint64_t offset) const { return ReadLittleEndian<std::uint16_t>(data_ + offset); }
  std::uint32_t U32(std::uint64_t offset) const { return ReadLittleEndian<std::uint32_t>(data_ + offset); }
  std::uint64_t U64(std::uint64_t offset) const { return ReadLittleEndian<std::uint64_t>(data_ + offset); }
  // A value of `width` bytes (4 or 8): an address field of the image's format.
  std::uint64_t Address(std::uint64_t offset, std::uint32_t width) const {
    return ReadLittleEndian(data_ + offset, width);
  }
  // The NUL-terminated text at `offset`, when its terminator lies in range.
  std::optional<std::string_view> Text(std::uint64_t offset) const {
    if (offset >= size_) return std::nullopt;
    const void* end = std::memchr(data_ + offset, 0, static_cast<std::size_t>(size_ - offset));
    if (!end) return std::nullopt;
    const char* start = reinterpret_cast<const char*>(data_ + offset);
    return std::string_view(start, static_cast<const char*>(end) - start);
  }

 private:
  const unsigned char* data_;
  std::uint64_t size_;
};

// Where the NT headers start when the range begins with "MZ" and holds a full
// set of NT headers of `format` with the PE signature at e_lfanew.
inline std::optional<std::uint32_t> NtHeaders(const ByteRange& bytes, const ImageFormat& format) {
  if (!bytes.Holds(0, DOS_HEADER_SIZE) || bytes.U16(0) != DOS_MAGIC) return std::nullopt;
  std::uint32_t lfanew = bytes.U32(LFANEW_OFFSET);
  if (!bytes.Holds(lfanew, format.ntHeadersSize) || bytes.U32(lfanew) != NT_SIGNATURE) return std::nullopt;
  return lfanew;
}

// Data directory `index` (its VirtualAddress and Size) of the NT headers at `nt`.
struct Directory {
  std::uint32_t address;
  std::uint32_t size;
};
inline Directory DataDirectory(const ByteRange& bytes, std::uint32_t nt, const ImageFormat& format,
                               int index) {
  const std::uint32_t at = nt + format.dataDirectories + 8 * index;
  return {bytes.U32(at), bytes.U32(at + 4)};
}

}  // namespace pe
