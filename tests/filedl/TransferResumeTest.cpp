// Transfers cut short resume where they stopped: the connection closed
// before the announced length, or a read that failed or waited past its
// limit, is followed by the same URL asked again for the rest, at most three
// times, after pauses of 1, 2 and 4 s. Only the whole file goes into place.
#include <gtest/gtest.h>

#include <atomic>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"

namespace {

constexpr std::int32_t FILE_BYTES = 300000;
constexpr std::int32_t CUT_AT = 150000;

std::string FileUrl(const std::string& name, const std::string& query) {
  return probe::ArchiveUrl("/files/" + name + "?bytes=300000&" + query);
}

// The site's whole file for `name`, fetched apart.
std::string WholeFile(const std::string& name) {
  return probe::PlainFetch(probe::ArchiveUrl("/files/" + name + "?bytes=300000"));
}

// The requests the download made (WholeFile's are not among them: they
// name no mode).
std::vector<testsite::Request> RequestsFor(const std::string& name) {
  return testsite::LogOf("/files/" + name + "?bytes=300000&mode=");
}

// Cut short once, halfway: the rest is asked for from where the file stopped
// and appended, or, from a server that ignores the range and sends the whole
// file again, the file starts over. Either way one more request, after a
// pause, and the whole file in place with one completion report.
TEST(TransferResume, ATransferCutShortOnceCompletesWhole) {
  struct Case {
    std::string name, query;
    bool appended;
  };
  const Case cases[] = {
      {"rest", "mode=drop&after=150000&ranged=normal", true},
      {"whole-again", "mode=drop&after=150000&ranged=norange", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = probe::ScratchDirectory() + c.name + ".rar";
    testsite::ClearLog();
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl(c.name, c.query), target),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    const auto reports = probe::Reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back().total, FILE_BYTES);
    EXPECT_EQ(reports.back().done, FILE_BYTES);
    EXPECT_EQ(reports.back().percent, 100);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
      EXPECT_EQ(reports[i].total, FILE_BYTES) << "no failure report, report " << i;
      EXPECT_LT(reports[i].percent, 100) << i;
      if (c.appended && i > 0) {
        EXPECT_GE(reports[i].done, reports[i - 1].done) << "goes on from where it was";
      }
    }
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), WholeFile(c.name)));
    EXPECT_FALSE(probe::FileExists(target + ".tmp"));
    const auto requests = RequestsFor(c.name);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("Range"), "");
    EXPECT_EQ(requests[1].Header("Range"), "bytes=150000-");
    EXPECT_GE(requests[1].startMs - requests[0].endMs, 900) << "asked again only after a pause";
  }
}

// A body that stops for 45 s once, longer than the 30 s an answer is waited
// for. Where the receive timeout set before the request was sent governs the
// body's reads too (under Wine), the read fails after it and the rest is
// asked for; where the chunk's limit set after the headers governs them, the
// body goes on by itself. The whole file either way.
TEST(TransferResume, ABodyThatPausesLongerThanTheAnswerLimitCompletesWhole) {
  const std::string target = probe::ScratchDirectory() + "paused.rar";
  testsite::ClearLog();
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(
                probe::Record, FileUrl("paused", "mode=pause&after=150000&stall=45&ranged=normal"), target),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd(120000));
  ASSERT_TRUE(probe::WaitIdle());
  const auto last = probe::Reports().back();
  EXPECT_EQ(last.total, FILE_BYTES);
  EXPECT_EQ(last.percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), WholeFile("paused")));
  const auto requests = RequestsFor("paused");
  ASSERT_LE(requests.size(), 2u);
  if (requests.size() == 2) {
    EXPECT_EQ(requests[1].Header("Range"), "bytes=150000-");
  }
}

