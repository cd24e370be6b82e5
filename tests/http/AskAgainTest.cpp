// When an answer is "not now" and how long to wait before asking again; HTTP
// dates; a page's answer judged from its header block, and the asking loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "http/AskAgain.h"
#include "http/HeaderValues.h"
#include "http/HttpDate.h"
#include "http/PageAnswer.h"

namespace {

// The clock every judging call below reads against; a Retry-After date three seconds after it,
// 08:49:40, comes out as a wait of 3000 ms.
constexpr std::int64_t NOV_6_1994 = 784111777;  // Sun, 06 Nov 1994 08:49:37 GMT

// Each text maps to seconds since 1970 or to nullopt for a refusal; blanks around the text and the
// case of day and month names do not matter, but anything after the zone does.
TEST(HttpDate, ReadsTheThreeFormsAndRefusesTheRest) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> seconds;
  } cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", NOV_6_1994},
      {"  sun, 06 nov 1994 08:49:37 GMT\t", NOV_6_1994},
      {"Sunday, 06-Nov-94 08:49:37 GMT", NOV_6_1994},
      {"Sun Nov  6 08:49:37 1994", NOV_6_1994},
      {"Sun Nov 06 08:49:37 1994", NOV_6_1994},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Tue, 29 Feb 2028 23:59:59 GMT", 1835481599},
      {"Wednesday, 01-Jan-30 00:00:00 GMT", 1893456000},  // a two-digit year below 70 is 20YY
      {"Fri, 31 Dec 9999 23:59:60 GMT", 253402300799},    // a leap second reads as the one before
      {"", std::nullopt},
      {"3", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37", std::nullopt},      // no zone
      {"Sun, 06 Nov 1994 08:49:37 UTC", std::nullopt},  // only GMT
      {"Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},   // the day has two digits
      {"Sun, 31 Apr 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 29 Feb 1900 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:60:00 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:61 GMT", std::nullopt},
      {"Sun, 06 Foo 1994 08:49:37 GMT", std::nullopt},
      {"Sun, 06 Nov 1994 08:49:37 GMT and more", std::nullopt},
      {"Sunday, 06 Nov 1994 08:49:37 GMT", std::nullopt},
  };
  // Comparing the optionals whole makes a refused text that was read, or a read text that was
  // refused, fail too; the text names the failing case.
  for (const auto& c : cases) EXPECT_EQ(HttpDateSeconds(c.text), c.seconds) << c.text;
}

// Every status from 100 to 599 is tried, so a code newly counted as busy, or one dropped, fails
// here; 501 and the other 5xx codes outside the six stay final.
TEST(AskAgain, NotNowStatusesAreTheBusyOnesOnly) {
  for (int status = 100; status < 600; ++status) {
    const bool busy =
        status == 408 || status == 429 || status == 500 || status == 502 || status == 503 || status == 504;
    EXPECT_EQ(IsNotNowStatus(status), busy) << status;
  }
}

// AskedWaitMs takes the Retry-After text, the answer's Date text and the local clock in seconds;
// nullopt means no usable wait was asked for.
TEST(AskAgain, TheWaitARetryAfterAsksFor) {
  const std::int64_t clock = NOV_6_1994;
  struct Case {
    std::optional<std::string_view> retryAfter, date;
    std::optional<std::uint64_t> ms;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},
      {"2", std::nullopt, 2000},
      {" 0 ", std::nullopt, 0},
      {"3600", std::nullopt, 3600000},
      {"99999999999999999999999", std::nullopt, UINT64_MAX / 2},  // saturates: never waited for
      {"-1", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"soon", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      // A date is read against the answer's own Date, else the local clock.
      {"Sun, 06 Nov 1994 08:49:40 GMT", std::nullopt, 3000},
      {"Sun, 06 Nov 1994 08:49:40 GMT", "Sun, 06 Nov 1994 08:49:30 GMT", 10000},
      {"Sun, 06 Nov 1994 08:49:40 GMT", "no date", 3000},
      {"Sun, 06 Nov 1994 08:49:00 GMT", std::nullopt, 0},  // passed already
      {"Sun, 06 Nov 1994 09:49:37 GMT", std::nullopt, 3600000},
  };
  // The second date case shows the Date header winning over the clock: 08:49:40 less 08:49:30 is
  // 10 s, so 10000 ms, while an unreadable Date falls back to the clock's 3 s.
  for (const auto& c : cases)
    EXPECT_EQ(AskedWaitMs(c.retryAfter, c.date, clock), c.ms) << c.retryAfter.value_or("(none)");
  // A clock far from the date: the wait saturates instead of wrapping.
  EXPECT_EQ(AskedWaitMs("Fri, 31 Dec 9999 23:59:59 GMT", std::nullopt, INT64_MIN), UINT64_MAX / 2);
}

