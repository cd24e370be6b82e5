#include "filedl/DownloadText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

TEST(CompleteTargetPath, EachFormOfPath) {
  const std::wstring dir = L"C:\\程序";
  const std::wstring segment = L"telecom.rar";
  struct Case {
    std::wstring path;
    std::optional<std::wstring> expected, withoutUrlName;
  };
  const Case cases[] = {
      {L"", L"C:\\程序\\telecom.rar", std::nullopt},
      {L"包.rar", L"C:\\程序\\包.rar", L"C:\\程序\\包.rar"},
      {L"D:\\图标\\", L"D:\\图标\\telecom.rar", std::nullopt},
      {L"D:\\图标\\包.rar", L"D:\\图标\\包.rar", L"D:\\图标\\包.rar"},
      // U+4E57, GBK 81 5C: a backslash byte in GBK, one character here.
      {L"\u4E57.rar", L"C:\\程序\\\u4E57.rar", L"C:\\程序\\\u4E57.rar"},
      {L"D:\\\u4E57", L"D:\\\u4E57", L"D:\\\u4E57"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(filedl::CompleteTargetPath(c.path, segment, dir), c.expected);
    // The URL's last segment was no safe file name.
    EXPECT_EQ(filedl::CompleteTargetPath(c.path, std::nullopt, dir), c.withoutUrlName);
  }
}

// The only name a download takes from its link goes through the same rule as
// a pack's name: none that leaves the folder, names a device or loses its end.
TEST(UrlFileName, OnlyASafeLastSegmentNamesTheFile) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"http://h/down/1/telecom.rar", "telecom.rar"},
      {"http://h/down/风景.rar", "风景.rar"},
      {"http://h/a/..", std::nullopt},
      {"http://h/a/.", std::nullopt},
      {"http://h/a/", std::nullopt},
      {"http://h/a\\..\\..\\evil.rar", std::nullopt},
      {"http://h/C:evil.rar", std::nullopt},
      {"http://h/a/CON", std::nullopt},
      {"http://h/a/nul.rar", std::nullopt},
      {"http://h/a/com1.txt", std::nullopt},
      {"http://h/a/x\ty.rar", std::nullopt},
      {"http://h/a/x\x01.rar", std::nullopt},
      {"http://h/a/x.rar.", std::nullopt},
      {"http://h/a/x.rar ", std::nullopt},
      {"http://h/a/x.rar?k=v", std::nullopt},
      {"x.rar", "x.rar"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(filedl::UrlFileName(url), name) << url;
}

TEST(RequestHeaders, FixedBlockAndRangeOnResume) {
  const std::string block =
      "Accept: */*\r\nAccept-Language: zh-cn\r\nAccept-Encoding: identity\r\n"
      "User-Agent: Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)";
  EXPECT_EQ(filedl::RequestHeaders(false, 0), block);
  EXPECT_EQ(filedl::RequestHeaders(true, 1000), block + "\r\nRange:bytes=1000-");
  EXPECT_EQ(filedl::RequestHeaders(true, 0), block + "\r\nRange:bytes=0-");
  EXPECT_EQ(filedl::RequestHeaders(true, 1000, "\"v1\""),
            block + "\r\nRange:bytes=1000-\r\nIf-Range: \"v1\"");
  EXPECT_EQ(filedl::RequestHeaders(false, 0, "\"v1\""), block) << "only a resume asks for a range";
  EXPECT_EQ(filedl::TemporaryPathOf(L"D:\\a.rar"), L"D:\\a.rar.tmp");
}

