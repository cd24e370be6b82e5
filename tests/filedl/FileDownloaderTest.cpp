// Downloads that run their course, against the test site's plain-HTTP port.
#include <gtest/gtest.h>

#include <algorithm>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "support/TestSite.h"
#include "text/CodePage.h"
#include "win/RunDirectory.h"

namespace {

// Runs one download to its end; the reports it made.
std::vector<probe::Report> DownloadToEnd(const std::string& url, const std::string& path) {
  probe::Reset();
  EXPECT_EQ(FileDownloader().Download(probe::Record, url, path), DownloadStart::STARTED) << url;
  EXPECT_TRUE(probe::WaitForEnd()) << url;
  EXPECT_TRUE(probe::WaitIdle());
  return probe::Reports();
}

TEST(FileDownloader, CompletesByteForByteWithOneReportPerNewPercent) {
  ASSERT_TRUE(testsite::Available());
  const std::string url = probe::ArchiveUrl("/files/whole?bytes=1000000");
  const std::string target = probe::ScratchDirectory() + "风景图标.rar";
  testsite::ClearLog();
  const ULONGLONG started = GetTickCount64();
  const auto reports = DownloadToEnd(url, target);
  const ULONGLONG elapsedMs = std::max<ULONGLONG>(GetTickCount64() - started, 1);

  ASSERT_GE(reports.size(), 2u);
  const auto& last = reports.back();
  EXPECT_EQ(last.total, 1000000);
  EXPECT_EQ(last.done, 1000000);
  EXPECT_EQ(last.percent, 100);
  // The transfer took no longer than the whole call: its speed in KiB/s is
  // at least the bytes over this test's time (less one for the rounding).
  const double slowest = 1000000.0 / 1024.0 / (static_cast<double>(elapsedMs) / 1000.0);
  EXPECT_GE(last.speed, static_cast<std::int32_t>(slowest) - 1) << "in " << elapsedMs << " ms";
  std::int32_t previous = -1;
  for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
    const auto& r = reports[i];
    EXPECT_EQ(r.total, 1000000);
    EXPECT_EQ(r.percent, static_cast<std::int64_t>(r.done) * 100 / r.total) << i;
    EXPECT_GT(r.percent, previous) << "one report per new whole percent";
    EXPECT_LT(r.percent, 100) << "100 only at completion";
    previous = r.percent;
  }
  // A chunk is at most 16384 bytes, under two percent of this file.
  EXPECT_LE(reports.front().percent, 2);
  EXPECT_GE(previous, 98);

  const auto requests = testsite::LogOf("/files/whole");
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), probe::PlainFetch(url)));
  EXPECT_FALSE(probe::FileExists(target + ".tmp"));

  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.Header("Accept"), "*/*");
  EXPECT_EQ(r.Header("Accept-Language"), "zh-cn");
  EXPECT_EQ(r.Header("Accept-Encoding"), "identity");
  EXPECT_EQ(r.Header("User-Agent"),
            "Mozilla/4.0(compatible; MSIE 6.0; Windows NT 5.0; MyIE2; .NET CLR 1.1.4322)");
  EXPECT_EQ(r.Header("Range"), "");
}

// The body's first bytes, read with the answer to tell a file from a page,
// are no report of their own: after a completed download (its last stored
// percent 100) a file of one chunk or less is reported only by its
// completion, and a longer one first at its first whole chunk.
TEST(FileDownloader, TheLookAtTheBodysStartMakesNoReportOfItsOwn) {
  const std::string dir = probe::ScratchDirectory();
  ASSERT_EQ(DownloadToEnd(probe::ArchiveUrl("/files/before?bytes=20000"), dir + "before.rar").back().percent,
            100);
  for (const int bytes : {100, 16384}) {
    SCOPED_TRACE(bytes);
    const auto reports =
        DownloadToEnd(probe::ArchiveUrl("/files/small?bytes=" + std::to_string(bytes)), dir + "small.rar");
    ASSERT_EQ(reports.size(), 1u) << "first report: done " << reports.front().done;
    EXPECT_EQ(reports[0].total, bytes);
    EXPECT_EQ(reports[0].percent, 100);
  }
  const auto reports = DownloadToEnd(probe::ArchiveUrl("/files/longer?bytes=300000"), dir + "longer.rar");
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().done, CHUNK_BYTES);
  EXPECT_EQ(reports.front().percent, 5);
}