// The figures the program documents (1, 2 and 4 s, three more tries, a
// minute at most), written out: a change to them is a change of behaviour.
TEST(AskAgain, PausesAreTheAnswersOrOneTwoFourSecondsAndNeverPastAMinute) {
  // The first argument counts the requests already made again; with no wait asked for, the pause
  // doubles from 1000 ms, and after three there is none left.
  EXPECT_EQ(PauseBeforeAskingAgain(0, std::nullopt), 1000u);
  EXPECT_EQ(PauseBeforeAskingAgain(1, std::nullopt), 2000u);
  EXPECT_EQ(PauseBeforeAskingAgain(2, std::nullopt), 4000u);
  EXPECT_EQ(PauseBeforeAskingAgain(3, std::nullopt), std::nullopt) << "no try left";
  // A wait the answer asks for replaces the doubled one, longer or shorter, up to 60000 ms
  // inclusive; one millisecond more gives up at once rather than clipping the wait.
  EXPECT_EQ(PauseBeforeAskingAgain(0, 60000u), 60000u);
  EXPECT_EQ(PauseBeforeAskingAgain(0, 60001u), std::nullopt) << "not waited for: failed now";
  EXPECT_EQ(PauseBeforeAskingAgain(-1, std::nullopt), std::nullopt);
  EXPECT_EQ(PauseBeforeAskingAgain(0, 2500u), 2500u);
  // A zero asked wait is kept as zero, not replaced by the 4000 ms default of that try.
  EXPECT_EQ(PauseBeforeAskingAgain(2, 0u), 0u);
  // The count of tries is checked before any asked wait, so even a short one cannot buy a fourth
  // request.
  EXPECT_EQ(PauseBeforeAskingAgain(3, 1000u), std::nullopt);
}

// ContentLengthValue accepts only decimal digits with blanks around them; leading zeros are fine,
// and a value past 64 bits is refused rather than wrapped.
TEST(ContentLength, OnlyPlainDecimalNumbersAreLengths) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"65536", 65536},
      {" 2147483648 ", 2147483648u},
      {"\t4294967295", 4294967295u},
      {"4294967296", 4294967296u},  // beyond 32 bits: read, not wrapped
      {"0000000000000000000000012", 12},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // beyond 64 bits
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {"12abc", std::nullopt},
      {"1 2", std::nullopt},
      {"1.5", std::nullopt},
      {"0x10", std::nullopt},
  };
  // Quotes around the text make the blank-only cases readable in a failure message.
  for (const auto& c : cases) EXPECT_EQ(ContentLengthValue(c.text), c.value) << "'" << c.text << "'";
}

// StatusOf and HeaderOf read a raw header block of CRLF-ended lines, as a transfer hands it over.
TEST(PageAnswer, StatusAndHeadersOfARawBlock) {
  const std::string block =
      "HTTP/1.1 503 Service Unavailable\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n"
      "retry-after:  7 \r\nX-Empty:\r\nRetry-After: 9\r\n\r\n";
  EXPECT_EQ(StatusOf(block), 503);
  // The value is trimmed of the blanks around it, so "  7 " reads as "7", and the later
  // Retry-After of 9 is not seen.
  EXPECT_EQ(HeaderOf(block, "Retry-After"), "7") << "the first line of that name, any case";
  EXPECT_EQ(HeaderOf(block, "x-empty"), "");
  EXPECT_EQ(HeaderOf(block, "Content-Length"), std::nullopt);
  // Only a whole header name on a line of its own matches; a status line, or text spanning a line
  // break, is never taken for a name.
  EXPECT_EQ(HeaderOf("HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK"), std::nullopt);
  EXPECT_EQ(HeaderOf(block, "HTTP/1.1 503 Service Unavailable\r\nDate"), std::nullopt);

  // The status must be on the first line, after an HTTP-like version, as exactly three digits.
  for (const char* none : {"", "     ", "HTTP/1.1", "HTTP/1.1 20", "HTTP/1.1 2000 OK", "HTTP/1.1 2x0 OK",
                           "HTTX/1.1 200 OK", "garbage\r\nHTTP/1.1 200 OK"})
    EXPECT_EQ(StatusOf(none), std::nullopt) << none;
  // A reason phrase is optional, and the version prefix is matched in any case, as the next check
  // shows.
  EXPECT_EQ(StatusOf("HTTP/1.0 404\r\n"), 404);
  EXPECT_EQ(StatusOf("http/2 200"), 200);
}

