// Downloads that do not start, fail, are resumed or cancelled.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "support/ImportPatch.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "win/UniqueHandle.h"

namespace {

// Answers that are no archive: none starts a transfer, none is reported,
// and an archive of the same name already in place stays as it was. A page
// in place of the archive (a 200 notice, also one declared a file, and one
// in plain text or JSON that only its type gives away), an empty 200 and a
// 204 are not asked again; neither is a resume answered with a range that
// is not all the rest of its file (appended, it would corrupt the file, or
// leave its end missing). (A "not now" is asked again: ArchiveNotNowTest.cpp.)
TEST(DownloadFaults, AnswersThatAreNoArchiveDoNotStart) {
  const std::string dir = probe::ScratchDirectory();
  const std::string oldArchive = "an archive downloaded the day before";
  struct Case {
    std::string name, url;
    std::int32_t attempts;
    std::size_t requests;  // how often the site was asked
    std::int32_t chunkLimitSeconds = CHUNK_TIME_LIMIT_SECONDS;
    std::size_t resumeFrom = 0;
  };
  const Case cases[] = {
      {"nolength", probe::ArchiveUrl("/files/nolength?bytes=5000&mode=nolength"), 0, 5},
      {"nolength2", probe::ArchiveUrl("/files/nolength2?bytes=5000&mode=nolength"), 2, 2},
      {"error", probe::ArchiveUrl("/files/error?bytes=5000&mode=error"), 1, 1},
      // An error status is an answer, if one with a length: not asked again.
      {"error-again", probe::ArchiveUrl("/files/error-again?bytes=5000&mode=error"), 0, 1},
      {"page", probe::ArchiveUrl("/files/page?mode=page"), 0, 1},
      {"octet-page", probe::ArchiveUrl("/files/octet-page?mode=octet-page"), 0, 1},
      {"empty", probe::ArchiveUrl("/files/empty?bytes=0"), 0, 1},
      {"nocontent", probe::ArchiveUrl("/files/nocontent?mode=nocontent"), 0, 1},
      {"text-notice", probe::ArchiveUrl("/files/text-notice?mode=text-notice"), 0, 1},
      {"json-notice", probe::ArchiveUrl("/files/json-notice?mode=json-notice"), 0, 1},
      {"wrongrange", probe::ArchiveUrl("/files/wrongrange?bytes=5000&mode=wrongrange"), 0, 1,
       CHUNK_TIME_LIMIT_SECONDS, 1000},
      // A resume from 1000 of a file of 5000 bytes answered with ranges that
      // are not bytes 1000 to 4999 of a file of 5000.
      {"short", probe::ArchiveUrl("/files/short?mode=range&range=bytes+1000-1999/5000&bytes=1000"), 0, 1,
       CHUNK_TIME_LIMIT_SECONDS, 1000},
      {"longer-file",
       probe::ArchiveUrl("/files/longer-file?mode=range&range=bytes+1000-4999/6000&bytes=4000"), 0, 1,
       CHUNK_TIME_LIMIT_SECONDS, 1000},
      {"unknown-length",
       probe::ArchiveUrl("/files/unknown-length?mode=range&range=bytes+1000-4999/*&bytes=4000"), 0, 1,
       CHUNK_TIME_LIMIT_SECONDS, 1000},
      {"fewer-bytes",
       probe::ArchiveUrl("/files/fewer-bytes?mode=range&range=bytes+1000-4999/5000&bytes=3000"), 0, 1,
       CHUNK_TIME_LIMIT_SECONDS, 1000},
      {"elsewhere", probe::ArchiveUrl("/files/elsewhere?mode=range&range=bytes+2000-4999/5000&bytes=3000"), 0,
       1, CHUNK_TIME_LIMIT_SECONDS, 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe::Reset();
    testsite::ClearLog();
    const std::string target = dir + c.name + ".rar";
    probe::WriteFileBytes(target, oldArchive);
    const std::string partial(c.resumeFrom, 'p');
    if (c.resumeFrom) probe::WriteFileBytes(target + ".tmp", partial);
    const auto started = GetTickCount64();
    EXPECT_EQ(FileDownloader().Download(probe::Record, c.url, target, c.attempts, c.resumeFrom > 0,
                                        TransferLimits{.chunkSeconds = c.chunkLimitSeconds}),
              DownloadStart::FAILED);
    EXPECT_LT(GetTickCount64() - started, 10000u);
    EXPECT_FALSE(DownloadRunning());
    EXPECT_TRUE(probe::Reports().empty());
    EXPECT_EQ(probe::FileBytes(target), oldArchive) << "the archive in place stays as it was";
    // The ".tmp" file stays as it was, empty when there was none, as after
    // any download that did not start.
    EXPECT_TRUE(probe::FileExists(target + ".tmp"));
    EXPECT_EQ(probe::FileBytes(target + ".tmp"), partial);
    // The site logs a request once it has handled it, which may be after an
    // answer refused at its headers is closed.
    const auto logged = [&] { return testsite::LogOf("/files/" + c.name + "?").size(); };
    testsupport::WaitUntil([&] { return logged() >= c.requests; }, 5000);
    EXPECT_EQ(logged(), c.requests);
  }
}

// A length beyond the download's 32-bit counters, alone or with the resume
// offset, is refused like no length: no transfer, no report, nothing put in
// place. The server announces it and then closes after a few bytes, so a
// length that went through would make that short body count as complete.
TEST(DownloadFaults, LengthsBeyondTheCountersAreRefusedLikeNoLength) {
  const std::string dir = probe::ScratchDirectory();
  struct Case {
    std::string name;
    long long announced;  // the whole file; with a resume the answer announces the rest
    std::size_t resumeFrom;
    bool starts;
  };
  const Case cases[] = {
      {"two-gib", 2147483648LL, 0, false},
      {"four-gib-less-one", 4294967295LL, 0, false},
      {"four-gib", 4294967296LL, 0, false},
      {"resume-overflows", 2147483647LL + 500, 1000, false},  // 2^31 - 501 announced, plus 1000
      {"largest", 2147483647LL, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    probe::Reset();
    const std::string target = dir + c.name + ".rar";
    const std::string partial(c.resumeFrom, 'p');
    if (c.resumeFrom) probe::WriteFileBytes(target + ".tmp", partial);
    const std::string url = probe::ArchiveUrl("/files/" + c.name + "?bytes=" + std::to_string(c.announced) +
                                              "&mode=drop&after=3000");
    // The short body is not asked for again: that would only repeat it.
    EXPECT_EQ(
        FileDownloader().Download(probe::Record, url, target, 0, c.resumeFrom > 0, {.askAgainTimes = 0}),
        c.starts ? DownloadStart::STARTED : DownloadStart::FAILED);
    if (c.starts) {
      // The short body fails against the length that fits.
      ASSERT_TRUE(probe::WaitForEnd());
      ASSERT_TRUE(probe::WaitIdle());
      EXPECT_EQ(probe::Reports().back().total, 0);
    } else {
      EXPECT_FALSE(DownloadRunning());
      Sleep(300);  // a transfer that did start would report by now
      EXPECT_TRUE(probe::Reports().empty());
      EXPECT_EQ(probe::FileBytes(target + ".tmp"), partial) << "the partial file stays as it was";
    }
    EXPECT_FALSE(probe::FileExists(target));
  }
}

TEST(DownloadFaults, DroppedConnectionFailsAndResumeCompletesTheFile) {
  const std::string target = probe::ScratchDirectory() + "resume.rar";
  const std::string full = probe::PlainFetch(probe::ArchiveUrl("/files/resume?bytes=300000"));
  ASSERT_EQ(full.size(), 300000u);

  // The transfer's own tries are left out here: the caller's resume is
  // what this shows.
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record,
                                      probe::ArchiveUrl("/files/resume?bytes=300000&mode=drop&after=100000"),
                                      target, 0, false, {.askAgainTimes = 0}),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  auto reports = probe::Reports();
  EXPECT_EQ(reports.back().total, 0);
  EXPECT_EQ(reports.back().done, 100000);
  EXPECT_EQ(reports.back().percent, 33);
  EXPECT_FALSE(probe::FileExists(target)) << "a truncated archive is never put in place";
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), full.substr(0, 100000)));

  probe::Reset();
  testsite::ClearLog();
  ASSERT_EQ(FileDownloader().Download(probe::Record, probe::ArchiveUrl("/files/resume?bytes=300000"), target,
                                      0, /*resume=*/true),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  reports = probe::Reports();
  ASSERT_GE(reports.size(), 2u);
  EXPECT_EQ(reports.front().total, 300000);
  EXPECT_GT(reports.front().done, 100000);
  EXPECT_EQ(reports.front().percent, static_cast<std::int64_t>(reports.front().done) * 100 / 300000);
  EXPECT_EQ(reports.back().total, 300000);
  EXPECT_EQ(reports.back().done, 300000);
  EXPECT_EQ(reports.back().percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), full));
  EXPECT_FALSE(probe::FileExists(target + ".tmp"));
  const auto requests = testsite::LogOf("/files/resume");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("Range"), "bytes=100000-");
}

