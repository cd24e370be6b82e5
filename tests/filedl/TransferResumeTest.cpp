// Transfers cut short resume where they stopped: the connection closed
// before the announced length, or a read that failed or waited past its
// limit, is followed by the same URL asked again for the rest, at most
// ASK_AGAIN_TIMES times, after the pauses of ASK_AGAIN_PAUSES_MS. Only the
// whole file goes into place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "http/AskAgain.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"

namespace {

constexpr std::int32_t FILE_BYTES = 300000;
constexpr std::int32_t CUT_AT = 150000;

std::string FileUrl(const std::string& name, const std::string& query) {
  return probe::ArchiveUrl("/files/" + name + "?bytes=300000&" + query);
}

// The site's file for `name`, fetched apart: its first `bytes` bytes.
std::string SiteFile(const std::string& name, std::int32_t bytes = FILE_BYTES) {
  return probe::PlainFetch(probe::ArchiveUrl("/files/" + name + "?bytes=" + std::to_string(bytes)));
}

// The requests the download made (SiteFile's name no mode) in the order
// they came, once the site has logged `expected` of them (it logs a request
// when it has answered it, which may be after the download saw the end, and
// after a later request), and any more.
std::vector<testsite::Request> RequestsFor(const std::string& name, std::size_t expected) {
  auto made = testsite::LoggedOf("/files/" + name + "?bytes=300000&mode=", expected);
  std::stable_sort(made.begin(), made.end(), [](const testsite::Request& a, const testsite::Request& b) {
    return a.startMs < b.startMs;
  });
  return made;
}

// The pause between an answer and the next request: the one asked for, give
// or take what it takes to send it and to log it.
void ExpectPause(const testsite::Request& before, const testsite::Request& after, long long pauseMs) {
  const long long paused = after.startMs - before.endMs;
  EXPECT_GE(paused, pauseMs - 100) << "asked again too soon";
  EXPECT_LE(paused, pauseMs + 2000) << "asked again too late";
}

// The offset a request asked for its rest from; -1 without a Range.
long long RangeStart(const testsite::Request& request) {
  const std::string range = request.Header("Range");
  if (!range.starts_with("bytes=") || !range.ends_with("-")) return -1;
  return std::atoll(range.c_str() + 6);
}

// Cut short once or more: the rest is asked for from where the file stopped
// and appended, each time after a pause, or, from a server that ignores the
// range and sends the whole file again (of the same length, or of another),
// the file starts over; so it does when the file was replaced meanwhile (the
// rest is asked for only while the file is the one its ETag or date names:
// If-Range). The whole file goes into place with one completion report and
// no failure report. A rest whose first bytes happen to be markup is the
// file's all the same.
TEST(TransferResume, ATransferCutShortCompletesWhole) {
  const std::string lastModified = "last_modified=Sun,+06+Nov+1994+08:49:37+GMT";
  const std::string replacedOn = "ranged_last_modified=Mon,+07+Nov+1994+08:49:37+GMT";
  struct Case {
    std::string name, query;
    TransferLimits limits;
    std::vector<long long> rangeStarts;  // of the requests after the first: -1 for one in [147456, 150000]
    std::int32_t fileBytes = FILE_BYTES;
    std::string ifRange = "";  // that the requests for the rest carry
    std::string file = "";     // the site's file that arrives, by its query; the case's own when empty
  };
  const Case cases[] = {
      {"rest", "mode=drop&after=150000&etag=one&ranged=normal", {}, {150000}, FILE_BYTES, "\"one\""},
      {"twice", "mode=cut&after=100000", {}, {100000, 200000}},
      {"whole-again", "mode=drop&after=150000&ranged=norange", {}, {150000}},
      {"other-length", "mode=drop&after=150000&ranged=norange&ranged_bytes=250000", {}, {150000}, 250000},
      // The read waits past the chunk's limit (or its receive timeout, the
      // same 2 s): what the last read had brought is lost with it.
      {"stalled", "mode=pause&after=150000&stall=6&ranged=normal", {.chunkSeconds = 2}, {-1}},
      {"markup-rest",
       "mode=drop&after=150000&ranged=normal&html_at=150000",
       {},
       {150000},
       FILE_BYTES,
       "",
       "markup-rest?bytes=300000&html_at=150000"},
      // Replaced between the cut and the rest, the same length: another ETag
      // and date, other bytes. Asked for with its ETag, or its date where
      // the ETag is weak.
      {"replaced",
       "mode=drop&after=150000&etag=one&" + lastModified + "&ranged=normal&ranged_etag=two&" + replacedOn +
           "&ranged_seed=replaced-new",
       {},
       {150000},
       FILE_BYTES,
       "\"one\"",
       "replaced-new?bytes=300000"},
      {"replaced-weak",
       "mode=drop&after=150000&etag=W/one&" + lastModified + "&ranged=normal&ranged_etag=two&" + replacedOn +
           "&ranged_seed=replaced-weak-new",
       {},
       {150000},
       FILE_BYTES,
       "Sun, 06 Nov 1994 08:49:37 GMT",
       "replaced-weak-new?bytes=300000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = probe::ScratchDirectory() + c.name + ".rar";
    testsite::ClearLog();
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl(c.name, c.query), target, 0, false, c.limits),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    const auto reports = probe::Reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back().total, c.fileBytes);
    EXPECT_EQ(reports.back().done, c.fileBytes);
    EXPECT_EQ(reports.back().percent, 100);
    for (std::size_t i = 0; i + 1 < reports.size(); ++i) {
      EXPECT_NE(reports[i].total, 0) << "a failure report, report " << i;
      EXPECT_LT(reports[i].percent, 100) << i;
    }
    const auto requests = RequestsFor(c.name, 1 + c.rangeStarts.size());
    const std::string arrived = c.file.empty() ? SiteFile(c.name, c.fileBytes)
                                               : probe::PlainFetch(probe::ArchiveUrl("/files/" + c.file));
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), arrived));
    EXPECT_FALSE(probe::FileExists(target + ".tmp"));
    ASSERT_EQ(requests.size(), 1 + c.rangeStarts.size());
    EXPECT_EQ(requests[0].Header("Range"), "");
    for (std::size_t i = 1; i < requests.size(); ++i) {
      const long long start = RangeStart(requests[i]);
      EXPECT_EQ(requests[i].Header("If-Range"), c.ifRange) << i;
      if (c.rangeStarts[i - 1] >= 0) {
        EXPECT_EQ(start, c.rangeStarts[i - 1]) << i;
        ExpectPause(requests[i - 1], requests[i], ASK_AGAIN_PAUSES_MS[i - 1]);
      } else {  // the stalled answer ends long after (the server's hold)
        EXPECT_GE(start, 147456) << i;
        EXPECT_LE(start, 150000) << i;
      }
    }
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
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), SiteFile("paused")));
  const auto requests = RequestsFor("paused", 1);
  ASSERT_LE(requests.size(), 2u);
  if (requests.size() == 2) {
    EXPECT_GE(RangeStart(requests[1]), 147456);
    EXPECT_LE(RangeStart(requests[1]), 150000);
  }
}