// The rest asked for and answered with something else: a 206 from another
// place, one of a file of another length, a page, an error. The transfer
// ends as a failed one at once (its failure report), the ".tmp" file keeps
// what had come, and the archive already in place stays as it was.
TEST(TransferResume, ARestAnsweredWithAnythingElseFailsAndLeavesTheOldArchive) {
  const std::string oldArchive = "an archive downloaded the day before";
  struct Case {
    std::string name, ranged;
  };
  const Case cases[] = {
      {"from-the-start", "ranged=wrongrange"},
      {"another-file", "ranged=range&range=bytes+150000-449999/450000"},
      {"page", "ranged=page"},
      {"error", "ranged=error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = probe::ScratchDirectory() + c.name + ".rar";
    probe::WriteFileBytes(target, oldArchive);
    testsite::ClearLog();
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl(c.name, "mode=drop&after=150000&" + c.ranged),
                                        target),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    const auto last = probe::Reports().back();
    EXPECT_EQ(last.total, 0);
    EXPECT_EQ(last.done, CUT_AT);
    EXPECT_EQ(last.percent, 50);
    EXPECT_EQ(probe::FileBytes(target), oldArchive);
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), WholeFile(c.name).substr(0, CUT_AT)));
    const auto requests = RequestsFor(c.name);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=150000-");
  }
}

// Dropped at the same place on every request: three more requests, each
// after a longer pause, then the failure report.
TEST(TransferResume, ATransferDroppedOnEveryRequestIsAskedThreeMoreTimesThenFails) {
  const std::string target = probe::ScratchDirectory() + "always.rar";
  testsite::ClearLog();
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl("always", "mode=drop&after=150000"), target),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd(60000));
  ASSERT_TRUE(probe::WaitIdle());
  const auto last = probe::Reports().back();
  EXPECT_EQ(last.total, 0);
  EXPECT_EQ(last.done, CUT_AT);
  EXPECT_FALSE(probe::FileExists(target));
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), WholeFile("always").substr(0, CUT_AT)));
  Sleep(1000);  // a request that should not come would have come by now
  const auto requests = RequestsFor("always");
  ASSERT_EQ(requests.size(), 4u);
  const long long pausesMs[] = {1000, 2000, 4000};
  for (std::size_t i = 1; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].Header("Range"), "bytes=150000-") << i;
    EXPECT_GE(requests[i].startMs - requests[i - 1].endMs, pausesMs[i - 1] - 100) << i;
  }
}

std::atomic<bool> g_cancel{false};

std::int32_t CancelWhenAsked(std::int32_t total, std::int32_t done, std::int32_t percent,
                             std::int32_t speed) {
  probe::Record(total, done, percent, speed);
  return g_cancel ? 0 : 1;
}

// Before it asks again the transfer tells where it stands, and a 0 from the
// callback then cancels it: nothing more is asked or reported, and the
// ".tmp" file keeps what had come. The server sends a part, holds 3 s, then
// closes; the cancel is decided meanwhile.
TEST(TransferResume, ACancelDuringAPauseAsksNothingMore) {
  const std::string target = probe::ScratchDirectory() + "cancelled.rar";
  testsite::ClearLog();
  probe::Reset();
  g_cancel = false;
  ASSERT_EQ(FileDownloader().Download(CancelWhenAsked,
                                      FileUrl("cancelled", "mode=stall&after=150000&stall=3"), target),
            DownloadStart::STARTED);
  ASSERT_TRUE(testsupport::WaitUntil(
      [] {
        const auto reports = probe::Reports();
        return !reports.empty() && reports.back().done == CUT_AT;
      },
      20000));
  g_cancel = true;
  ASSERT_TRUE(probe::WaitIdle(20000));
  Sleep(2000);  // the first pause has long passed
  const auto reports = probe::Reports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back().total, FILE_BYTES) << "the cancelled report, no failure report after it";
  EXPECT_EQ(reports.back().done, CUT_AT);
  EXPECT_EQ(RequestsFor("cancelled").size(), 1u);
  EXPECT_FALSE(probe::FileExists(target));
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), WholeFile("cancelled").substr(0, CUT_AT)));
}

}  // namespace
