#include "filedl/ArchiveAnswer.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "filedl/ArchiveRequest.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadText.h"
#include "filedl/TransferLimits.h"
#include "filedl/ReadWithTimeout.h"
#include "http/AskAgain.h"
#include "http/HeaderValues.h"
#include "text/Text.h"
#include "win/RunWithin.h"

namespace filedl {

namespace {

constexpr DWORD OPEN_FLAGS =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;

// A header of the answer as text; nothing when it is missing (or
// unreasonably long).
std::optional<std::string> HeaderText(HINTERNET request, DWORD level) {
  std::string text(256, '\0');
  for (int tries = 0; tries < 2; ++tries) {
    DWORD size = static_cast<DWORD>(text.size());
    if (HttpQueryInfoA(request, level, text.data(), &size, nullptr)) {
      text.resize(std::min<std::size_t>(size, text.size()));
      return text;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size > 65536) return std::nullopt;
    text.assign(size + 1, '\0');
  }
  return std::nullopt;
}

// The length the answer announces, read as text: the number form of the
// query is 32 bits wide and would wrap (or clamp) a larger length.
std::optional<std::uint64_t> AnnouncedLength(HINTERNET request) {
  const auto text = HeaderText(request, HTTP_QUERY_CONTENT_LENGTH);
  return text ? ContentLengthValue(*text) : std::nullopt;
}

// False when the answer's body is in a content coding (each Content-Encoding
// line is looked at): stored as it comes, it would not be the file.
bool AnswersInNoCoding(HINTERNET request) {
  for (DWORD index = 0;;) {
    char text[64] = {};
    DWORD size = sizeof text;
    const DWORD asked = index;
    if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_ENCODING, text, &size, &index))
      return GetLastError() == ERROR_HTTP_HEADER_NOT_FOUND;  // a longer value is no "identity" either
    if (!IsIdentityCoding(std::string_view(text, std::min<DWORD>(size, sizeof text - 1)))) return false;
    if (index == asked) return true;  // guards against a query that does not move on
  }
}

// What the answer's status and headers say before its length is known.
struct Look {
  bool isFile = false;
  std::optional<ContentRange> range;  // a 206's, read once
};

// The file's status and headers: a 200 (after the redirects WinINet
// follows), or a 206 to a resume whose range begins at the offset asked for;
// no text type, no content coding. Anything else (an error status, a 204, a
// notice page, a range that was not asked for) is no archive. Whether a 206
// holds all the rest of the file is known once its length is.
Look LookAtHeaders(HINTERNET request, DWORD status, const Asked& asked) {
  Look look;
  if (status == HTTP_STATUS_PARTIAL_CONTENT) {
    const auto text = HeaderText(request, HTTP_QUERY_CONTENT_RANGE);
    look.range = text ? ContentRangeOf(*text) : std::nullopt;
    if (!asked.resume || !look.range || look.range->first != static_cast<std::uint64_t>(asked.offset))
      return look;
  } else if (status != HTTP_STATUS_OK) {
    return look;
  }
  const auto type = HeaderText(request, HTTP_QUERY_CONTENT_TYPE);
  look.isFile = !(type && IsTextType(*type)) && AnswersInNoCoding(request);
  return look;
}

Validators ValidatorsOf(HINTERNET request) {
  return {HeaderText(request, HTTP_QUERY_ETAG), HeaderText(request, HTTP_QUERY_LAST_MODIFIED)};
}

// False when both give the validator and they differ.
bool SameWhereBothTell(const std::optional<std::string>& known, const std::optional<std::string>& answered) {
  return !known || !answered || *known == *answered;
}

// True unless a 206's range is not all the rest of the file from the offset
// asked for, given the `length` it announces, or is of another file than the
// one known (another length, another validator): a short range put in place
// would be a file with its end missing, another file's would be no file at
// all.
bool CoversWhatWasAsked(const Look& look, const Asked& asked, std::uint64_t length,
                        const Validators& answered) {
  if (!look.range) return true;
  return IsRestOfFile(*look.range, asked.offset, length) &&
         (!asked.fileLength || look.range->completeLength == asked.fileLength) &&
         SameWhereBothTell(asked.file.etag, answered.etag) &&
         SameWhereBothTell(asked.file.lastModified, answered.lastModified);
}

// The body's first bytes, read until they tell a page from a file (at most
// BODY_LOOK_BYTES, in small reads: a synchronous read waits until it has all
// it asked for). Only a body that begins at the file's start can begin like
// a page: the rest of a file may hold any bytes, markup too, and its first
// read is all that is looked for (that it has one).
Asking::Outcome ReadHead(HINTERNET request, bool fromFileStart, std::vector<unsigned char>& bytes) {
  constexpr DWORD PIECE = 64;
  std::string head;
  bool whole = false;
  const auto lookAt = [&] {
    if (fromFileStart) return LookAtBodyStart(head, whole);
    return head.empty() && !whole ? BodyStart::UNDECIDED : BodyStart::OTHER;
  };
  BodyStart look;
  while ((look = lookAt()) == BodyStart::UNDECIDED) {
    char piece[PIECE];
    DWORD read = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(PIECE, BODY_LOOK_BYTES - head.size()));
    if (!InternetReadFile(request, piece, want, &read)) return Asking::NOT_NOW;
    if (read == 0) whole = true;
    head.append(piece, std::min(read, want));
  }
  if (look == BodyStart::PAGE) return Asking::NOT_THE_FILE;
  // A length was announced: a body that ends before its first byte was cut.
  if (head.empty()) return Asking::NOT_NOW;
  bytes.assign(head.begin(), head.end());
  return Asking::FILE;
}