// A server whose first answer names no validator, whose 206 for the rest
// does, and which then replaces the file: the rest of the new file is never
// appended to the old one's bytes. The 206's ETag identifies the file from
// then on, so the next request for the rest names it and gets the new file
// whole.
TEST(TransferResume, AFileReplacedAfterA206NamedItArrivesWholeAndNew) {
  const std::string target = probe::ScratchDirectory() + "late-validators.rar";
  testsite::SetFixture(
      u8R"({"refuse": {"/files/late-validators": [{"serve": true}, {"serve": {"etag": "one"}},
      {"serve": {"etag": "two", "seed": "late-validators-new", "ranged": "normal"}, "times": 5}]}})");
  testsite::ClearLog();
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(
                probe::Record,
                FileUrl("late-validators", "mode=drop&after=100000&ranged=cut&ranged_after=100000"), target),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd(30000));
  ASSERT_TRUE(probe::WaitIdle());
  testsite::SetFixture(u8"{}");
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), SiteFile("late-validators-new")));
  const auto requests = RequestsFor("late-validators", 3);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].Header("If-Range"), "") << "nothing named the file yet";
  EXPECT_EQ(requests[2].Header("Range"), "bytes=200000-");
  EXPECT_EQ(requests[2].Header("If-Range"), "\"one\"");
}

