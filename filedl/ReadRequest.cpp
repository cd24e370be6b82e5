#include "filedl/ReadRequest.h"

#include <cstring>

namespace filedl {
namespace {

template <typename T>
void PutLittleEndian(std::vector<unsigned char>& out, T value) {
  auto bits = static_cast<std::uint64_t>(value);
  for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

template <typename T>
T GetLittleEndian(const unsigned char* bytes) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return static_cast<T>(bits);
}

}  // namespace

std::vector<unsigned char> EncodeReadRequest(const ReadRequest& request, std::string_view tag) {
  std::vector<unsigned char> out(tag.begin(), tag.end());
  out.push_back(0);
  PutLittleEndian(out, request.request);
  PutLittleEndian(out, request.buffer);
  PutLittleEndian(out, static_cast<std::uint32_t>(request.capacity));
  PutLittleEndian(out, request.bytesRead);
  return out;
}

std::optional<ReadRequest> DecodeReadRequest(const unsigned char* bytes, std::size_t size) {
  if (bytes == nullptr || size == 0) return std::nullopt;
  const auto* zero = static_cast<const unsigned char*>(std::memchr(bytes, 0, size));
  if (zero == nullptr) return std::nullopt;
  const auto tagLength = static_cast<std::size_t>(zero - bytes);
  if (std::string_view(reinterpret_cast<const char*>(bytes), tagLength) != READ_REQUEST_TAG)
    return std::nullopt;
  if (size < READ_REQUEST_SIZE) return std::nullopt;
  const unsigned char* p = zero + 1;
  ReadRequest request;
  request.request = GetLittleEndian<std::uintptr_t>(p);
  p += sizeof(std::uintptr_t);
  request.buffer = GetLittleEndian<std::uintptr_t>(p);
  p += sizeof(std::uintptr_t);
  request.capacity = static_cast<std::int32_t>(GetLittleEndian<std::uint32_t>(p));
  p += 4;
  request.bytesRead = GetLittleEndian<std::uintptr_t>(p);
  return request;
}

}  // namespace filedl
