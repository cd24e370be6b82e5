#include "filedl/FileDownloader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "filedl/ArchiveRequest.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadState.h"
#include "filedl/DownloadText.h"
#include "filedl/ReadWithTimeout.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "win/RunDirectory.h"
#include "win/RunWithin.h"
#include "win/StartThread.h"

namespace {

// The running flag (DownloadState.h): true from a claim until it goes.
std::atomic<bool> g_downloadRunning{false};

constexpr std::int32_t DEFAULT_ATTEMPTS = 5;
constexpr DWORD OPEN_FLAGS =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;

// The internet handle every request of the download hangs below, opened the
// way the system's connection settings ask for.
win::InternetHandle OpenInternet() {
  DWORD connection = 0;
  InternetGetConnectedState(&connection, 0);
  const std::string agent = "Agent" + text::DecimalText(static_cast<std::int64_t>(GetTickCount64()));
  const DWORD access = (connection & INTERNET_CONNECTION_PROXY)
                           ? INTERNET_OPEN_TYPE_PRECONFIG
                           : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
  return win::InternetHandle(InternetOpenA(agent.c_str(), access, nullptr, nullptr, 0));
}

// The ".tmp" file beside `target`, opened for writing alone: emptied, or with
// `resume` kept (made when missing) with its length in `offset` and the write
// position at its end. Empty when it cannot be opened.
win::KernelHandle OpenTemporaryFile(const std::wstring& target, bool resume, std::int64_t& offset) {
  const std::wstring temporary = filedl::TemporaryPathOf(target);
  win::KernelHandle file(
      win::OwnFile(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                               resume ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  offset = 0;
  if (!file || !resume) return file;
  LARGE_INTEGER size{};
  const LARGE_INTEGER end{};
  if (!GetFileSizeEx(file.get(), &size) || !SetFilePointerEx(file.get(), end, nullptr, FILE_END)) return {};
  offset = size.QuadPart;
  return file;
}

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
  return text ? filedl::ContentLengthValue(*text) : std::nullopt;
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
    if (!filedl::IsIdentityCoding(std::string_view(text, std::min<DWORD>(size, sizeof text - 1))))
      return false;
    if (index == asked) return true;  // guards against a query that does not move on
  }
}

// What the download asked for: the whole file, or with a resume the bytes
// from `offset` on.
struct Asked {
  bool resume = false;
  std::int64_t offset = 0;
};

// True when the answer's status and type are those of the file itself: a
// 200 (after the redirects WinINet follows), or a 206 to a resume whose range
// begins at the offset it asked for, and no text type. Anything else (a 204,
// a notice page, a range that was not asked for) is no archive. Whether a
// 206 holds all the rest of the file is known once its length is.
bool IsFileAnswer(HINTERNET request, DWORD status, const Asked& asked) {
  if (status == HTTP_STATUS_PARTIAL_CONTENT) {
    const auto text = HeaderText(request, HTTP_QUERY_CONTENT_RANGE);
    const auto range = text ? filedl::ContentRangeOf(*text) : std::nullopt;
    if (!asked.resume || !range || range->first != static_cast<std::uint64_t>(asked.offset)) return false;
  } else if (status != HTTP_STATUS_OK) {
    return false;
  }
  const auto type = HeaderText(request, HTTP_QUERY_CONTENT_TYPE);
  return !(type && filedl::IsTextType(*type));
}

// True unless the answer is a 206 whose range is not all the rest of the
// file from the offset asked for, given the `length` it announces: a short
// range put in place would be a file with its end missing.
bool CoversWhatWasAsked(HINTERNET request, DWORD status, const Asked& asked, std::uint64_t length) {
  if (status != HTTP_STATUS_PARTIAL_CONTENT) return true;
  const auto text = HeaderText(request, HTTP_QUERY_CONTENT_RANGE);
  const auto range = text ? filedl::ContentRangeOf(*text) : std::nullopt;
  return range && filedl::IsRestOfFile(*range, asked.offset, length);
}

// The body's first bytes, read until they tell a page from a file (at most
// BODY_LOOK_BYTES, in small reads: a synchronous read waits until it has all
// it asked for). Nothing when they begin a page, when the body ends before
// its first byte, or when a read fails.
std::optional<std::vector<unsigned char>> ReadHead(HINTERNET request) {
  constexpr DWORD PIECE = 64;
  std::string head;
  bool whole = false;
  filedl::BodyStart look;
  while ((look = filedl::LookAtBodyStart(head, whole)) == filedl::BodyStart::UNDECIDED) {
    char piece[PIECE];
    DWORD read = 0;
    const auto want = static_cast<DWORD>(std::min<std::size_t>(PIECE, filedl::BODY_LOOK_BYTES - head.size()));
    if (!InternetReadFile(request, piece, want, &read)) return std::nullopt;
    if (read == 0) whole = true;
    head.append(piece, std::min(read, want));
  }
  if (look == filedl::BodyStart::PAGE || head.empty()) return std::nullopt;
  return std::vector<unsigned char>(head.begin(), head.end());
}

// The answer that announced a length, its request and the internet handle
// the request hangs below (declared first: it is closed last), and the first
// bytes of its body, read already.
struct Answer {
  win::InternetHandle internet;
  win::InternetHandle request;
  std::uint64_t length = 0;
  DWORD status = 0;
  std::vector<unsigned char> head;
};

// Opens the URL below `internet` until an answer announces its length, at
// most `attempts` times; a failing open ends the attempts at once, and so
// does an answer that is no archive (its status, its type or its first bytes
// tell a page; an empty body; a content coding; a range that is not what a
// resume asked for): it would come so again. No attempt starts after
// `deadline`, when the caller has stopped waiting, and each waits for its
// answer only until then (the receive timeout); the answer's body is then
// given `bodyReceiveTimeoutMs`. An answer with an error status (400 and
// above) counts as one without a length. Without an answer, the internet
// handle goes with the attempts.
std::optional<Answer> ObtainLength(win::InternetHandle internet, const std::string& url,
                                   const std::string& headers, std::int32_t attempts, const Asked& asked,
                                   DWORD bodyReceiveTimeoutMs, ULONGLONG deadline) {
  for (std::int32_t attempt = 0; attempt < attempts; ++attempt) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return std::nullopt;
    win::InternetHandle request = filedl::OpenArchiveRequest(internet.get(), url, headers, OPEN_FLAGS,
                                                             static_cast<DWORD>(deadline - now));
    if (!request) return std::nullopt;
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    if (status >= HTTP_STATUS_BAD_REQUEST) continue;
    if (!IsFileAnswer(request.get(), status, asked) || !AnswersInNoCoding(request.get())) return std::nullopt;
    const auto length = AnnouncedLength(request.get());
    if (!length) continue;
    if (*length == 0 || !CoversWhatWasAsked(request.get(), status, asked, *length)) return std::nullopt;
    auto head = ReadHead(request.get());
    if (!head) return std::nullopt;
    filedl::LetTheBodyTakeItsTime(request.get(), bodyReceiveTimeoutMs);
    return Answer{std::move(internet), std::move(request), *length, status, std::move(*head)};
  }
  return std::nullopt;
}

