// The record that carries one chunk read to its reader thread, as written
// into the in-memory stream: the tag "Velo-KRT" with its zero byte, then the
// request handle, the buffer address, the capacity (int32) and the address of
// the bytes-read variable, packed and little-endian. Handles and addresses are
// as wide as an address: 25 bytes in the 32-bit program. No Windows headers:
// built and tested natively too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace filedl {

inline constexpr std::string_view READ_REQUEST_TAG = "Velo-KRT";
inline constexpr std::size_t READ_REQUEST_SIZE = READ_REQUEST_TAG.size() + 1 + 3 * sizeof(std::uintptr_t) + 4;

struct ReadRequest {
  std::uintptr_t request = 0;
  std::uintptr_t buffer = 0;  // 0 when the buffer has no bytes
  std::int32_t capacity = 0;
  std::uintptr_t bytesRead = 0;
};

// The record's bytes; `tag` is written as given (the reader refuses any other
// than READ_REQUEST_TAG; only tests write another, to show that refusal).
std::vector<unsigned char> EncodeReadRequest(const ReadRequest& request,
                                             std::string_view tag = READ_REQUEST_TAG);

// The fields, when the bytes start with exactly the expected tag and its zero
// byte followed by all four fields; nothing otherwise (another, a longer or a
// shorter tag, a missing zero byte, a record cut short).
std::optional<ReadRequest> DecodeReadRequest(const unsigned char* bytes, std::size_t size);

}  // namespace filedl
