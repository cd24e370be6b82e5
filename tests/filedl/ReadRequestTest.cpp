#include "filedl/ReadRequest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

filedl::ReadRequest Sample() {
  filedl::ReadRequest r;
  r.request = 0x11223344;
  r.buffer = 0x55667788;
  r.capacity = 16384;
  r.bytesRead = 0x99AABBCC;
  return r;
}

// Handles and addresses are as wide as the process's: 25 bytes in all in the
// 32-bit program, 37 in the 64-bit one. The host's width is checked (the i386
// tree checks the first); its values lie near the top of that width, so a
// field written too narrow, or a sign-extended capacity, shows.
TEST(ReadRequest, PackedLittleEndianAfterTheTagWithFieldsAsWideAsAnAddress) {
  struct Layout {
    std::size_t addressBytes;
    std::uint64_t request, buffer;
    std::int32_t capacity;
    std::uint64_t bytesRead;
    std::vector<unsigned char> fields;  // what follows the tag and its zero byte
  };
  const Layout layouts[] = {
      {4,
       0xFFFFFFF0,
       0x80000001,
       -1,
       0x99AABBCC,
       {0xF0, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xCC, 0xBB, 0xAA, 0x99}},
      {8,
       0xFFFFFFFFFFFFFFF0,
       0x00007FFA00000001,
       16384,
       0x0000000100000002,
       {0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x00, 0xFA, 0x7F,
        0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}},
  };
  const Layout* host = nullptr;
  for (const Layout& layout : layouts)
    if (layout.addressBytes == sizeof(std::uintptr_t)) host = &layout;
  ASSERT_NE(host, nullptr);
  filedl::ReadRequest record;
  record.request = static_cast<std::uintptr_t>(host->request);
  record.buffer = static_cast<std::uintptr_t>(host->buffer);
  record.capacity = host->capacity;
  record.bytesRead = static_cast<std::uintptr_t>(host->bytesRead);

  const auto bytes = filedl::EncodeReadRequest(record);
  ASSERT_EQ(bytes.size(), filedl::READ_REQUEST_SIZE);
  EXPECT_EQ(bytes.size(), 9 + host->fields.size());
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("Velo-KRT\0", 9));
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 9, bytes.end()), host->fields);
  const auto decoded = filedl::DecodeReadRequest(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->request, record.request);
  EXPECT_EQ(decoded->buffer, record.buffer);
  EXPECT_EQ(decoded->capacity, host->capacity);
  EXPECT_EQ(decoded->bytesRead, record.bytesRead);
}

TEST(ReadRequest, RefusesAnyOtherTagOrACutRecord) {
  for (std::string tag : {"Velo-KRTX", "Velo-KR", "velo-krt", ""}) {
    const auto bytes = filedl::EncodeReadRequest(Sample(), tag);
    EXPECT_FALSE(filedl::DecodeReadRequest(bytes.data(), bytes.size())) << tag;
  }
  auto bytes = filedl::EncodeReadRequest(Sample());
  EXPECT_FALSE(filedl::DecodeReadRequest(bytes.data(), bytes.size() - 1));
  EXPECT_FALSE(filedl::DecodeReadRequest(bytes.data(), 8));  // no zero byte after the tag
  EXPECT_FALSE(filedl::DecodeReadRequest(nullptr, 0));
}

}  // namespace
