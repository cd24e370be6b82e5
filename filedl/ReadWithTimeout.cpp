// How the reader and the transfer thread share the ring, and how a reader
// is let go.
//
// The reader fills slot n % CHUNK_RING_SLOTS and then counts it in `filled`;
// the transfer thread takes slot n once `filled` is past n and gives it back
// by counting it in `freed`. Each side waits on its event only when it has
// to, and the other side sets that event only when it saw the waiter's mark:
// on loopback an event set for every chunk costs about as much as the read.
//
// `phase` tells whether the reader is inside a read. It moves from FREE to
// READING only on the reader, and to STOPPED only on the transfer thread, so
// exactly one of the two sees a read that was going on when the reader was
// let go: the transfer thread, which hands the internet handle over before
// it says STOPPED, and the reader, which then closes it when its read
// returns. A stopped reader never starts another read, so the request is
// never used after its handle was closed (a handle's value may be given to
// the next download's).
#include "filedl/ReadWithTimeout.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "win/AdoptReference.h"
#include "win/MessagePump.h"
#include "win/StartThread.h"

namespace filedl {

enum Phase : int { FREE, READING, STOPPED };

struct ChunkRing {
  explicit ChunkRing(std::int32_t bytes)
      : chunkBytes(bytes), data(new unsigned char[static_cast<std::size_t>(bytes) * CHUNK_RING_SLOTS]) {}

  unsigned char* Slot(std::uint32_t n) const {
    return data.get() + static_cast<std::size_t>(n % CHUNK_RING_SLOTS) * static_cast<std::size_t>(chunkBytes);
  }

