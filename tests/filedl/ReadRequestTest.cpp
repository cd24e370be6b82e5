#include "filedl/ReadRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

filedl::ReadRequest Sample() {
  filedl::ReadRequest r;
  r.request = 0x11223344;
  r.buffer = 0x55667788;
  r.capacity = 16384;
  r.bytesRead = 0x99AABBCC;
  return r;
}

TEST(ReadRequest, PackedLittleEndianAfterTheTag) {
  const auto bytes = filedl::EncodeReadRequest(Sample());
  ASSERT_EQ(bytes.size(), filedl::READ_REQUEST_SIZE);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 9), std::string("Velo-KRT\0", 9));
  if (sizeof(std::uintptr_t) == 4) {
    EXPECT_EQ(bytes.size(), 25u);
    const unsigned char fields[] = {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55,
                                    0x00, 0x40, 0x00, 0x00, 0xCC, 0xBB, 0xAA, 0x99};
    EXPECT_TRUE(std::equal(std::begin(fields), std::end(fields), bytes.begin() + 9));
  }
  const auto decoded = filedl::DecodeReadRequest(bytes.data(), bytes.size());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->request, Sample().request);
  EXPECT_EQ(decoded->buffer, Sample().buffer);
  EXPECT_EQ(decoded->capacity, 16384);
  EXPECT_EQ(decoded->bytesRead, Sample().bytesRead);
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
