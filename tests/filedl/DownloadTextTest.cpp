#include "filedl/DownloadText.h"

#include <gtest/gtest.h>

namespace {

TEST(CompleteTargetPath, EachFormOfPath) {
  const std::string dir = "C:\\程序";
  const std::string url = "http://host/down/123/telecom.rar";
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"", "C:\\程序\\telecom.rar"},
      {"包.rar", "C:\\程序\\包.rar"},
      {"D:\\图标\\", "D:\\图标\\telecom.rar"},
      {"D:\\图标\\包.rar", "D:\\图标\\包.rar"},
      // 0x5C as the trail byte of a GBK character is no backslash.
      {"\x81\x5C.rar", "C:\\程序\\\x81\x5C.rar"},
      {"D:\\\x81\x5C", "D:\\\x81\x5C"},
  };
  for (const auto& c : cases) EXPECT_EQ(filedl::CompleteTargetPath(c.path, url, dir), c.expected) << c.path;
}

TEST(UrlLastSegment, AfterTheLastSlashOrTheWholeUrl) {
  EXPECT_EQ(filedl::UrlLastSegment("http://h/a/b.rar"), "b.rar");
  EXPECT_EQ(filedl::UrlLastSegment("http://h/a/"), "");
  EXPECT_EQ(filedl::UrlLastSegment("b.rar"), "b.rar");
}

TEST(RequestHeaders, FixedBlockAndRangeOnResume) {
  const std::string block =
      "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: gzip, deflate\r\n"
      "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
  EXPECT_EQ(filedl::RequestHeaders(false, 0), block);
  EXPECT_EQ(filedl::RequestHeaders(true, 1000), block + "\r\nRange:bytes=1000-");
  EXPECT_EQ(filedl::RequestHeaders(true, 0), block + "\r\nRange:bytes=0-");
  EXPECT_EQ(filedl::TemporaryPathOf("D:\\a.rar"), "D:\\a.rar.tmp");
}

}  // namespace
