// The transfer thread: writes the body's first bytes (read with the answer),
// takes the rest chunk by chunk from its reader (each chunk with its time
// limit, ReadWithTimeout.h), appends the chunks to the ".tmp" file, reports
// each new whole percent and at the end flushes the file, closes it and
// renames it to its target name.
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
#include <optional>
#include <span>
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

// How long a rename refused by another program's hold is tried again, and
// the pause between two tries.
constexpr ULONGLONG RENAME_RETRY_MS = 2000;
constexpr DWORD RENAME_PAUSE_MS = 50;

// Renames `from` over `to`. A virus scanner or an indexer may hold the fresh
// file (or the old archive) for a moment after it was closed, without
// sharing its deletion: while the rename is refused for that reason it is
// tried again, for up to RENAME_RETRY_MS. Any other refusal is final.
bool MoveIntoPlace(const std::wstring& from, const std::wstring& to) {
  const ULONGLONG until = GetTickCount64() + RENAME_RETRY_MS;
  for (;;) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    const DWORD error = GetLastError();
    const bool held =
        error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
    if (!held || GetTickCount64() >= until) return false;
    Sleep(RENAME_PAUSE_MS);
  }
}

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
        head_(std::move(download->head)),
        startMs_(GetTickCount64()),
        download_(std::move(download)) {}

  // Whatever way the transfer went, its reader is let go before the
  // handles close.
  ~Transfer() { Close(); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Run() {
    // The body's first bytes came with the answer. The first read makes up
    // the rest of the first chunk, so every chunk ends where it would have
    // without them: a read waits until it has all it asked for, and one that
    // stalls loses what it had.
    if (!head_.empty() && !Store(head_.data(), head_.size())) return;
    const auto firstRead = static_cast<std::int32_t>(CHUNK_BYTES - head_.size() % CHUNK_BYTES);
    reader_.emplace(request_, firstRead, CHUNK_BYTES, timeLimitSeconds_);
    for (;;) {
      std::span<const unsigned char> chunk;
      if (!reader_->Next(chunk)) return Fail();
      if (chunk.empty()) {
        // Under Wine a connection closed mid-body ends the body just like a
        // complete one; only the count tells them apart. A short file is no
        // archive: it stays as ".tmp" for a resume.
        if (Done() < total_) return Fail();
        return Complete();
      }
      if (!Store(chunk.data(), chunk.size())) return;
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

  // Appends a piece of the body to the file and reports a new whole
  // percent. False when the transfer ended here: the write failed, or the
  // report cancelled it (the ".tmp" file then stays, nothing more is
  // reported).
  bool Store(const unsigned char* bytes, std::size_t n) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes, static_cast<DWORD>(n), &written, nullptr) || written != n) {
      Fail();
      return false;
    }
    received_ += static_cast<std::int64_t>(n);
    const std::int32_t percent = filedl::Percent(Done(), total_);
    if (filedl::TakeNewPercent(g_lastPercent, percent) && Report(total_, percent) == 0) {
      Close();
      ended_ = true;
      return false;
    }
    return true;
  }

  void Complete() {
    // The data reach the disk before the new name does: after a power cut
    // the archive's name must not hold a file whose blocks were never
    // written, with the old archive gone.
    if (!FlushFileBuffers(file_)) return Fail();
    download_->file.reset();  // the rename needs the file closed
    // A rename in the same folder: it needs no room for a second copy and
    // either replaces an archive of the same name whole or leaves it and the
    // ".tmp" file as they were (no copy is allowed to stand in, which could
    // stop halfway on a full disk). A file that could not be put in place is
    // a failed download. The running flag is held until then, so no new
    // download can open this ".tmp" file meanwhile.
    if (!MoveIntoPlace(filedl::TemporaryPathOf(target_), target_)) return Fail();
    Close();
    ReportEnd(total_, 100);
  }

  // Ends the state: the file and the internet handle closed, the running
  // flag given back. A reader still inside a read takes the internet handle
  // over and closes it once that read returns.
  void Close() noexcept {
    if (reader_ && download_) reader_->Stop(download_->internet);
    download_.reset();
  }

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
  const std::vector<unsigned char> head_;
  const std::uint64_t startMs_;
  std::unique_ptr<DownloadState> download_;    // empty once ended
  std::optional<filedl::ChunkReader> reader_;  // from the first read on
  std::int64_t received_ = 0;                  // bytes read by this transfer
  bool ended_ = false;                         // the ending was reported (or the callback cancelled)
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
