#include "filedl/ReadRequest.h"

#include <cstring>

#include "text/LittleEndian.h"

namespace filedl {
namespace {

template <typename T>
void Append(std::vector<unsigned char>& out, T value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(T));
  WriteLittleEndian(out.data() + at, static_cast<std::uint64_t>(value), sizeof(T));
}

}  // namespace

std::vector<unsigned char> EncodeReadRequest(const ReadRequest& request, std::string_view tag) {
  std::vector<unsigned char> out(tag.begin(), tag.end());
  out.push_back(0);
  Append(out, request.request);
  Append(out, request.buffer);
  Append(out, static_cast<std::uint32_t>(request.capacity));
  Append(out, request.bytesRead);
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
  request.request = ReadLittleEndian<std::uintptr_t>(p);
  p += sizeof(std::uintptr_t);
  request.buffer = ReadLittleEndian<std::uintptr_t>(p);
  p += sizeof(std::uintptr_t);
  request.capacity = static_cast<std::int32_t>(ReadLittleEndian<std::uint32_t>(p));
  p += 4;
  request.bytesRead = ReadLittleEndian<std::uintptr_t>(p);
  return request;
}

}  // namespace filedl