// Each header passed in must already end in CRLF; the extra CRLF here closes the block.
std::string Block(const std::string& statusLine, const std::string& headers = "") {
  return statusLine + "\r\n" + headers + "\r\n";
}

// Bodies longer than LONGEST are refused: a Content-Length of 2000 gives REFUSED even with no body
// bytes read.
TEST(PageAnswer, JudgedWholeMissingNotNowOrRefused) {
  constexpr std::size_t LONGEST = 1000;
  const std::string blanks(5000, ' ');  // WinINet's block when none came, or it was too long
  struct Case {
    Case(std::string b, std::size_t n, PageVerdict v, std::optional<std::uint64_t> w = std::nullopt,
         BodyEnd e = BodyEnd::COMPLETE, int s = 0)
        : block(std::move(b)), bodyBytes(n), verdict(v), waitMs(w), end(e), status(s) {}
    std::string block;
    std::size_t bodyBytes;
    PageVerdict verdict;
    std::optional<std::uint64_t> waitMs;
    BodyEnd end;
    int status;  // as WebFetch reads it apart from the block
  } cases[] = {
      {Block("HTTP/1.1 200 OK", "Content-Length: 10\r\n"), 10, PageVerdict::WHOLE},
      {Block("HTTP/1.1 200 OK"), 10, PageVerdict::WHOLE},  // in chunks: no length to miss
      {Block("HTTP/1.1 204 No Content"), 0, PageVerdict::WHOLE},
      {Block("HTTP/1.1 200 OK", "Content-Length: 10\r\n"), 5, PageVerdict::NOT_NOW},    // cut short
      {Block("HTTP/1.1 200 OK", "Content-Length: 2000\r\n"), 0, PageVerdict::REFUSED},  // too long to take
      {Block("HTTP/1.1 200 OK", "Content-Length: x\r\n"), 0, PageVerdict::WHOLE},
      // How the body's reading ended, where no length tells it: a failed read
      // or the caller's deadline cut it short; past the limit it is no page.
      {Block("HTTP/1.1 200 OK"), 5, PageVerdict::NOT_NOW, std::nullopt, BodyEnd::READ_FAILED},
      {Block("HTTP/1.1 200 OK"), 0, PageVerdict::NOT_NOW, std::nullopt, BodyEnd::PAST_DEADLINE},
      {Block("HTTP/1.1 200 OK"), 0, PageVerdict::REFUSED, std::nullopt, BodyEnd::PAST_LIMIT},
      {Block("HTTP/1.1 404 Not Found"), 0, PageVerdict::MISSING, std::nullopt, BodyEnd::READ_FAILED},
      {"", 0, PageVerdict::NOT_NOW},      // no answer
      {blanks, 0, PageVerdict::NOT_NOW},  // no answer
      // A block too long to be given back: the status read apart judges.
      {blanks, 10, PageVerdict::WHOLE, std::nullopt, BodyEnd::COMPLETE, 200},
      {blanks, 10, PageVerdict::MISSING, std::nullopt, BodyEnd::COMPLETE, 404},
      {blanks, 10, PageVerdict::NOT_NOW, std::nullopt, BodyEnd::COMPLETE, 503},
      {Block("HTTP/1.1 503 Busy", "Retry-After: 2\r\n"), 0, PageVerdict::NOT_NOW, 2000},
      {Block("HTTP/1.1 429 Slow Down"), 0, PageVerdict::NOT_NOW},
      {Block("HTTP/1.1 408 Timeout"), 0, PageVerdict::NOT_NOW},
      {Block("HTTP/1.1 504 Gateway Timeout", "Retry-After: soon\r\n"), 0, PageVerdict::NOT_NOW},
      {Block("HTTP/1.1 503 Busy",
             "Date: Sun, 06 Nov 1994 08:49:37 GMT\r\nRetry-After: Sun, 06 Nov 1994 08:49:42 GMT\r\n"),
       0, PageVerdict::NOT_NOW, 5000},
      {Block("HTTP/1.1 404 Not Found"), 20, PageVerdict::MISSING},
      {Block("HTTP/1.1 410 Gone"), 20, PageVerdict::MISSING},
      {Block("HTTP/1.1 403 Forbidden", "Retry-After: 2\r\n"), 20, PageVerdict::REFUSED},
      {Block("HTTP/1.1 501 Not Implemented"), 20, PageVerdict::REFUSED},
      {Block("HTTP/1.1 304 Not Modified"), 0, PageVerdict::REFUSED},
  };
  // The wait comes only from a not-now answer's Retry-After; the 403 that carries one still has no
  // wait, and "soon" gives none.
  for (const auto& c : cases) {
    // The block's status is read first; the separate status only judges when the block is blank or
    // empty.
    const PageAnswer answer{ByteSet(c.bodyBytes, 'x'), c.block, c.status, c.end};
    // The 503 whose Retry-After lies 5 s past its Date gets 5000 ms regardless of the clock passed
    // here.
    const PageJudgement judged = JudgePage(answer, LONGEST, NOV_6_1994);
    EXPECT_EQ(judged.verdict, c.verdict) << c.block.substr(0, 40) << " " << c.status;
    EXPECT_EQ(judged.askedWaitMs, c.waitMs) << c.block.substr(0, 40);
  }
}