Asking Ended(Asking::Outcome outcome) {
  Asking asking;
  asking.outcome = outcome;
  return asking;
}

// A "not now" status, with the wait its Retry-After asks for, read against
// its Date or the local clock.
Asking NotNow(HINTERNET request) {
  Asking asking = Ended(Asking::NOT_NOW);
  const auto retryAfter = HeaderText(request, HTTP_QUERY_RETRY_AFTER);
  const auto date = HeaderText(request, HTTP_QUERY_DATE);
  asking.askedWaitMs = AskedWaitMs(retryAfter ? std::optional<std::string_view>(*retryAfter) : std::nullopt,
                                   date ? std::optional<std::string_view>(*date) : std::nullopt,
                                   static_cast<std::int64_t>(std::time(nullptr)));
  return asking;
}

// The attempts, on the thread of the answer's place. No attempt starts after
// `deadline`, when the asker has stopped waiting, and each waits for its
// answer only until then (the receive timeout). Without an answer, the
// internet handle goes with the attempts.
Asking Attempt(win::InternetHandle internet, const std::string& url, const std::string& headers,
               std::int32_t attempts, const Asked& asked, DWORD chunkLimitMs, ULONGLONG deadline) {
  for (std::int32_t attempt = 0; attempt < attempts; ++attempt) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return {};
    win::InternetHandle request =
        OpenArchiveRequest(internet.get(), url, headers, OPEN_FLAGS, static_cast<DWORD>(deadline - now));
    if (!request) return {};
    DWORD status = 0;
    DWORD size = sizeof status;
    // A connection closed with no answer at all is sent under Wine as if
    // answered, without a status: no answer, as on Windows, where the send
    // fails.
    if (!HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr) ||
        status < 100 || status > 999)
      return {};
    if (IsNotNowStatus(static_cast<int>(status))) return NotNow(request.get());
    const Look look = LookAtHeaders(request.get(), status, asked);
    if (!look.isFile) return Ended(Asking::NOT_THE_FILE);
    const auto length = AnnouncedLength(request.get());
    if (!length) continue;
    Validators validators = ValidatorsOf(request.get());
    if (*length == 0 || !CoversWhatWasAsked(look, asked, *length, validators))
      return Ended(Asking::NOT_THE_FILE);
    std::vector<unsigned char> head;
    const bool fromFileStart = !look.range || look.range->first == 0;
    if (const auto outcome = ReadHead(request.get(), fromFileStart, head); outcome != Asking::FILE)
      return Ended(outcome);
    LetTheBodyTakeItsTime(request.get(), chunkLimitMs);
    Asking found = Ended(Asking::FILE);
    found.answer.emplace(std::move(internet), std::move(request), status, *length, std::move(head),
                         std::move(validators));
    return found;
  }
  return Ended(Asking::NOT_THE_FILE);
}

}  // namespace

win::WorkPlaces& ArchiveAnswerPlaces() {
  // Never destroyed: an answer left behind gives its place back whenever it ends.
  static win::WorkPlaces& places = *new win::WorkPlaces(ARCHIVE_PLACES_PER_SERVER, ARCHIVE_PLACES);
  return places;
}

win::InternetHandle OpenInternet() {
  DWORD connection = 0;
  InternetGetConnectedState(&connection, 0);
  const std::string agent = "Agent" + text::DecimalText(static_cast<std::int64_t>(GetTickCount64()));
  const DWORD access = (connection & INTERNET_CONNECTION_PROXY)
                           ? INTERNET_OPEN_TYPE_PRECONFIG
                           : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
  return win::InternetHandle(InternetOpenA(agent.c_str(), access, nullptr, nullptr, 0));
}

Asking AskForTheFile(win::InternetHandle internet, const std::string& url, std::int32_t attempts,
                     const Asked& asked, DWORD chunkLimitMs) {
  const auto server = ArchiveServer(url);
  if (!server) return Ended(Asking::CANNOT_ASK);
  const std::string headers =
      RequestHeaders(asked.resume, asked.offset, IfRangeValidator(asked.file.etag, asked.file.lastModified));
  // Past the limit the attempts go on alone with the internet handle and
  // close it when their request ends (ArchiveRequest.h).
  const DWORD answerLimitMs = std::min(chunkLimitMs, LimitInMilliseconds(ANSWER_TIME_LIMIT_SECONDS));
  const ULONGLONG deadline = GetTickCount64() + answerLimitMs;
  auto asking = win::RunWithin(
      ArchiveAnswerPlaces().Take(*server), answerLimitMs,
      [internet = std::move(internet), url, headers, attempts, asked, chunkLimitMs, deadline]() mutable {
        return Attempt(std::move(internet), url, headers, attempts, asked, chunkLimitMs, deadline);
      });
  return asking ? std::move(*asking) : Asking{};
}

}  // namespace filedl