// Asks for the body and fits the ".tmp" file to the answer: the internet
// handle, the request and the length go into `download`. False when the
// download cannot go on.
bool ObtainBody(DownloadState& download, const std::string& url, std::int32_t attempts, bool resume) {
  const auto server = filedl::ArchiveServer(url);
  if (!server) return false;
  const std::string headers = filedl::RequestHeaders(resume, download.resumeOffset);
  // A chunk that does not arrive within its limit ends the read by itself.
  const DWORD chunkLimitMs = filedl::LimitInMilliseconds(download.chunkTimeLimitSeconds);
  // The answer is awaited no longer than a chunk, at most 30 s, all attempts
  // together; past that the attempts go on alone with the internet handle
  // and close it when their request ends (filedl/ArchiveRequest.h).
  const DWORD answerLimitMs = std::min(chunkLimitMs, filedl::LimitInMilliseconds(ANSWER_TIME_LIMIT_SECONDS));
  const ULONGLONG deadline = GetTickCount64() + answerLimitMs;
  const Asked asked{resume, download.resumeOffset};
  auto obtained = win::RunWithin(ArchiveAnswerPlaces().Take(*server), answerLimitMs,
                                 [internet = std::move(download.internet), url, headers, attempts, asked,
                                  chunkLimitMs, deadline]() mutable {
                                   return ObtainLength(std::move(internet), url, headers, attempts, asked,
                                                       chunkLimitMs, deadline);
                                 });
  if (!obtained) return false;
  std::optional<Answer>& answer = *obtained;
  if (!answer) return false;
  // The server ignored the range and sends the whole file: appending it would
  // corrupt the file, so it starts over.
  const bool startOver = download.resumeOffset > 0 && answer->status == HTTP_STATUS_OK;
  // A file the counters cannot hold is refused like an answer without a
  // length: with a wrapped total a short body would pass as complete.
  if (!filedl::FitsDownloadCounters(answer->length, startOver ? 0 : download.resumeOffset)) return false;
  if (startOver) {
    const LARGE_INTEGER start{};
    if (!SetFilePointerEx(download.file.get(), start, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(download.file.get()))
      return false;
    download.resumeOffset = 0;
  }
  download.length = static_cast<std::int32_t>(answer->length);
  download.internet = std::move(answer->internet);
  download.request = answer->request.release();  // closed with the internet handle from now on
  download.head = std::move(answer->head);
  return true;
}

// Hands the download to a new transfer thread; false when no thread could be
// made (the download is then still the caller's to end).
bool StartTransfer(std::unique_ptr<DownloadState>& download) {
  const win::KernelHandle thread = StartThread(TransferWorker, download.get());
  if (!thread) return false;
  static_cast<void>(download.release());  // the transfer thread owns it now
  return true;
}

}  // namespace