// Whether a download still counted as running when its last report came.
std::atomic<int> g_runningAtLastReport{-1};

std::int32_t NoteRunningAtEnd(std::int32_t total, std::int32_t done, std::int32_t percent,
                              std::int32_t speed) {
  if (total == 0 || percent == 100) g_runningAtLastReport = DownloadRunning() ? 1 : 0;
  return probe::Record(total, done, percent, speed);
}

TEST(DownloadFaults, FailureReportComesWhenTheNextDownloadMayStart) {
  // Whoever sees a transfer end (the download-all queue) starts the next pack
  // at once; a download still marked as running would refuse it.
  probe::Reset();
  g_runningAtLastReport = -1;
  const std::string target = probe::ScratchDirectory() + "dropped.rar";
  ASSERT_EQ(
      FileDownloader().Download(
          NoteRunningAtEnd, probe::ArchiveUrl("/files/dropped?bytes=300000&mode=drop&after=100000"), target),
      DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  EXPECT_EQ(probe::Reports().back().total, 0);
  EXPECT_EQ(g_runningAtLastReport.load(), 0);
}

// A resume from 1000 of a file of 5000 bytes: answered as asked (the rest
// is appended and the whole file goes into place), or with the whole file,
// a Range header ignored (the download starts over).
TEST(DownloadFaults, ResumeAnsweredWithTheRestOrTheWholeFileCompletesTheFile) {
  struct Case {
    std::string name, url;
    bool appended;
  };
  const Case cases[] = {
      {"rest", probe::ArchiveUrl("/files/rest?mode=range&range=bytes+1000-4999/5000&bytes=4000"), true},
      {"norange", probe::ArchiveUrl("/files/norange?bytes=5000&mode=norange"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = probe::ScratchDirectory() + c.name + ".rar";
    const std::string partial(1000, 'x');
    probe::WriteFileBytes(target + ".tmp", partial);
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, c.url, target, 0, /*resume=*/true),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd());
    ASSERT_TRUE(probe::WaitIdle());
    const auto last = probe::Reports().back();
    EXPECT_EQ(last.total, 5000);
    EXPECT_EQ(last.done, 5000);
    EXPECT_EQ(last.percent, 100);
    EXPECT_TRUE(
        probe::SameBytes(probe::FileBytes(target), (c.appended ? partial : "") + probe::PlainFetch(c.url)));
  }
}

BOOL WINAPI NeverCalled(HANDLE, DWORD) { return FALSE; }

// A stalled chunk ends the transfer at its limit: ten in a row, no reader
// killed (nothing in the program can end a thread by force: a thread killed
// inside WinINet may leave its locks held), nothing left locked, and the next
// download runs to its end. (Without the transfer's own tries for the rest,
// so that each stall ends its download; TransferResumeTest has those.)
TEST(DownloadFaults, StalledBodiesFailAtTheChunkLimitWithoutKillingTheirReader) {
  EXPECT_EQ(
      testsupport::ImportPatch("kernel32.dll", "TerminateThread", reinterpret_cast<const void*>(&NeverCalled))
          .Slots(),
      0);
  const std::string dir = probe::ScratchDirectory();
  const std::string expected = probe::PlainFetch(probe::ArchiveUrl("/files/stall?bytes=300000"));
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    probe::Reset();
    const std::string target = dir + "stall" + std::to_string(i) + ".rar";
    const auto started = GetTickCount64();
    ASSERT_EQ(
        FileDownloader().Download(
            probe::Record, probe::ArchiveUrl("/files/stall?bytes=300000&mode=stall&after=16384&stall=60"),
            target, 0, false, {.chunkSeconds = 1, .askAgainTimes = 0}),
        DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    const auto elapsed = GetTickCount64() - started;
    EXPECT_GE(elapsed, 950u);
    EXPECT_LT(elapsed, 10000u);
    ASSERT_TRUE(probe::WaitIdle());
    const auto last = probe::Reports().back();
    EXPECT_EQ(last.total, 0);
    EXPECT_EQ(last.done, 16384);
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), expected.substr(0, 16384)));
    EXPECT_FALSE(probe::FileExists(target));
  }

  probe::Reset();
  const std::string url = probe::ArchiveUrl("/files/afterstall?bytes=100000");
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, dir + "after.rar"), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(dir + "after.rar"), probe::PlainFetch(url)));
  EXPECT_TRUE(probe::WaitIdle());
}

