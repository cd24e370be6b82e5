// A page fetched whole or not at all: what a page's answer says, judged from
// the raw header block WebFetch gives back, and the asking again after a
// "not now" (AskAgain.h).
//
// No Windows headers: built and tested natively too; the fetching itself is
// handed in (PageFetch.h does it with WebFetch).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "text/Text.h"

// The status code of a raw header block's status line ("HTTP/1.1 503
// Service Unavailable"); nothing when the block has no such line (the
// request got no answer: WinINet's block then is empty or blanks).
std::optional<int> StatusOf(std::string_view headerBlock);

// The value of the first header line named `name` (any case) after the
// status line, blanks around it taken off; nothing when there is none.
std::optional<std::string_view> HeaderOf(std::string_view headerBlock, std::string_view name);

// How reading a body ended (WebFetch tells it).
enum class BodyEnd {
  COMPLETE,       // its end came (under Wine also a connection closed mid-body: its length tells)
  READ_FAILED,    // a read failed before its end (on Windows, a connection reset or a read timed out)
  PAST_LIMIT,     // it ran past the longest body taken and was dropped
  PAST_DEADLINE,  // the caller's deadline passed before its end; dropped
};

// What a page's answer is.
enum class PageVerdict {
  WHOLE,    // a 2xx with all the body it announced
  MISSING,  // 404 or 410: the page does not exist
  NOT_NOW,  // worth asking again: a "not now" status, no answer, a body cut short or not read whole
  REFUSED,  // any other answer, or a body longer than the longest one taken: final
};

struct PageJudgement {
  PageVerdict verdict = PageVerdict::REFUSED;
  // For NOT_NOW: the wait the answer asked for (Retry-After), if any.
  std::optional<std::uint64_t> askedWaitMs;
};

// One request's answer, as WebFetch gives it back: the body, the raw header
// block (empty or blanks when no answer came, or when the block was too long
// for WebFetch to give back), the status (0 when none came) and how the
// body's reading ended.
struct PageAnswer {
  ByteSet body;
  std::string headers;
  int status = 0;
  BodyEnd bodyEnd = BodyEnd::COMPLETE;
};

// Judges an answer: its status (the block's status line, else `status`),
// how its body ended and how many bytes came. A body that was not read to
// its end, or came with fewer bytes than its Content-Length, was cut short;
// one past `longestBody` (announced, or read) is not taken. `clockSeconds`
// (seconds since 1970) reads a Retry-After date when the answer has no Date.
PageJudgement JudgePage(const PageAnswer& answer, std::size_t longestBody, std::int64_t clockSeconds);

// How asking for a page ended.
struct FetchedPage {
  enum Outcome {
    WHOLE,    // `body` is the page
    MISSING,  // the page does not exist (404, 410): asked once
    FAILED,   // refused, or still "not now" after every try, or asked to wait too long
  };
  Outcome outcome = FAILED;
  ByteSet body;
};

// Asks with `fetch` until the page comes whole or is final, at most
// 1 + ASK_AGAIN_TIMES times, calling `pause` with each pause before asking
// again (AskAgain.h); `clockSeconds` gives the local clock.
FetchedPage AskForPage(const std::function<PageAnswer()>& fetch,
                       const std::function<void(std::uint32_t)>& pause,
                       const std::function<std::int64_t()>& clockSeconds, std::size_t longestBody);
