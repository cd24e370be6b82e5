#include "filedl/DownloadText.h"

#include <gtest/gtest.h>

namespace {

TEST(CompleteTargetPath, EachFormOfPath) {
  const std::wstring dir = L"C:\\程序";
  const std::wstring segment = L"telecom.rar";
  struct Case {
    std::wstring path, expected;
  };
  const Case cases[] = {
      {L"", L"C:\\程序\\telecom.rar"},
      {L"包.rar", L"C:\\程序\\包.rar"},
      {L"D:\\图标\\", L"D:\\图标\\telecom.rar"},
      {L"D:\\图标\\包.rar", L"D:\\图标\\包.rar"},
      // U+4E57, GBK 81 5C: a backslash byte in GBK, one character here.
      {L"\u4E57.rar", L"C:\\程序\\\u4E57.rar"},
      {L"D:\\\u4E57", L"D:\\\u4E57"},
  };
  for (const auto& c : cases) EXPECT_EQ(filedl::CompleteTargetPath(c.path, segment, dir), c.expected);
}

TEST(UrlLastSegment, AfterTheLastSlashOrTheWholeUrl) {
  EXPECT_EQ(filedl::UrlLastSegment("http://h/a/b.rar"), "b.rar");
  EXPECT_EQ(filedl::UrlLastSegment("http://h/a/"), "");
  EXPECT_EQ(filedl::UrlLastSegment("b.rar"), "b.rar");
}

TEST(RequestHeaders, FixedBlockAndRangeOnResume) {
  const std::string block =
      "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: identity\r\n"
      "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
  EXPECT_EQ(filedl::RequestHeaders(false, 0), block);
  EXPECT_EQ(filedl::RequestHeaders(true, 1000), block + "\r\nRange:bytes=1000-");
  EXPECT_EQ(filedl::RequestHeaders(true, 0), block + "\r\nRange:bytes=0-");
  EXPECT_EQ(filedl::TemporaryPathOf(L"D:\\a.rar"), L"D:\\a.rar.tmp");
}

// The body is stored as it comes: only an answer in no coding is the file.
TEST(IsIdentityCoding, OnlyNoCodingAtAllIsTheFileItself) {
  for (const char* none : {"", "identity", "IDENTITY", " identity\t", "identity, identity", ","})
    EXPECT_TRUE(filedl::IsIdentityCoding(none)) << none;
  for (const char* coded :
       {"gzip", "deflate", "br", "x-gzip", "identity, gzip", "gzip, identity", "identityx", "identity;q=1"})
    EXPECT_FALSE(filedl::IsIdentityCoding(coded)) << coded;
}

}  // namespace