// The second chunk comes three seconds after the first, past its limit of
// one second: the transfer fails at the limit (no tries for the rest here),
// and the chunk that comes later reaches neither the file nor a report.
TEST(DownloadFaults, AChunkPastItsLimitEndsTheDownloadAndIsNeverWritten) {
  const std::string dir = probe::ScratchDirectory();
  const std::string url = probe::ArchiveUrl("/files/late?bytes=65536&mode=slow&piece=16384&delay=3");
  const std::string expected = probe::PlainFetch(probe::ArchiveUrl("/files/late?bytes=65536"));
  probe::Reset();
  const auto started = GetTickCount64();
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, dir + "late.rar", 0, false,
                                      {.chunkSeconds = 1, .askAgainTimes = 0}),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd(30000));
  EXPECT_LT(GetTickCount64() - started, 2900u) << "the late chunk was waited for";
  ASSERT_TRUE(probe::WaitIdle());
  Sleep(4000);  // the late chunk, and the one after it, have come by now
  const auto reports = probe::Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().total, 0);
  EXPECT_EQ(reports.back().done, 16384);
  for (const auto& r : reports) EXPECT_LE(r.done, 16384) << "a report of the late chunk";
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(dir + "late.rar.tmp"), expected.substr(0, 16384)));
  EXPECT_FALSE(probe::FileExists(dir + "late.rar"));
}

