// A busy server's "not now" to an archive's request (408, 429, 500, 502,
// 503, 504, no answer at all) is asked again after the pause its Retry-After
// names, else after 1, 2 and 4 s, at most three more times, and those tries
// are shared with the resumes of the transfer. A wait longer than a minute
// is not waited: the download fails at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "http/AskAgain.h"
#include "support/TestSite.h"

// Named: the test programs are built as one source, beside the resume tests'
// helpers of the same names.
namespace archive_not_now {

constexpr std::int32_t FILE_BYTES = 300000;

std::string FileUrl(const std::string& name, const std::string& query = "") {
  return probe::ArchiveUrl("/files/" + name + "?bytes=300000" + (query.empty() ? "" : "&" + query));
}

// The download's requests for `name`, in the order they came, once the site
// has logged `expected` of them (and any more).
std::vector<testsite::Request> RequestsFor(const std::string& name, std::size_t expected) {
  auto made = testsite::LoggedOf("/files/" + name + "?bytes=300000", expected);
  std::stable_sort(made.begin(), made.end(), [](const testsite::Request& a, const testsite::Request& b) {
    return a.startMs < b.startMs;
  });
  return made;
}

// Has the site answer the file `name` with `answers` first (the fixture's
// "refuse"), clears the log and the reports; the target to download to.
std::string Prepare(const std::string& name, const std::string& answers) {
  const std::string fixture = R"({"refuse": {"/files/)" + name + R"(": )" + answers + "}}";
  testsite::SetFixture(std::u8string(fixture.begin(), fixture.end()));
  testsite::ClearLog();
  probe::Reset();
  return probe::ScratchDirectory() + name + ".rar";
}

// Refused once or more, then served: the pause the answer named (in seconds
// or as a date), else 1, 2 and 4 s, is waited before each request, and the
// archive arrives whole.
TEST(ArchiveNotNow, AskedAgainAfterThePauseAndCompletesWhole) {
  struct Case {
    std::string name, answers;
    std::vector<long long> pausesMs;  // at least, before each request after the first; -1: the date's
  };
  const Case cases[] = {
      {"seconds", R"([{"status": 429, "retry_after": "2"}])", {2000}},
      {"date", R"([{"status": 503, "retry_after_in": 3}])", {-1}},
      {"none",
       R"([503, 502, 504])",
       {ASK_AGAIN_PAUSES_MS[0], ASK_AGAIN_PAUSES_MS[1], ASK_AGAIN_PAUSES_MS[2]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = Prepare(c.name, c.answers);
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl(c.name), target), DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    EXPECT_EQ(probe::Reports().back().percent, 100);
    const auto requests = RequestsFor(c.name, 1 + c.pausesMs.size());
    ASSERT_EQ(requests.size(), 1 + c.pausesMs.size());
    for (std::size_t i = 1; i < requests.size(); ++i) {
      if (c.pausesMs[i - 1] >= 0)
        EXPECT_GE(requests[i].startMs - requests[i - 1].endMs, c.pausesMs[i - 1] - 100) << i;
      else  // the date is whole seconds: 3 s after the answer, cut to its second
        EXPECT_GE(requests[i].startMs, (requests[i - 1].startMs / 1000 + 3) * 1000) << i;
    }
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), probe::PlainFetch(FileUrl(c.name))));
  }
}

// A connection closed with no answer, twice, is a "not now" too. (WinINet
// itself sends a request again at once when a connection it kept from an
// earlier request closes unanswered, so the site may see the second close
// from it; the program's own request comes after its pause.)
TEST(ArchiveNotNow, AConnectionClosedWithNoAnswerIsAskedAgain) {
  const std::string target = Prepare("closed", R"([{"close": true, "times": 2}])");
  ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl("closed"), target), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd(30000));
  ASSERT_TRUE(probe::WaitIdle());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  const auto requests = RequestsFor("closed", 3);
  ASSERT_GE(requests.size(), 3u);
  EXPECT_GE(requests.back().startMs - requests[requests.size() - 2].endMs, ASK_AGAIN_PAUSES_MS[0] - 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), probe::PlainFetch(FileUrl("closed"))));
}

