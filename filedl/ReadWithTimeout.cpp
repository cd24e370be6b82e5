// How a chunk read is stopped at its limit.
//
// The reader never reads into the caller's buffer but into a staging block;
// the caller copies from it only once the reader has ended. So a reader that
// overruns the limit can never write into memory the caller has gone on to
// use.
//
// A read that stalls ends by itself: the downloader sends its requests with a
// receive timeout equal to the chunk's limit, so InternetReadFile fails at
// that time and the reader returns. Measured under Wine 8.0, that is the only
// way that frees a blocked read: neither closing the request handle nor
// CancelSynchronousIo does, and a receive timeout set after the request was
// sent, on the internet handle or process-wide is not applied. So past the
// limit the reader gets a grace to end on its own. Only when it does not (a
// request sent without that timeout) is the request closed and, as the last
// resort, the reader terminated: a thread killed inside WinINet can leave the
// runtime's locks held and hang the process later. A reader that outlives
// even that keeps its staging block, which is then deliberately never freed.
#include "filedl/ReadWithTimeout.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "win/MessagePump.h"
#include "win/StartThread.h"
#include "win/UniqueHandle.h"

namespace {

// How long past the limit a reader may take to end by its receive timeout.
constexpr DWORD END_GRACE_MS = 3000;
constexpr DWORD STOP_GRACE_MS = 2000;
constexpr DWORD TERMINATE_WAIT_MS = 2000;

struct Staging {
  explicit Staging(std::int32_t capacity) : bytes(capacity > 0 ? new unsigned char[capacity] : nullptr) {}
  DWORD bytesRead = 0;
  std::unique_ptr<unsigned char[]> bytes;
};

// Waits for the reader while dispatching this thread's messages; input that
// wakes the wait starts the full limit anew. Returns when the reader ended,
// the limit passed or the wait failed.
void WaitForReader(HANDLE reader, DWORD limitMs) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &reader, FALSE, limitMs, QS_ALLEVENTS);
    win::DispatchWaitingMessages();
    if (woken != WAIT_OBJECT_0 + 1) return;
  }
}

bool HasEnded(HANDLE thread, DWORD waitMs) { return WaitForSingleObject(thread, waitMs) == WAIT_OBJECT_0; }

// Stops a reader that overran its limit and the grace; true when it is
// surely gone. Closing the request aborts a blocked synchronous read on
// Windows; the cancel covers runtimes where only that frees a blocked socket
// read (Wine 8.0 honours neither).
bool StopReader(HINTERNET request, HANDLE reader) {
  CancelSynchronousIo(reader);
  InternetCloseHandle(request);
  if (HasEnded(reader, STOP_GRACE_MS)) return true;
  TerminateThread(reader, 0);
  return HasEnded(reader, TERMINATE_WAIT_MS);
}

}  // namespace

namespace filedl {

DWORD LimitInMilliseconds(std::int32_t seconds) {
  const std::uint64_t ms = static_cast<std::uint64_t>(std::max(seconds, 0)) * 1000u;
  return static_cast<DWORD>(std::min<std::uint64_t>(ms, INFINITE - 1));
}

}  // namespace filedl

using Microsoft::WRL::ComPtr;

ComPtr<IStream> WriteReadRequest(const filedl::ReadRequest& request, std::string_view tag) {
  ComPtr<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return nullptr;
  const auto bytes = filedl::EncodeReadRequest(request, tag);
  ULONG written = 0;
  if (FAILED(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) ||
      written != bytes.size())
    return nullptr;
  return stream;
}

namespace {

DWORD ReadRecordedRequest(ComPtr<IStream> stream) {
  // Room for the record and more, so a longer tag is seen to be longer.
  unsigned char record[64] = {};
  ULONG got = 0;
  const LARGE_INTEGER start{};
  const bool read = SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
                    SUCCEEDED(stream->Read(record, sizeof record, &got));
  stream.Reset();  // not held through a read that may block
  if (!read) return 0;
  const auto request = filedl::DecodeReadRequest(record, got);
  if (!request || request->capacity < 0) return 0;
  const BOOL ok = InternetReadFile(
      reinterpret_cast<HINTERNET>(request->request), reinterpret_cast<void*>(request->buffer),
      static_cast<DWORD>(request->capacity), reinterpret_cast<DWORD*>(request->bytesRead));
  return ok ? 1 : 0;
}

}  // namespace

DWORD WINAPI ReaderThread(LPVOID parameter) {
  ComPtr<IStream> stream;
  stream.Attach(static_cast<IStream*>(parameter));
  try {
    return ReadRecordedRequest(std::move(stream));
  } catch (...) {
    return 0;  // a failed read
  }
}

bool ReadWithTimeout(HINTERNET request, void* buffer, std::int32_t capacity, std::int32_t& bytesRead,
                     std::int32_t timeLimitSeconds) {
  bytesRead = 0;
  capacity = std::max(capacity, 0);
  auto staging = std::make_unique<Staging>(capacity);
  filedl::ReadRequest record;
  record.request = reinterpret_cast<std::uintptr_t>(request);
  record.buffer = reinterpret_cast<std::uintptr_t>(staging->bytes.get());
  record.capacity = capacity;
  record.bytesRead = reinterpret_cast<std::uintptr_t>(&staging->bytesRead);
  ComPtr<IStream> stream = WriteReadRequest(record);
  if (!stream) return false;
  const win::KernelHandle reader = StartThread(ReaderThread, stream.Get());
  if (!reader) return false;
  static_cast<void>(stream.Detach());  // the reader owns it now

  WaitForReader(reader.get(), filedl::LimitInMilliseconds(timeLimitSeconds));
  if (!HasEnded(reader.get(), 0)) {
    // Past the limit (or the wait failed): the read counts as failed.
    if (!HasEnded(reader.get(), END_GRACE_MS) && !StopReader(request, reader.get()))
      static_cast<void>(staging.release());
    return false;
  }
  DWORD exitCode = 0;
  if (!GetExitCodeThread(reader.get(), &exitCode) || exitCode != 1) return false;
  const auto count = std::min<DWORD>(staging->bytesRead, static_cast<DWORD>(capacity));
  if (count > 0) std::memcpy(buffer, staging->bytes.get(), count);
  bytesRead = static_cast<std::int32_t>(count);
  return true;
}