std::atomic<int> g_reportsSeen{0};

std::int32_t ThrowOnFirstReport(std::int32_t total, std::int32_t done, std::int32_t percent,
                                std::int32_t speed) {
  if (g_reportsSeen++ == 0) throw std::runtime_error("the report failed");
  return probe::Record(total, done, percent, speed);
}

// An exception out of a progress report ends the transfer like a failed read:
// the download is closed, the failure report follows, and the next one runs.
TEST(DownloadFaults, ReportThatThrowsEndsTheTransferAsAFailure) {
  const std::string dir = probe::ScratchDirectory();
  probe::Reset();
  g_reportsSeen = 0;
  ASSERT_EQ(FileDownloader().Download(ThrowOnFirstReport, probe::ArchiveUrl("/files/throws?bytes=300000"),
                                      dir + "throws.rar"),
            DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  const auto reports = probe::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].total, 0);
  EXPECT_GT(reports[0].done, 0);
  EXPECT_EQ(probe::FileBytes(dir + "throws.rar.tmp").size(), static_cast<std::size_t>(reports[0].done));
  EXPECT_FALSE(probe::FileExists(dir + "throws.rar"));

  probe::Reset();
  const std::string url = probe::ArchiveUrl("/files/afterthrow?bytes=50000");
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, dir + "after.rar"), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_TRUE(probe::WaitIdle());
}

TEST(DownloadFaults, CallbackReturningZeroCancels) {
  const std::string target = probe::ScratchDirectory() + "cancel.rar";
  probe::Reset(/*cancelAt=*/0);
  ASSERT_EQ(
      FileDownloader().Download(probe::Record, probe::ArchiveUrl("/files/cancel?bytes=1000000"), target),
      DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitIdle());
  const auto reports = probe::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(probe::FileBytes(target + ".tmp").size(), static_cast<std::size_t>(reports[0].done));
  EXPECT_FALSE(probe::FileExists(target));
}

TEST(DownloadFaults, TargetThatCannotBeReplacedFailsTheDownload) {
  const std::string target = probe::ScratchDirectory() + "locked.rar";
  const std::string url = probe::ArchiveUrl("/files/locked?bytes=20000");
  // Held open without sharing, the target cannot be replaced.
  win::KernelHandle lock(
      win::OwnFile(CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
  ASSERT_TRUE(lock);
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, target), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  const auto reports = probe::Reports();
  EXPECT_EQ(reports.back().total, 0);
  EXPECT_EQ(reports.back().done, 20000);
  EXPECT_EQ(reports.back().percent, 100);  // every byte arrived; still the failure report
  for (const auto& r : reports) EXPECT_FALSE(r.total != 0 && r.percent == 100) << "a completion report";
  lock.reset();
  EXPECT_EQ(probe::FileBytes(target), "");
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), probe::PlainFetch(url)));
}

}  // namespace