// A file replaced meanwhile must come back whole: the rest is asked for only
// while the file is the one a strong ETag, else its date, names.
TEST(IfRangeValidator, AStrongETagElseTheDateNeverAWeakETag) {
  const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
  struct Case {
    std::optional<std::string_view> etag, lastModified;
    std::optional<std::string> sent;
  } cases[] = {
      {"\"abc\"", date, "\"abc\""},
      {" \"abc\" ", std::nullopt, "\"abc\""},
      {"W/\"abc\"", date, date},  // a weak ETag: the date instead
      {"W/\"abc\"", std::nullopt, std::nullopt},
      {std::nullopt, date, date},
      {"", date, date},
      {std::nullopt, std::nullopt, std::nullopt},
      // A line break would start a header of the server's choosing.
      {"\"abc\"\r\nX-Evil: 1", date, date},
      {std::nullopt, "Sun, 06 Nov 1994\n08:49:37 GMT", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filedl::IfRangeValidator(c.etag, c.lastModified), c.sent) << c.etag.value_or("(none)");
}

// The body is stored as it comes: only an answer in no coding is the file.
TEST(IsIdentityCoding, OnlyNoCodingAtAllIsTheFileItself) {
  for (const char* none : {"", "identity", "IDENTITY", " identity\t", "identity, identity", ","})
    EXPECT_TRUE(filedl::IsIdentityCoding(none)) << none;
  for (const char* coded :
       {"gzip", "deflate", "br", "x-gzip", "identity, gzip", "gzip, identity", "identityx", "identity;q=1"})
    EXPECT_FALSE(filedl::IsIdentityCoding(coded)) << coded;
}

// A site that answers an archive's link with a notice page gives it away by
// its type or its first bytes; an archive does not.
TEST(IsTextType, TextTypesArePages) {
  for (const char* page :
       {"text/html", "text/html; charset=utf-8", " TEXT/Plain", "text/", "application/json",
        "Application/JSON ; charset=utf-8", "application/problem+json", "application/xml",
        "application/xhtml+xml", "application/javascript", "text/plain;charset=gbk"})
    EXPECT_TRUE(filedl::IsTextType(page)) << page;
  for (const char* file :
       {"", ";", "application/x-rar-compressed", "application/octet-stream", "texts/x", "application/text",
        "image/png", "application/vnd.rar", "application/zip", "image/svg+xmlx", "x/text/html"})
    EXPECT_FALSE(filedl::IsTextType(file)) << file;
}

TEST(LookAtBodyStart, MarkupAfterAMarkAndBlanksInAnyCaseIsAPage) {
  using filedl::BodyStart;
  const std::string rar = "Rar!\x1A\x07\x00";
  const std::string utf16le("\xFF\xFE<\0H\0t\0M\0l\0>\0", 14);
  const std::string utf16be("\xFE\xFF\0<\0!\0-\0-", 10);
  const std::string utf16other("\xFF\xFE<\0\x41\x04", 6);  // "<" then a Cyrillic letter
  struct Case {
    std::string head;
    bool whole;
    BodyStart look;
  };
  const Case cases[] = {
      {"<!DOCTYPE html><html>", true, BodyStart::PAGE},
      {"<html><body>", false, BodyStart::PAGE},
      {"<HEAD>", true, BodyStart::PAGE},
      {"<Body onload=x>", true, BodyStart::PAGE},
      {"<script>location='/'</script>", true, BodyStart::PAGE},
      {"<!-- notice -->", true, BodyStart::PAGE},
      {"\xEF\xBB\xBF \r\n\t\f<!doctype html>", true, BodyStart::PAGE},
      {utf16le, true, BodyStart::PAGE},
      {utf16be, true, BodyStart::PAGE},
      {rar + "rest of an archive", false, BodyStart::OTHER},
      {"PK\x03\x04", true, BodyStart::OTHER},
      {"<?xml version='1.0'?>", true, BodyStart::OTHER},
      {"<htm", true, BodyStart::OTHER},  // the whole body, and no opening
      {"  html", false, BodyStart::OTHER},
      {utf16other, true, BodyStart::OTHER},
      {"", true, BodyStart::OTHER},
      // Not yet: all of it could still begin a page.
      {"", false, BodyStart::UNDECIDED},
      {"   \r\n", false, BodyStart::UNDECIDED},
      {"\xEF\xBB", false, BodyStart::UNDECIDED},
      {"\xEF\xBB\xBF<!DOC", false, BodyStart::UNDECIDED},
      {" <SCRI", false, BodyStart::UNDECIDED},
      // A head of the whole look is decided, whatever it holds.
      {std::string(filedl::BODY_LOOK_BYTES, ' '), false, BodyStart::OTHER},
      {std::string(filedl::BODY_LOOK_BYTES - 1, ' ') + "<", false, BodyStart::OTHER},
  };
  for (const auto& c : cases)
    EXPECT_EQ(filedl::LookAtBodyStart(c.head, c.whole), c.look) << "'" << c.head << "' whole " << c.whole;
}

}  // namespace