// A fake server for the asking loop: its answers in turn, and what the loop
// did with them.
struct Script {
  // Serves the answers in order; the pause callback only records the milliseconds, so the loop
  // runs without sleeping.
  explicit Script(std::vector<PageAnswer> a) : answers(std::move(a)) {}
  std::vector<PageAnswer> answers;
  // Counts every request, including those past the end of the script, so an extra request shows up
  // as a higher count.
  std::size_t asked = 0;
  std::vector<std::uint32_t> pauses;

  FetchedPage Run() {
    // Past the script's end the comma expression still bumps the count and returns an empty
    // answer, which judges as no answer at all.
    return AskForPage([this] { return asked < answers.size() ? answers[asked++] : (++asked, PageAnswer{}); },
                      [this](std::uint32_t ms) { pauses.push_back(ms); }, [] { return NOV_6_1994; }, 1000);
  }
};

PageAnswer Answer(const std::string& statusLine, const std::string& headers = "",
                  const std::string& body = "") {
  // Status 0 and a complete body leave the judging to the block's own status line.
  return {ByteSet(body.begin(), body.end()), Block(statusLine, headers), 0, BodyEnd::COMPLETE};
}

TEST(PageAnswer, AskedAgainAfterNotNowAtMostThreeMoreTimes) {
  const PageAnswer page = Answer("HTTP/1.1 200 OK", "Content-Length: 4\r\n", "page");
  const PageAnswer cut = Answer("HTTP/1.1 200 OK", "Content-Length: 4\r\n", "pa");
  const PageAnswer busy = Answer("HTTP/1.1 503 Busy");
  {
    // Busy waits the 1000 ms default, the 429's five seconds replace the second pause, and the cut
    // page, two of its four bytes, counts as not now and gets the third pause of 4000 ms.
    Script s({busy, Answer("HTTP/1.1 429 Slow", "Retry-After: 5\r\n"), cut, page});
    const FetchedPage got = s.Run();
    EXPECT_EQ(got.outcome, FetchedPage::WHOLE);
    EXPECT_EQ(std::string(got.body.begin(), got.body.end()), "page");
    EXPECT_EQ(s.pauses, (std::vector<std::uint32_t>{1000, 5000, 4000}));
  }
  {
    // One request plus three more, all busy, then failure without a fifth request, even though the
    // script holds a page.
    Script s({busy, busy, busy, busy, page});
    EXPECT_EQ(s.Run().outcome, FetchedPage::FAILED);
    EXPECT_EQ(s.asked, 4u);
    EXPECT_EQ(s.pauses, (std::vector<std::uint32_t>{1000, 2000, 4000}));
  }
  {
    // An hour is past the one-minute cap, so the loop fails after the first answer with no pause
    // and no second request.
    Script s({Answer("HTTP/1.1 503 Busy", "Retry-After: 3600\r\n"), page});
    EXPECT_EQ(s.Run().outcome, FetchedPage::FAILED) << "an hour is not waited for";
    EXPECT_EQ(s.asked, 1u);
    EXPECT_TRUE(s.pauses.empty());
  }
  // A missing page is final: asked once, with any body it sent dropped.
  for (const PageAnswer& final :
       {Answer("HTTP/1.1 404 Not Found", "", "page"), Answer("HTTP/1.1 410 Gone")}) {
    Script s({final, page});
    const FetchedPage got = s.Run();
    EXPECT_EQ(got.outcome, FetchedPage::MISSING);
    EXPECT_TRUE(got.body.empty());
    EXPECT_EQ(s.asked, 1u);
  }
  {
    // A refusal is final too, but reported as failed, not missing.
    Script s({Answer("HTTP/1.1 403 Forbidden", "", "page"), page});
    EXPECT_EQ(s.Run().outcome, FetchedPage::FAILED);
    EXPECT_EQ(s.asked, 1u);
  }
}

}  // namespace