// The rest asked for and answered with something else: a 206 from another
// place, one of a file of another length, or another ETag (the file was
// replaced meanwhile, and the server paid the If-Range no heed), a page, an
// error. The transfer ends as a failed one at once (its failure report), the
// ".tmp" file keeps what had come, and the archive already in place stays as
// it was.
TEST(TransferResume, ARestAnsweredWithAnythingElseFailsAndLeavesTheOldArchive) {
  const std::string oldArchive = "an archive downloaded the day before";
  struct Case {
    std::string name, ranged;
  };
  const Case cases[] = {
      {"from-the-start", "ranged=wrongrange"},
      {"another-file", "ranged=range&range=bytes+150000-449999/450000"},
      {"replaced", "etag=one&if_range=ignore&ranged=normal&ranged_etag=two"},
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
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), SiteFile(c.name).substr(0, CUT_AT)));
    const auto requests = RequestsFor(c.name, 2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=150000-");
  }
}

// Dropped at the same place on every request, or the rest never answered
// (each try waits for it the answer's limit, here 2 s): three more requests,
// each after a longer pause, then the failure report.
TEST(TransferResume, ATransferNeverResumedIsAskedThreeMoreTimesThenFails) {
  struct Case {
    std::string name, query;
    TransferLimits limits;
    long long silentMs;  // how long a rest is waited for when it is never answered
  };
  const Case cases[] = {
      {"always", "mode=drop&after=150000", {}, 0},
      {"silent-rest", "mode=drop&after=150000&ranged=silent&ranged_silence=4", {.chunkSeconds = 2}, 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = probe::ScratchDirectory() + c.name + ".rar";
    testsite::ClearLog();
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl(c.name, c.query), target, 0, false, c.limits),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(60000));
    ASSERT_TRUE(probe::WaitIdle());
    const auto last = probe::Reports().back();
    EXPECT_EQ(last.total, 0);
    EXPECT_EQ(last.done, CUT_AT);
    EXPECT_FALSE(probe::FileExists(target));
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), SiteFile(c.name).substr(0, CUT_AT)));
    Sleep(1000);  // a request that should not come would have come by now
    const auto requests = RequestsFor(c.name, 4);
    ASSERT_EQ(requests.size(), 4u);
    for (std::size_t i = 1; i < requests.size(); ++i) {
      EXPECT_EQ(requests[i].Header("Range"), "bytes=150000-") << i;
      // A rest never answered is left at the answer's limit (the site logs
      // it when it comes), then the pause.
      ExpectPause(requests[i - 1], requests[i], ASK_AGAIN_PAUSES_MS[i - 1] + (i >= 2 ? c.silentMs : 0));
    }
  }
}

// Cancels at the report made before the transfer asks again: the first one
// whose bytes are those of the report before it (a chunk always brings
// some).
std::int32_t CancelBeforeAskingAgain(std::int32_t total, std::int32_t done, std::int32_t percent,
                                     std::int32_t speed) {
  const auto before = probe::Reports();
  probe::Record(total, done, percent, speed);
  return !before.empty() && before.back().done == done ? 0 : 1;
}

// Before it asks again the transfer tells where it stands, and a 0 from the
// callback then cancels it: nothing more is asked or reported, and the
// ".tmp" file keeps what had come. (The server sends a part, holds 3 s, then
// closes.)
TEST(TransferResume, ACancelDuringAPauseAsksNothingMore) {
  const std::string target = probe::ScratchDirectory() + "cancelled.rar";
  testsite::ClearLog();
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(CancelBeforeAskingAgain,
                                      FileUrl("cancelled", "mode=stall&after=150000&stall=3"), target),
            DownloadStart::STARTED);
  ASSERT_TRUE(testsupport::WaitUntil([] { return !DownloadRunning(); }, 20000));
  Sleep(2000);  // the first pause has long passed
  const auto reports = probe::Reports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.back().total, FILE_BYTES) << "the cancelled report, no failure report after it";
  EXPECT_EQ(reports.back().done, CUT_AT);
  EXPECT_EQ(reports[reports.size() - 2].done, CUT_AT) << "the last chunk's report";
  EXPECT_EQ(RequestsFor("cancelled", 1).size(), 1u);
  EXPECT_FALSE(probe::FileExists(target));
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), SiteFile("cancelled").substr(0, CUT_AT)));
}

}  // namespace
