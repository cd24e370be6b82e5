#include "filedl/FileDownloader.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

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

// The length the answer announces, read as text: the number form of the
// query is 32 bits wide and would wrap (or clamp) a larger length.
std::optional<std::uint64_t> AnnouncedLength(HINTERNET request) {
  char text[64] = {};
  DWORD size = sizeof text;
  if (!HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return std::nullopt;
  return filedl::ContentLengthValue(std::string_view(text, std::min<DWORD>(size, sizeof text)));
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

// The answer that announced a length, its request and the internet handle
// the request hangs below (declared first: it is closed last).
struct Answer {
  win::InternetHandle internet;
  win::InternetHandle request;
  std::uint64_t length = 0;
  DWORD status = 0;
};

// Opens the URL below `internet` until an answer announces its length, at
// most `attempts` times; a failing open ends the attempts at once, and so
// does an answer in a content coding (it would come so again). No attempt
// starts after `deadline`, when the caller has stopped waiting. An answer
// with an error status (400 and above) is no archive and counts as one
// without a length. Without an answer, the internet handle goes with the
// attempts.
std::optional<Answer> ObtainLength(win::InternetHandle internet, const std::string& url,
                                   const std::string& headers, std::int32_t attempts, DWORD receiveTimeoutMs,
                                   ULONGLONG deadline) {
  for (std::int32_t attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0 && GetTickCount64() >= deadline) return std::nullopt;
    win::InternetHandle request =
        filedl::OpenArchiveRequest(internet.get(), url, headers, OPEN_FLAGS, receiveTimeoutMs);
    if (!request) return std::nullopt;
    DWORD status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    if (status >= HTTP_STATUS_BAD_REQUEST) continue;
    if (!AnswersInNoCoding(request.get())) return std::nullopt;
    if (const auto length = AnnouncedLength(request.get()))
      return Answer{std::move(internet), std::move(request), *length, status};
  }
  return std::nullopt;
}

// Asks for the body and fits the ".tmp" file to the answer: the internet
// handle, the request and the length go into `download`. False when the
// download cannot go on.
bool ObtainBody(DownloadState& download, const std::string& url, std::int32_t attempts, bool resume) {
  const std::string headers = filedl::RequestHeaders(resume, download.resumeOffset);
  // A chunk that does not arrive within its limit ends the read by itself.
  const DWORD chunkLimitMs = filedl::LimitInMilliseconds(download.chunkTimeLimitSeconds);
  // The answer is awaited no longer than a chunk, at most 30 s, all attempts
  // together; past that the attempts go on alone with the internet handle
  // and close it when their request ends (filedl/ArchiveRequest.h).
  const DWORD answerLimitMs = std::min(chunkLimitMs, filedl::LimitInMilliseconds(ANSWER_TIME_LIMIT_SECONDS));
  const ULONGLONG deadline = GetTickCount64() + answerLimitMs;
  auto obtained = win::RunWithin(answerLimitMs, [internet = std::move(download.internet), url, headers,
                                                 attempts, chunkLimitMs, deadline]() mutable {
    return ObtainLength(std::move(internet), url, headers, attempts, chunkLimitMs, deadline);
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
  download->internet = OpenInternet();
  if (!download->internet) return DownloadStart::FAILED;
  download->target =
      filedl::CompleteTargetPath(path, text::GbkToWide(filedl::UrlLastSegment(url)), RunDirectory());
  download->file = OpenTemporaryFile(download->target, resume, download->resumeOffset);
  if (!download->file) return DownloadStart::FAILED;
  download->chunkTimeLimitSeconds = chunkTimeLimitSeconds;
  if (!ObtainBody(*download, url, attempts < 1 ? DEFAULT_ATTEMPTS : attempts, resume))
    return DownloadStart::FAILED;
  download->callback = callback;
  return StartTransfer(download) ? DownloadStart::STARTED : DownloadStart::FAILED;
}

bool DownloadRunning() { return g_downloadRunning.load(); }
