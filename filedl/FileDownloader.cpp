#include "filedl/FileDownloader.h"

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

#include "filedl/ArchiveAnswer.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadState.h"
#include "filedl/DownloadText.h"
#include "filedl/ReadWithTimeout.h"
#include "filedl/TemporaryFile.h"
#include "text/CodePage.h"
#include "win/MessagePump.h"
#include "win/RunDirectory.h"
#include "win/StartThread.h"

namespace {

// The running flag (DownloadState.h): true from a claim until it goes.
std::atomic<bool> g_downloadRunning{false};

constexpr std::int32_t DEFAULT_ATTEMPTS = 5;

// Asks for the file until its answer comes, asking again after a "not now"
// while the download's tries last (those used here are the transfer's no
// more). The pauses are the caller's, dispatching its messages. Nothing
// when the download cannot go on.
std::optional<filedl::Answer> AskUntilAnswered(DownloadState& download, std::int32_t attempts, bool resume) {
  const filedl::Asked asked{resume, download.resumeOffset, std::nullopt, {}};
  for (;;) {
    filedl::Asking asking = filedl::AskForTheFile(std::move(download.internet), download.url, attempts, asked,
                                                  filedl::LimitInMilliseconds(download.limits.chunkSeconds));
    if (asking.outcome == filedl::Asking::FILE) return std::move(asking.answer);
    if (asking.outcome != filedl::Asking::NOT_NOW) return std::nullopt;
    const auto pause =
        PauseBeforeAskingForTheFileAgain(download.limits, download.askedAgain, asking.askedWaitMs);
    if (!pause) return std::nullopt;
    ++download.askedAgain;
    win::PauseDispatching(*pause);
    download.internet = filedl::OpenInternet();
    if (!download.internet) return std::nullopt;
  }
}

// Asks for the body and fits the ".tmp" file to the answer: the internet
// handle, the request and the length go into `download`. False when the
// download cannot go on.
bool ObtainBody(DownloadState& download, std::int32_t attempts, bool resume) {
  std::optional<filedl::Answer> answered = AskUntilAnswered(download, attempts, resume);
  if (!answered) return false;
  filedl::Answer& answer = *answered;
  // The server ignored the range and sends the whole file: appending it would
  // corrupt the file, so it starts over.
  const bool startOver = download.resumeOffset > 0 && answer.status == HTTP_STATUS_OK;
  // A file the counters cannot hold is refused like an answer without a
  // length: with a wrapped total a short body would pass as complete.
  if (!filedl::FitsDownloadCounters(answer.length, startOver ? 0 : download.resumeOffset)) return false;
  if (startOver && !filedl::EmptyFile(download.file.get())) return false;
  if (startOver) download.resumeOffset = 0;
  download.length = static_cast<std::int32_t>(answer.length);
  download.internet = std::move(answer.internet);
  download.request = answer.request.release();  // closed with the internet handle from now on
  download.head = std::move(answer.head);
  download.validators = std::move(answer.validators);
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
                                       TransferLimits limits) {
  return Download(callback, url, text::GbkToWide(path), attempts, resume, limits);
}

DownloadStart FileDownloader::Download(ProgressCallback callback, const std::string& url,
                                       const std::wstring& path, std::int32_t attempts, bool resume,
                                       TransferLimits limits) {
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
  download->url = url;
  download->limits = limits;
  download->internet = filedl::OpenInternet();
  if (!download->internet) return DownloadStart::FAILED;
  download->file = filedl::OpenTemporaryFile(download->target, resume, download->resumeOffset);
  if (!download->file) return DownloadStart::FAILED;
  if (!ObtainBody(*download, attempts < 1 ? DEFAULT_ATTEMPTS : attempts, resume))
    return DownloadStart::FAILED;
  download->callback = callback;
  return StartTransfer(download) ? DownloadStart::STARTED : DownloadStart::FAILED;
}

bool DownloadRunning() { return g_downloadRunning.load(); }
