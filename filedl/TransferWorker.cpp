// The transfer thread: writes the body's first bytes (read with the answer),
// takes the rest chunk by chunk from its reader (each chunk with its time
// limit, ReadWithTimeout.h), appends the chunks to the ".tmp" file, reports
// each new whole percent and at the end flushes the file, closes it and
// renames it to its target name.
//
// A body cut short (it ended before the announced length, a read failed or
// passed its limit) is asked for again from where the file stopped, after a
// pause, as FileDownloader.h says (and a "not now" to that request after the
// pause it asks for); the transfer goes on with the new answer and its own
// reader, and the running claim stays held throughout. The tries are those
// the first request left.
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

#include "filedl/ArchiveAnswer.h"
#include "filedl/DownloadMaths.h"
#include "filedl/DownloadState.h"
#include "filedl/DownloadText.h"
#include "filedl/TransferLimits.h"
#include "filedl/ReadWithTimeout.h"
#include "filedl/TemporaryFile.h"
#include "http/AskAgain.h"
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

// How a body's reading ended.
enum class Ending {
  WHOLE,      // the body ended with every announced byte
  CUT_SHORT,  // the body ended early, or a read failed or passed its limit before its end
  FAILED,     // a read failed or passed its limit with every announced byte in: nothing to ask for
  OVER,       // the transfer ended here: a failed write, or a cancel
};

class Transfer {
 public:
  explicit Transfer(std::unique_ptr<DownloadState> download) noexcept
      : limits_(download->limits),
        callback_(download->callback),
        url_(std::move(download->url)),
        target_(std::move(download->target)),
        file_(download->file.get()),
        request_(download->request),
        head_(std::move(download->head)),
        validators_(std::move(download->validators)),
        done_(download->resumeOffset),
        total_(download->length + download->resumeOffset),
        startMs_(GetTickCount64()),
        download_(std::move(download)),
        tried_(download_->askedAgain) {}

  // Whatever way the transfer went, its reader is let go before the
  // handles close.
  ~Transfer() { Close(); }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  void Run() {
    for (;;) {
      switch (Receive()) {
        case Ending::WHOLE:
          return Complete();
        case Ending::FAILED:
          return Fail();
        case Ending::OVER:
          return;
        case Ending::CUT_SHORT:
          if (!AskForTheRest()) return;
      }
    }
  }

  // The failure path of an exception: whatever was not done yet of a failed
  // ending. A callback that throws again is not called a third time.
  void Abandon() noexcept {
    Close();
    if (ended_) return;
    try {
      ReportEnd(0, Percent());
    } catch (...) {
    }
  }

 private:
  std::int32_t Percent() const { return filedl::Percent(done_, total_); }

  std::int32_t Report(std::int64_t total, std::int32_t percent) const {
    const auto speed = filedl::SpeedKiBPerSecond(received_, GetTickCount64() - startMs_);
    return callback_(static_cast<std::int32_t>(total), static_cast<std::int32_t>(done_), percent, speed);
  }

  // Reads the present answer's body into the file, to its end or until it
  // is cut short.
  Ending Receive() {
    // The body's first bytes came with the answer; they are no report of
    // their own, the first whole chunk is. The first read makes up the rest
    // of that chunk, so every chunk ends where it would have without them: a
    // read waits until it has all it asked for, and one that stalls loses
    // what it had.
    if (!head_.empty() && !Store(head_.data(), head_.size(), /*report=*/false)) return Ending::OVER;
    const auto firstRead = static_cast<std::int32_t>(CHUNK_BYTES - head_.size() % CHUNK_BYTES);
    head_.clear();
    reader_.emplace(request_, firstRead, CHUNK_BYTES, limits_.chunkSeconds);
    for (;;) {
      std::span<const unsigned char> chunk;
      if (!reader_->Next(chunk)) return done_ < total_ ? Ending::CUT_SHORT : Ending::FAILED;
      // Under Wine a connection closed mid-body ends the body just like a
      // complete one; only the count tells them apart.
      if (chunk.empty()) return done_ < total_ ? Ending::CUT_SHORT : Ending::WHOLE;
      if (!Store(chunk.data(), chunk.size())) return Ending::OVER;
      win::DispatchWaitingMessages();
    }
  }

