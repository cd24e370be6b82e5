// Bounded little-endian reads over a byte range, and the PE32 layout the
// loader walks. No Windows headers: offsets are spelled out here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace pe {

inline constexpr std::uint16_t DOS_MAGIC = 0x5A4D;         // "MZ"
inline constexpr std::uint32_t NT_SIGNATURE = 0x00004550;  // "PE\0\0"
inline constexpr std::uint32_t DOS_HEADER_SIZE = 64;
inline constexpr std::uint32_t LFANEW_OFFSET = 60;
inline constexpr std::uint32_t NT_HEADERS_SIZE = 248;  // signature, file header, PE32 optional header
inline constexpr std::uint32_t SECTION_HEADER_SIZE = 40;
inline constexpr std::uint16_t FILE_EXECUTABLE_IMAGE = 0x0002;
inline constexpr std::uint16_t FILE_DLL = 0x2000;

// Offsets from the start of the NT headers.
inline constexpr std::uint32_t NUMBER_OF_SECTIONS = 6;
inline constexpr std::uint32_t CHARACTERISTICS = 22;
inline constexpr std::uint32_t ADDRESS_OF_ENTRY_POINT = 40;
inline constexpr std::uint32_t IMAGE_BASE = 52;
inline constexpr std::uint32_t SECTION_ALIGNMENT = 56;
inline constexpr std::uint32_t SIZE_OF_IMAGE = 80;
inline constexpr std::uint32_t DATA_DIRECTORIES = 120;
inline constexpr int EXPORT_DIRECTORY = 0;
inline constexpr int IMPORT_DIRECTORY = 1;
inline constexpr int RELOCATION_DIRECTORY = 5;

// Offsets within a section header.
inline constexpr std::uint32_t VIRTUAL_SIZE = 8;
inline constexpr std::uint32_t VIRTUAL_ADDRESS = 12;
inline constexpr std::uint32_t SIZE_OF_RAW_DATA = 16;
inline constexpr std::uint32_t POINTER_TO_RAW_DATA = 20;

// A range of bytes; every access is checked against its size.
class ByteRange {
 public:
  ByteRange(const unsigned char* data, std::uint64_t size) : data_(data), size_(size) {}

  std::uint64_t size() const { return size_; }
  bool Holds(std::uint64_t offset, std::uint64_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }
  std::uint16_t U16(std::uint64_t offset) const {
    return static_cast<std::uint16_t>(data_[offset] | data_[offset + 1] << 8);
  }
  std::uint32_t U32(std::uint64_t offset) const {
    return static_cast<std::uint32_t>(data_[offset]) | static_cast<std::uint32_t>(data_[offset + 1]) << 8 |
           static_cast<std::uint32_t>(data_[offset + 2]) << 16 |
           static_cast<std::uint32_t>(data_[offset + 3]) << 24;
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

inline void PutU32(unsigned char* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Where the NT headers start when the range begins with "MZ" and holds a full
// set of NT headers with the PE signature at e_lfanew.
inline std::optional<std::uint32_t> NtHeaders(const ByteRange& bytes) {
  if (!bytes.Holds(0, DOS_HEADER_SIZE) || bytes.U16(0) != DOS_MAGIC) return std::nullopt;
  std::uint32_t lfanew = bytes.U32(LFANEW_OFFSET);
  if (!bytes.Holds(lfanew, NT_HEADERS_SIZE) || bytes.U32(lfanew) != NT_SIGNATURE) return std::nullopt;
  return lfanew;
}

}  // namespace pe