  const std::int32_t chunkBytes;
  const std::unique_ptr<unsigned char[]> data;
  DWORD counts[CHUNK_RING_SLOTS] = {};
  bool succeeded[CHUNK_RING_SLOTS] = {};
  std::atomic<std::uint32_t> filled{0};
  std::atomic<std::uint32_t> freed{0};
  std::atomic<int> phase{FREE};
  std::atomic<bool> takerWaits{false};
  std::atomic<bool> readerWaits{false};
  const win::KernelHandle chunkFilled{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  const win::KernelHandle slotFreed{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
  win::InternetHandle handedOver;  // set before STOPPED, when a read was going on
};

}  // namespace filedl

namespace {

using filedl::ChunkRing;

// A waiter marks itself, then looks once more before it sleeps: a change
// made before the mark is seen by that look, one made after it finds the
// mark and sets the event.
void MarkWaiting(std::atomic<bool>& mark) { mark.store(true); }
void Wake(std::atomic<bool>& mark, HANDLE event) {
  if (mark.exchange(false)) SetEvent(event);
}

bool HasEnded(HANDLE thread) { return WaitForSingleObject(thread, 0) == WAIT_OBJECT_0; }

// Waits until the ring has room for chunk `n`; false when the reader was
// stopped meanwhile.
bool WaitForRoom(ChunkRing& ring, std::uint32_t n) {
  for (;;) {
    if (ring.phase.load() == filedl::STOPPED) return false;
    if (n - ring.freed.load() < filedl::CHUNK_RING_SLOTS) return true;
    MarkWaiting(ring.readerWaits);
    if (n - ring.freed.load() >= filedl::CHUNK_RING_SLOTS && ring.phase.load() != filedl::STOPPED)
      WaitForSingleObject(ring.slotFreed.get(), INFINITE);
    ring.readerWaits.store(false);
  }
}

// Reads the body of `request` into the ring until its end, a failed read or
// a stop.
DWORD FillRing(ChunkRing& ring, HINTERNET request, std::int32_t firstRead) {
  for (std::uint32_t n = 0;; ++n) {
    if (!WaitForRoom(ring, n)) return 0;
    int free = filedl::FREE;
    if (!ring.phase.compare_exchange_strong(free, filedl::READING)) return 0;
    DWORD count = 0;
    const DWORD want = static_cast<DWORD>(n == 0 ? firstRead : ring.chunkBytes);
    const bool ok = InternetReadFile(request, ring.Slot(n), want, &count) != FALSE;
    int reading = filedl::READING;
    if (!ring.phase.compare_exchange_strong(reading, filedl::FREE)) {
      // Let go during this read: its bytes are nobody's, and the handles are
      // this thread's to close.
      ring.handedOver.reset();
      return 0;
    }
    const std::size_t slot = n % filedl::CHUNK_RING_SLOTS;
    ring.counts[slot] = std::min(count, want);
    ring.succeeded[slot] = ok;
    ring.filled.store(n + 1);
    Wake(ring.takerWaits, ring.chunkFilled.get());
    if (!ok) return 0;
    if (count == 0) return 1;
  }
}

using Microsoft::WRL::ComPtr;

DWORD ReadRecordedRequest(ComPtr<IStream> stream) {
  // Room for the record and more, so a longer tag is seen to be longer.
  unsigned char record[64] = {};
  ULONG got = 0;
  const LARGE_INTEGER start{};
  const bool read = SUCCEEDED(stream->Seek(start, STREAM_SEEK_SET, nullptr)) &&
                    SUCCEEDED(stream->Read(record, sizeof record, &got));
  stream.Reset();  // not held while the body is read
  if (!read) return READER_REFUSED;
  const auto request = filedl::DecodeReadRequest(record, got);
  if (!request) return READER_REFUSED;
  // The reader's share of the ring the record names (taken over here), and
  // the ring's count of filled chunks, which must be that ring's.
  const std::unique_ptr<std::shared_ptr<ChunkRing>> share(
      reinterpret_cast<std::shared_ptr<ChunkRing>*>(request->buffer));
  ChunkRing& ring = **share;
  if (request->bytesRead != reinterpret_cast<std::uintptr_t>(&ring.filled) || request->capacity < 1 ||
      request->capacity > ring.chunkBytes)
    return 0;
  return FillRing(ring, reinterpret_cast<HINTERNET>(request->request), request->capacity);
}

}  // namespace

namespace filedl {

DWORD LimitInMilliseconds(std::int32_t seconds) {
  const std::uint64_t ms = static_cast<std::uint64_t>(std::max(seconds, 0)) * 1000u;
  return static_cast<DWORD>(std::min<std::uint64_t>(ms, INFINITE - 1));
}

ChunkReader::ChunkReader(HINTERNET request, std::int32_t firstRead, std::int32_t chunkBytes,
                         std::int32_t timeLimitSeconds, std::string_view tag)
    : limitMs_(LimitInMilliseconds(timeLimitSeconds)) {
  chunkBytes = std::max(chunkBytes, 1);
  try {
    ring_ = std::make_shared<ChunkRing>(chunkBytes);
  } catch (...) {
    failed_ = true;  // no room for the ring: the body counts as failed
    return;
  }
  if (!ring_->chunkFilled || !ring_->slotFreed) {
    failed_ = true;
    return;
  }
  auto share = std::make_unique<std::shared_ptr<ChunkRing>>(ring_);
  ReadRequest record;
  record.request = reinterpret_cast<std::uintptr_t>(request);
  record.buffer = reinterpret_cast<std::uintptr_t>(share.get());
  record.capacity = std::clamp(firstRead, 1, chunkBytes);
  record.bytesRead = reinterpret_cast<std::uintptr_t>(&ring_->filled);
  ComPtr<IStream> stream = WriteReadRequest(record, tag);
  if (stream) thread_ = StartThread(ReaderThread, stream.Get());
  if (!thread_) {
    failed_ = true;
    return;
  }
  static_cast<void>(stream.Detach());  // the reader owns it now
  readerShare_ = share.release();      // and its share of the ring, unless it refuses the record
}

ChunkReader::~ChunkReader() {
  win::InternetHandle none;
  Stop(none);
  // A reader that refused its record never took its share of the ring.
  DWORD code = 0;
  if (thread_ && HasEnded(thread_.get()) && GetExitCodeThread(thread_.get(), &code) && code == READER_REFUSED)
    delete readerShare_;
}

void ChunkReader::Stop(win::InternetHandle& internet) noexcept {
  if (stopped_ || !ring_) return;
  stopped_ = true;
  failed_ = true;
  if (!thread_) return;
  ring_->handedOver = std::move(internet);
  if (ring_->phase.exchange(STOPPED) != READING) internet = std::move(ring_->handedOver);
  SetEvent(ring_->slotFreed.get());  // a reader waiting for room sees the stop
}

bool ChunkReader::Next(std::span<const unsigned char>& chunk) {
  chunk = {};
  if (failed_) return false;
  if (holding_) {
    // The chunk given last is written by now: its slot goes back.
    holding_ = false;
    ring_->freed.store(next_);
    Wake(ring_->readerWaits, ring_->slotFreed.get());
  }
  if (ring_->filled.load() == next_ && !WaitForChunk()) {
    failed_ = true;
    return false;
  }
  const std::size_t slot = next_ % CHUNK_RING_SLOTS;
  if (!ring_->succeeded[slot]) {
    failed_ = true;
    return false;
  }
  chunk = {ring_->Slot(next_), ring_->counts[slot]};
  ++next_;
  holding_ = true;
  return true;
}

// Waits for chunk `next_` at most the limit, dispatching this thread's
// messages; input that wakes the wait starts the full limit anew. False past
// the limit, when the wait fails, or when the reader ended without the chunk.
bool ChunkReader::WaitForChunk() {
  const HANDLE handles[] = {ring_->chunkFilled.get(), thread_.get()};
  ULONGLONG deadline = GetTickCount64() + limitMs_;
  for (;;) {
    MarkWaiting(ring_->takerWaits);
    if (ring_->filled.load() != next_) break;
    const ULONGLONG now = GetTickCount64();
    const DWORD woken =
        now >= deadline
            ? WAIT_TIMEOUT
            : MsgWaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(deadline - now), QS_ALLEVENTS);
    win::DispatchWaitingMessages();
    if (woken == WAIT_OBJECT_0 + 2) {
      deadline = GetTickCount64() + limitMs_;
    } else if (woken == WAIT_OBJECT_0 + 1) {
      // The reader ended; a chunk it filled last counts, none other comes.
      ring_->takerWaits.store(false);
      return ring_->filled.load() != next_;
    } else if (woken != WAIT_OBJECT_0) {
      ring_->takerWaits.store(false);
      return false;  // past the limit, or the wait failed
    }
  }
  ring_->takerWaits.store(false);
  return true;
}

}  // namespace filedl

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

DWORD WINAPI ReaderThread(LPVOID parameter) {
  // The reference the starter detached is this thread's now.
  ComPtr<IStream> stream = win::AdoptReference(static_cast<IStream*>(parameter));
  try {
    return ReadRecordedRequest(std::move(stream));
  } catch (...) {
    return 0;  // a failed read
  }
}