  // After a body cut short: while tries are left, pauses, tells where the
  // transfer stands and asks for the rest. True when the answer with the
  // rest (or the whole file anew) is in place; false when the transfer has
  // ended: failed (the rest answered with anything else, or no try left),
  // or cancelled by the callback.
  bool AskForTheRest() {
    LetTheRequestGo();
    std::optional<std::uint64_t> askedWaitMs;  // what the last "not now" asked for
    while (const auto pause = PauseBeforeAskingForTheFileAgain(limits_, tried_, askedWaitMs)) {
      ++tried_;
      // Told before the pause: a cancel then waits out no server's pause
      // (up to a minute) with the downloader held.
      if (Report(total_, Percent()) == 0) {
        Cancelled();
        return false;
      }
      win::PauseDispatching(*pause);
      const filedl::Asked rest{true, done_, static_cast<std::uint64_t>(total_), validators_};
      filedl::Asking asking = filedl::AskForTheFile(filedl::OpenInternet(), url_, 1, rest,
                                                    filedl::LimitInMilliseconds(limits_.chunkSeconds));
      // Not now (no answer, one cut before its first byte, a busy status):
      // a try of its own.
      if (asking.outcome == filedl::Asking::NOT_NOW) {
        askedWaitMs = asking.askedWaitMs;
        continue;
      }
      if (asking.outcome == filedl::Asking::FILE && TakeAnswer(*asking.answer)) return true;
      break;
    }
    Fail();
    return false;
  }

  // The request of a body cut short goes, with its reader: a reader still
  // inside a read takes the internet handle over and closes it once that
  // read returns.
  void LetTheRequestGo() noexcept {
    if (reader_) reader_->Stop(download_->internet);
    reader_.reset();
    download_->internet.reset();
    download_->request = request_ = nullptr;
  }

  // Goes on with the answer to a resume. A 200 is the whole file again (the
  // range was ignored, or the file was replaced meanwhile), perhaps of
  // another length: the file starts over, and its length and validators are
  // the new answer's. A 206 (of the same file: ArchiveAnswer.h) gives the
  // validators the file's first answer did not, so that a file replaced
  // later is told apart. False when it cannot go on.
  bool TakeAnswer(filedl::Answer& answer) {
    if (answer.status == HTTP_STATUS_OK) {
      if (!filedl::FitsDownloadCounters(answer.length, 0) || !filedl::EmptyFile(file_)) return false;
      done_ = 0;
      total_ = static_cast<std::int64_t>(answer.length);
      validators_ = std::move(answer.validators);
    } else {
      if (!validators_.etag) validators_.etag = std::move(answer.validators.etag);
      if (!validators_.lastModified) validators_.lastModified = std::move(answer.validators.lastModified);
    }
    download_->internet = std::move(answer.internet);
    download_->request = request_ = answer.request.release();  // closed with the internet handle
    head_ = std::move(answer.head);
    return true;
  }

  // Closed before the report, as for a completion: whoever sees the failure
  // report may start the next download at once.
  void Fail() {
    Close();
    ReportEnd(0, Percent());
  }

  // The callback answered 0: the ".tmp" file stays, nothing more is reported.
  void Cancelled() {
    Close();
    ended_ = true;
  }

  // Appends a piece of the body to the file and, unless told not to,
  // reports a new whole percent. False when the transfer ended here: the
  // write failed, or the report cancelled it.
  bool Store(const unsigned char* bytes, std::size_t n, bool report = true) {
    DWORD written = 0;
    if (!WriteFile(file_, bytes, static_cast<DWORD>(n), &written, nullptr) || written != n) {
      Fail();
      return false;
    }
    received_ += static_cast<std::int64_t>(n);
    done_ += static_cast<std::int64_t>(n);
    if (!report) return true;
    const std::int32_t percent = Percent();
    if (filedl::TakeNewPercent(g_lastPercent, percent) && Report(total_, percent) == 0) {
      Cancelled();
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

  const TransferLimits limits_;
  const ProgressCallback callback_;
  const std::string url_;
  const std::wstring target_;
  const HANDLE file_;                // the state's, while it lasts
  HINTERNET request_;                // the state's, while it lasts; the present answer's
  std::vector<unsigned char> head_;  // the present answer's first bytes, until written
  filedl::Validators validators_;    // the file's: its last whole-file answer's, filled in by its 206s
  std::int64_t done_;                // bytes of the file in the ".tmp" file
  std::int64_t total_;               // the whole file's length
  const std::uint64_t startMs_;
  std::unique_ptr<DownloadState> download_;    // empty once ended
  std::optional<filedl::ChunkReader> reader_;  // the present answer's
  std::int64_t received_ = 0;                  // bytes read by this transfer, for its speed
  std::int32_t tried_;                         // requests made again so far, the first one's included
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
