#include "filedl/FileDownloader.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "filedl/ArchiveRequest.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadState.h"
#include "filedl/DownloadText.h"
#include "filedl/ReadWithTimeout.h"
#include "text/CodePage.h"
#include "text/Text.h"
#include "win/InternetHandle.h"
#include "win/RunDirectory.h"
#include "win/StartThread.h"

std::atomic<HANDLE> g_downloadFile{nullptr};
HINTERNET g_downloadInternet = nullptr;
HINTERNET g_downloadRequest = nullptr;
std::wstring g_downloadTarget;
std::int32_t g_downloadLength = -1;
ProgressCallback g_downloadCallback = nullptr;
std::int32_t g_lastPercent = 0;

namespace {

constexpr std::int32_t DEFAULT_ATTEMPTS = 5;
constexpr DWORD OPEN_FLAGS =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;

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

// Opens the URL until an answer announces its length, at most `attempts`
// times; a failing open ends the attempts at once, and so does an answer that
// does not come within `answerLimitMs` of the first request (all attempts
// together) or an answer in a content coding (it would come so again). An
// answer with an error status (400 and above) is no archive and counts as one
// without a length. Leaves the request in g_downloadRequest.
std::optional<std::uint64_t> ObtainLength(win::InternetHandle& internet, const std::string& url,
                                          const std::string& headers, std::int32_t attempts,
                                          DWORD receiveTimeoutMs, DWORD answerLimitMs, DWORD& status) {
  const ULONGLONG deadline = GetTickCount64() + answerLimitMs;
  for (std::int32_t attempt = 0; attempt < attempts; ++attempt) {
    const ULONGLONG now = GetTickCount64();
    if (attempt > 0 && now >= deadline) return std::nullopt;
    win::InternetHandle request(
        filedl::OpenArchiveRequest(internet, url, headers, OPEN_FLAGS, receiveTimeoutMs,
                                   static_cast<DWORD>(deadline > now ? deadline - now : 0))
            .request);
    if (!request) return std::nullopt;
    status = 0;
    DWORD size = sizeof status;
    HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr);
    if (status >= HTTP_STATUS_BAD_REQUEST) continue;
    if (!AnswersInNoCoding(request.get())) return std::nullopt;
    if (const auto length = AnnouncedLength(request.get())) {
      g_downloadRequest = request.release();
      return length;
    }
  }
  return std::nullopt;
}

}  // namespace

bool FileDownloader::Download(ProgressCallback callback, const std::string& url, const std::string& path,
                              std::int32_t attempts, bool resume, std::int32_t chunkTimeLimitSeconds) {
  return Download(callback, url, text::GbkToWide(path), attempts, resume, chunkTimeLimitSeconds);
}

bool FileDownloader::Download(ProgressCallback callback, const std::string& url, const std::wstring& path,
                              std::int32_t attempts, bool resume, std::int32_t chunkTimeLimitSeconds) {
  if (g_downloadFile.load() != nullptr) return false;

  DWORD connection = 0;
  InternetGetConnectedState(&connection, 0);
  const std::string agent = "Agent" + text::DecimalText(static_cast<std::int64_t>(GetTickCount64()));
  const DWORD access = (connection & INTERNET_CONNECTION_PROXY)
                           ? INTERNET_OPEN_TYPE_PRECONFIG
                           : INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY;
  win::InternetHandle internet(InternetOpenA(agent.c_str(), access, nullptr, nullptr, 0));
  if (!internet) return false;

  g_downloadTarget =
      filedl::CompleteTargetPath(path, text::GbkToWide(filedl::UrlLastSegment(url)), RunDirectory());
  const std::wstring temporary = filedl::TemporaryPathOf(g_downloadTarget);
  win::KernelHandle file(
      win::OwnFile(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                               resume ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  if (!file) return false;
  LARGE_INTEGER offset{};
  if (resume) {
    LARGE_INTEGER end{};
    if (!GetFileSizeEx(file.get(), &offset) || !SetFilePointerEx(file.get(), end, nullptr, FILE_END))
      return false;
  }
  g_downloadFile = file.get();
  // Until the transfer thread takes the download over, the running flag goes
  // with this call, however it ends (an exception included).
  struct RunningFlag {
    bool handedOver = false;
    ~RunningFlag() {
      if (!handedOver) g_downloadFile = nullptr;
    }
  } running;

  DWORD status = 0;
  const std::string headers = filedl::RequestHeaders(resume, offset.QuadPart);
  g_downloadLength = -1;
  // A chunk that does not arrive within its limit ends the read by itself;
  // the answer is awaited no longer than a chunk, at most 30 s.
  const DWORD chunkLimitMs = filedl::LimitInMilliseconds(chunkTimeLimitSeconds);
  const auto length =
      ObtainLength(internet, url, headers, attempts < 1 ? DEFAULT_ATTEMPTS : attempts, chunkLimitMs,
                   std::min(chunkLimitMs, filedl::LimitInMilliseconds(ANSWER_TIME_LIMIT_SECONDS)), status);
  // The server ignored the range and sends the whole file: appending it would
  // corrupt the file, so it starts over.
  const bool startOver = offset.QuadPart > 0 && status == HTTP_STATUS_OK;
  // A file the counters cannot hold is refused like an answer without a
  // length: with a wrapped total a short body would pass as complete.
  if (!length || !filedl::FitsDownloadCounters(*length, startOver ? 0 : offset.QuadPart)) return false;
  g_downloadLength = static_cast<std::int32_t>(*length);
  if (startOver) {
    const LARGE_INTEGER start{};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN) || !SetEndOfFile(file.get())) return false;
    offset.QuadPart = 0;
  }

  g_downloadCallback = callback;
  g_downloadInternet = internet.release();
  file.release();
  auto start = std::make_unique<TransferStart>(TransferStart{offset.QuadPart, chunkTimeLimitSeconds});
  const win::KernelHandle thread = StartThread(TransferWorker, start.get());
  if (!thread) {
    CloseDownload();
    return false;
  }
  static_cast<void>(start.release());  // the transfer thread owns it now
  running.handedOver = true;
  return true;
}

void CloseDownload() {
  CloseHandle(g_downloadFile.load());
  InternetCloseHandle(g_downloadInternet);
  g_downloadFile = nullptr;
}

bool DownloadRunning() { return g_downloadFile.load() != nullptr; }

void ReleaseDownloadTarget() { std::wstring().swap(g_downloadTarget); }
