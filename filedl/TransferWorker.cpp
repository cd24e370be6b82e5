// The transfer thread: reads the body chunk by chunk, each read with its time
// limit, appends the chunks to the ".tmp" file, reports each new whole
// percent and at the end renames the file to its target name.
//
// It owns the download's state (DownloadState.h) from its start until it
// ends it, before its last report. What it still needs after that moment
// (the target, the callback, the total) it keeps apart, because a new
// download may begin as soon as the state has ended.
//
// No exception leaves the thread (a progress callback may throw, a buffer may
// not be had): the transfer then ends as a failed one, with the state ended
// and the failure report made if no ending was reported yet.
#include <memory>
#include <utility>
#include <vector>

#include "filedl/DownloadMaths.h"
#include "filedl/DownloadState.h"
#include "filedl/DownloadText.h"
#include "filedl/FileDownloader.h"
#include "filedl/ReadWithTimeout.h"
#include "win/MessagePump.h"

namespace {

// The last chunk percent that differed from the one before, kept across
// downloads; only the transfer thread of the running download touches it.
std::int32_t g_lastPercent = 0;

class Transfer {
 public:
  explicit Transfer(std::unique_ptr<DownloadState> download) noexcept
      : offset_(download->resumeOffset),
        timeLimitSeconds_(download->chunkTimeLimitSeconds),
        total_(download->length += static_cast<std::int32_t>(download->resumeOffset)),
        callback_(download->callback),
        target_(std::move(download->target)),
        file_(download->file.get()),
        request_(download->request),
        startMs_(GetTickCount64()),
        download_(std::move(download)) {}

  void Run() {
    std::vector<unsigned char> buffer(CHUNK_BYTES);
    for (;;) {
      std::int32_t n = 0;
      if (!ReadWithTimeout(request_, buffer.data(), CHUNK_BYTES, n, timeLimitSeconds_)) return Fail();
      if (n == 0) {
        // Under Wine a connection closed mid-body ends the body just like a
        // complete one; only the count tells them apart. A short file is no
        // archive: it stays as ".tmp" for a resume.
        if (Done() < total_) return Fail();
        return Complete();
      }
      DWORD written = 0;
      if (!WriteFile(file_, buffer.data(), static_cast<DWORD>(n), &written, nullptr) ||
          written != static_cast<DWORD>(n))
        return Fail();
      received_ += n;
      const std::int32_t percent = filedl::Percent(Done(), total_);
      if (filedl::TakeNewPercent(g_lastPercent, percent) && Report(total_, percent) == 0) {
        Close();  // cancelled: the ".tmp" file stays, nothing more is reported
        ended_ = true;
        return;
      }
      win::DispatchWaitingMessages();
    }
  }

  // The failure path of an exception: whatever was not done yet of a failed
  // ending. A callback that throws again is not called a third time.
  void Abandon() noexcept {
    Close();
    if (ended_) return;
    try {
      ReportEnd(0, filedl::Percent(Done(), total_));
    } catch (...) {
    }
  }

 private:
  std::int64_t Done() const { return offset_ + received_; }

  std::int32_t Report(std::int64_t total, std::int32_t percent) const {
    const auto speed = filedl::SpeedKiBPerSecond(received_, GetTickCount64() - startMs_);
    return callback_(static_cast<std::int32_t>(total), static_cast<std::int32_t>(Done()), percent, speed);
  }

  // Closed before the report, as for a completion: whoever sees the failure
  // report may start the next download at once.
  void Fail() {
    Close();
    ReportEnd(0, filedl::Percent(Done(), total_));
  }

  void Complete() {
    Close();
    const std::wstring temporary = filedl::TemporaryPathOf(target_);
    // A rename in the same folder: it needs no room for a second copy and
    // either replaces an archive of the same name whole or leaves it and the
    // ".tmp" file as they were (no copy is allowed to stand in, which could
    // stop halfway on a full disk). A file that could not be put in place is
    // a failed download.
    if (!MoveFileExW(temporary.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) return Fail();
    ReportEnd(total_, 100);
  }

  // Ends the state: the file and the internet handle closed, the running
  // flag given back.
  void Close() noexcept { download_.reset(); }

  // Marked before the call: the callback is told of the ending once.
  void ReportEnd(std::int64_t total, std::int32_t percent) {
    ended_ = true;
    Report(total, percent);
  }

  const std::int64_t offset_;
  const std::int32_t timeLimitSeconds_;
  const std::int64_t total_;
  const ProgressCallback callback_;
  const std::wstring target_;
  const HANDLE file_;        // the state's, while it lasts
  const HINTERNET request_;  // the state's, while it lasts
  const std::uint64_t startMs_;
  std::unique_ptr<DownloadState> download_;  // empty once ended
  std::int64_t received_ = 0;                // bytes read by this transfer
  bool ended_ = false;                       // the ending was reported (or the callback cancelled)
};

}  // namespace

DWORD WINAPI TransferWorker(LPVOID download) {
  Transfer transfer(std::unique_ptr<DownloadState>(static_cast<DownloadState*>(download)));
  try {
    transfer.Run();
    return 0;
  } catch (...) {
  }
  transfer.Abandon();
  return 1;
}
