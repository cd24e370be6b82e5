/*
 * Judges one raw answer and repeats the request while the judgement is "not now". StatusOf and
 * HeaderOf read the header block line by line. JudgePage turns the status, how the body ended and
 * the Content-Length into a verdict. AskForPage loops through fetch, judge and
 * PauseBeforeAskingAgain until a final verdict comes or no try is left.
 */
#include "http/PageAnswer.h"

#include "http/AskAgain.h"
#include "http/HeaderValues.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The line that starts at `at` (without its CR LF, or LF), and where the
// next one starts.
std::string_view LineAt(std::string_view block, std::size_t& at) {
  const std::size_t end = block.find('\n', at);
  std::string_view line = block.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
  // Without an LF, the rest of the block is the line and `at` moves to the block's end, which ends
  // HeaderOf's loop.
  at = end == std::string_view::npos ? block.size() : end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::optional<int> StatusOf(std::string_view headerBlock) {
  std::size_t at = 0;
  const std::string_view line = LineAt(headerBlock, at);
  if (!text::StartsWith(line, "HTTP/", /*ignoreCase=*/true)) return std::nullopt;
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos || line.size() < blank + 4) return std::nullopt;
  const std::string_view code = line.substr(blank + 1, 3);
  if (!IsDigit(code[0]) || !IsDigit(code[1]) || !IsDigit(code[2])) return std::nullopt;
  // The code must end at a blank or at the line's end, so "HTTP/1.1 5030" gives nothing rather
  // than 503.
  if (line.size() > blank + 4 && line[blank + 4] != ' ') return std::nullopt;
  return (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
}

std::optional<std::string_view> HeaderOf(std::string_view headerBlock, std::string_view name) {
  std::size_t at = 0;
  LineAt(headerBlock, at);  // the status line
  while (at < headerBlock.size()) {
    const std::string_view line = LineAt(headerBlock, at);
    const std::size_t colon = line.find(':');
    // `at` has already moved past this line, so a line without a colon is simply skipped.
    if (colon == std::string_view::npos) continue;
    if (text::EqualsIgnoreCase(WithoutBlanks(line.substr(0, colon)), name))
      return WithoutBlanks(line.substr(colon + 1));
  }
  return std::nullopt;
}

PageJudgement JudgePage(const PageAnswer& answer, std::size_t longestBody, std::int64_t clockSeconds) {
  const std::string_view headerBlock = answer.headers;
  std::optional<int> status = StatusOf(headerBlock);
  if (!status && answer.status > 0) status = answer.status;  // a block too long to be given back
  // No status at all counts as no answer: worth asking again, after the default pauses.
  if (!status) return {PageVerdict::NOT_NOW, std::nullopt};
  if (IsNotNowStatus(*status))
    return {PageVerdict::NOT_NOW,
            AskedWaitMs(HeaderOf(headerBlock, "Retry-After"), HeaderOf(headerBlock, "Date"), clockSeconds)};
  if (*status == 404 || *status == 410) return {PageVerdict::MISSING, std::nullopt};
  // Any other status outside 200..299, 3xx included, is final.
  if (*status < 200 || *status > 299) return {PageVerdict::REFUSED, std::nullopt};
  const auto length = [&]() -> std::optional<std::uint64_t> {
    const auto value = HeaderOf(headerBlock, "Content-Length");
    return value ? ContentLengthValue(*value) : std::nullopt;
  }();
  // An oversized body is refused before its end is looked at, so it is never asked for again.
  if (answer.bodyEnd == BodyEnd::PAST_LIMIT || (length && *length > longestBody))
    return {PageVerdict::REFUSED, std::nullopt};
  // The ends left here are READ_FAILED and PAST_DEADLINE.
  if (answer.bodyEnd != BodyEnd::COMPLETE) return {PageVerdict::NOT_NOW, std::nullopt};
  // A body sent in chunks announces no length: only its end tells, and it
  // came (where a connection closed mid-body reads as its end, such a body
  // cut short cannot be told from a whole one).
  if (length && answer.body.size() < *length) return {PageVerdict::NOT_NOW, std::nullopt};
  return {PageVerdict::WHOLE, std::nullopt};
}

FetchedPage AskForPage(const std::function<PageAnswer()>& fetch,
                       const std::function<void(std::uint32_t)>& pause,
                       const std::function<std::int64_t()>& clockSeconds, std::size_t longestBody) {
  // `tried` counts the requests made again. With no Retry-After the pauses run 1000, 2000 and 4000
  // ms. At tried 3 PauseBeforeAskingAgain gives nothing, so at most four fetches are made.
  for (int tried = 0;; ++tried) {
    PageAnswer answer = fetch();
    const PageJudgement judged = JudgePage(answer, longestBody, clockSeconds());
    switch (judged.verdict) {
      case PageVerdict::WHOLE:
        return {FetchedPage::WHOLE, std::move(answer.body)};
      case PageVerdict::MISSING:
        return {FetchedPage::MISSING, {}};
      case PageVerdict::REFUSED:
        return {FetchedPage::FAILED, {}};
      case PageVerdict::NOT_NOW:
        break;
    }
    const auto wait = PauseBeforeAskingAgain(tried, judged.askedWaitMs);
    if (!wait) return {FetchedPage::FAILED, {}};
    pause(*wait);
  }
}