// Still "not now" after three more requests (a busy status, a server that
// cannot be reached, one that says nothing within the answer's limit), or
// asked to wait an hour: the download does not start and reports nothing,
// and the last of them is not waited for.
TEST(ArchiveNotNow, GivenUpAfterThreeMoreTriesOrAnHoursWait) {
  struct Case {
    std::string name, url, answers;
    std::size_t requests;  // 0: the site is not asked
    TransferLimits limits;
    ULONGLONG atLeastMs, atMostMs;
  };
  const ULONGLONG pauses = ASK_AGAIN_PAUSES_MS[0] + ASK_AGAIN_PAUSES_MS[1] + ASK_AGAIN_PAUSES_MS[2];
  const Case cases[] = {
      {"always", FileUrl("always"), R"([{"status": 503, "times": 10}])", 4, {}, pauses - 300, pauses + 5000},
      {"hour", FileUrl("hour"), R"([{"status": 503, "retry_after": "3600"}])", 1, {}, 0, 5000},
      {"unreachable", "http://127.0.0.1:1/files/unreachable.rar", "[]", 0, {}, pauses - 300, pauses + 5000},
      // Each request waits for its answer the answer's limit: a chunk's, 2 s here.
      {"silent",
       FileUrl("silent", "mode=silent&silence=20"),
       "[]",
       4,
       {.chunkSeconds = 2},
       pauses + 4 * 2000 - 300,
       pauses + 4 * 2000 + 5000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = Prepare(c.name, c.answers);
    const ULONGLONG started = GetTickCount64();
    EXPECT_EQ(FileDownloader().Download(probe::Record, c.url, target, 0, false, c.limits),
              DownloadStart::FAILED);
    const ULONGLONG took = GetTickCount64() - started;
    if (c.atLeastMs > 0) {
      EXPECT_GE(took, c.atLeastMs) << "the pauses were not waited";
    }
    EXPECT_LE(took, c.atMostMs);
    EXPECT_FALSE(DownloadRunning());
    EXPECT_TRUE(probe::Reports().empty());
    EXPECT_FALSE(probe::FileExists(target));
    if (c.requests > 0) {
      Sleep(1000);  // a request that should not come would have come by now
      EXPECT_EQ(RequestsFor(c.name, c.requests).size(), c.requests);
    }
  }
}

// The three more tries are the file's, whatever made them needed: refused
// twice, then dropped halfway on every request, the archive is asked for
// four times in all and the transfer fails at the half; a rest refused once
// is asked again after the pause it names and completes the file.
TEST(ArchiveNotNow, ANotNowAndTheResumesShareTheTries) {
  {
    const std::string target = Prepare("shared", "[503, 503]");
    ASSERT_EQ(FileDownloader().Download(probe::Record, FileUrl("shared", "mode=drop&after=150000"), target),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    EXPECT_EQ(probe::Reports().back().total, 0);
    EXPECT_EQ(probe::Reports().back().done, 150000);
    Sleep(1000);  // a request that should not come would have come by now
    const auto requests = RequestsFor("shared", 4);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2].Header("Range"), "");
    EXPECT_EQ(requests[3].Header("Range"), "bytes=150000-");
  }
  {
    const std::string target =
        Prepare("rest-refused", R"([{"serve": true}, {"status": 503, "retry_after": "2"}])");
    ASSERT_EQ(FileDownloader().Download(
                  probe::Record, FileUrl("rest-refused", "mode=drop&after=150000&ranged=normal"), target),
              DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd(30000));
    ASSERT_TRUE(probe::WaitIdle());
    EXPECT_EQ(probe::Reports().back().percent, 100);
    const auto requests = RequestsFor("rest-refused", 3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Header("Range"), "bytes=150000-");
    EXPECT_EQ(requests[2].Header("Range"), "bytes=150000-");
    EXPECT_GE(requests[2].startMs - requests[1].endMs, 2000 - 100);
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), probe::PlainFetch(FileUrl("rest-refused"))));
  }
}

}  // namespace archive_not_now