RunningClaim::RunningClaim() {
  bool idle = false;
  held_ = g_downloadRunning.compare_exchange_strong(idle, true);
}

RunningClaim::~RunningClaim() {
  if (held_) g_downloadRunning = false;
}

DownloadStart FileDownloader::Download(ProgressCallback callback, const std::string& url,
                                       const std::string& path, std::int32_t attempts, bool resume,
                                       std::int32_t chunkTimeLimitSeconds) {
  return Download(callback, url, text::GbkToWide(path), attempts, resume, chunkTimeLimitSeconds);
}

DownloadStart FileDownloader::Download(ProgressCallback callback, const std::string& url,
                                       const std::wstring& path, std::int32_t attempts, bool resume,
                                       std::int32_t chunkTimeLimitSeconds) {
  // However this call ends before the transfer thread takes the download
  // over (an exception included), what it holds is closed and the flag given
  // back with it.
  auto download = std::make_unique<DownloadState>();
  if (!download->claim) return DownloadStart::BUSY;
  const auto urlFileName = filedl::UrlFileName(url);
  const std::optional<std::wstring> wideUrlFileName =
      urlFileName ? std::optional(text::GbkToWide(*urlFileName)) : std::nullopt;
  auto target = filedl::CompleteTargetPath(path, wideUrlFileName, RunDirectory());
  if (!target) return DownloadStart::FAILED;
  download->target = std::move(*target);
  download->internet = OpenInternet();
  if (!download->internet) return DownloadStart::FAILED;
  download->file = OpenTemporaryFile(download->target, resume, download->resumeOffset);
  if (!download->file) return DownloadStart::FAILED;
  download->chunkTimeLimitSeconds = chunkTimeLimitSeconds;
  if (!ObtainBody(*download, url, attempts < 1 ? DEFAULT_ATTEMPTS : attempts, resume))
    return DownloadStart::FAILED;
  download->callback = callback;
  return StartTransfer(download) ? DownloadStart::STARTED : DownloadStart::FAILED;
}

bool DownloadRunning() { return g_downloadRunning.load(); }

win::WorkPlaces& ArchiveAnswerPlaces() {
  // Never destroyed: an answer left behind gives its place back whenever it ends.
  static win::WorkPlaces& places = *new win::WorkPlaces(ARCHIVE_PLACES_PER_SERVER, ARCHIVE_PLACES);
  return places;
}