TEST(FileDownloader, OnlyOneDownloadRunsAtATime) {
  const std::string dir = probe::ScratchDirectory();
  const std::string url = probe::ArchiveUrl("/files/first?bytes=200000");
  probe::Reset(-1, /*holdFirst=*/true);
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, dir + "first.rar"), DownloadStart::STARTED);
  // The first download is held in its first report, so it surely runs.
  EXPECT_EQ(FileDownloader().Download(probe::Record, probe::ArchiveUrl("/files/second?bytes=10"),
                                      dir + "second.rar"),
            DownloadStart::BUSY);
  probe::Release();
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(dir + "first.rar"), probe::PlainFetch(url)));
  EXPECT_FALSE(probe::FileExists(dir + "second.rar"));
  EXPECT_FALSE(probe::FileExists(dir + "second.rar.tmp"));
}

TEST(FileDownloader, CompletesTheTargetPath) {
  const std::string dir = probe::ScratchDirectory();
  const std::string programDir = text::WideToGbk(RunDirectory());
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"", programDir + "\\segment.rar"},
      {"裸名.rar", programDir + "\\裸名.rar"},
      {dir, dir + "segment.rar"},
      {dir + "全路径.rar", dir + "全路径.rar"},
  };
  const std::string url = probe::ArchiveUrl("/files/segment.rar");
  const std::string body = probe::PlainFetch(url);
  ASSERT_EQ(body.size(), 1024u);
  for (const auto& c : cases) {
    const auto reports = DownloadToEnd(url, c.path);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100) << c.path;
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(c.expected), body)) << c.path;
    DeleteFileA(c.expected.c_str());
  }
}

// The only name a download takes from its link (for an empty path, or one
// that ends in a backslash) must be a safe file name: none that leads out of
// the folder, to a device or to another name. Such a link is refused before
// anything is opened, asked or written.
TEST(FileDownloader, ANameFromTheLinkThatIsNoSafeFileNameIsRefused) {
  const std::string dir = probe::ScratchDirectory();
  const std::string base = probe::ArchiveUrl("/files/");
  const std::string urls[] = {base + "..",        base + "a\\..\\..\\evil.rar", base + "nul.rar",
                              base + "evil.rar.", base + "evil.rar ",           base + "x.rar?k=v"};
  testsite::ClearLog();
  for (const std::string& url : urls) {
    for (const std::string& path : {std::string(), dir}) {
      probe::Reset();
      EXPECT_EQ(FileDownloader().Download(probe::Record, url, path), DownloadStart::FAILED)
          << url << " into '" << path << "'";
      EXPECT_FALSE(DownloadRunning());
    }
  }
  Sleep(300);  // a transfer that did start would report by now
  EXPECT_TRUE(probe::Reports().empty());
  EXPECT_TRUE(testsite::LogOf("/files/").empty()) << "nothing was asked";
  EXPECT_TRUE(testfiles::EntriesOf(text::GbkToWide(dir)).empty()) << "nothing was written";
}

// Servers that compress when asked (precompressed files with a length; any
// type compressed on the fly, in chunks) send the archive itself to a
// request that invites no coding, and it is stored byte for byte. One that
// compresses whatever was asked sends no archive: the download does not
// start, and nothing is stored.
TEST(FileDownloader, CompressingServersYieldTheArchiveByteForByteOrNothing) {
  const std::string dir = probe::ScratchDirectory();
  struct Case {
    std::string mode;
    bool starts;
  };
  const Case cases[] = {{"gzip", true}, {"deflate", true}, {"gzip-chunked", true}, {"gzip-always", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const std::string path = "/files/packed-" + c.mode;
    const std::string target = dir + c.mode + ".rar";
    const std::string archive = probe::PlainFetch(probe::ArchiveUrl(path + "?bytes=200000"));
    ASSERT_EQ(archive.size(), 200000u);
    probe::Reset();
    testsite::ClearLog();
    const std::string url = probe::ArchiveUrl(path + "?bytes=200000&mode=" + c.mode);
    ASSERT_EQ(FileDownloader().Download(probe::Record, url, target),
              c.starts ? DownloadStart::STARTED : DownloadStart::FAILED);
    if (c.starts) {
      ASSERT_TRUE(probe::WaitForEnd());
      ASSERT_TRUE(probe::WaitIdle());
      EXPECT_EQ(probe::Reports().back().total, 200000);
      EXPECT_EQ(probe::Reports().back().percent, 100);
      EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), archive));
    } else {
      EXPECT_FALSE(DownloadRunning());
      Sleep(300);  // a transfer that did start would report by now
      EXPECT_TRUE(probe::Reports().empty());
      EXPECT_FALSE(probe::FileExists(target));
      EXPECT_EQ(probe::FileBytes(target + ".tmp"), "");
    }
    const auto requests = testsite::LoggedOf(path + "?bytes=200000&mode=", 1);
    ASSERT_EQ(requests.size(), 1u) << "an answer in a coding is not asked for again";
    EXPECT_EQ(requests[0].Header("Accept-Encoding"), "identity");
  }
}

}  // namespace
