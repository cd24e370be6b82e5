// bench_filedl_readers MODE URL PATH: the body read and written to PATH by
// one of the ways a chunk reader can be built, each as plainly as it goes.
// Prints "bytes milliseconds peak-working-set".
//   plain16, plain64  one thread, InternetReadFile of 16 or 64 KiB, no wait
//   plain16-flush     plain16, the file then flushed to the disk before it
//                     is closed, as the downloader does before its rename
//   pool              each 16 KiB chunk read by a thread lent by the system's
//                     thread pool, waited for with MsgWaitForMultipleObjects
//   handoff           one long-lived reader handed each chunk, the same wait
//   ring              one long-lived reader that reads ahead into a ring of
//                     eight 16 KiB slots while this thread writes; the same
//                     wait, only when the next slot is not filled yet
// The waits have the downloader's limit (50 minutes); the messages waiting
// are dispatched after each chunk, as the transfer thread does.
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "PeakMemory.h"

namespace {

constexpr DWORD CHUNK = 16384;
constexpr DWORD LIMIT_MS = 3000 * 1000;

void DrainMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// Waits for `event` at most the limit, dispatching messages; true when set.
bool WaitFor(HANDLE event) {
  for (;;) {
    const DWORD woken = MsgWaitForMultipleObjects(1, &event, FALSE, LIMIT_MS, QS_ALLEVENTS);
    DrainMessages();
    if (woken == WAIT_OBJECT_0) return true;
    if (woken != WAIT_OBJECT_0 + 1) return false;
  }
}

struct Sink {
  HANDLE file;
  long long total = 0;
  bool Write(const void* bytes, DWORD n) {
    DWORD written = 0;
    total += n;
    return WriteFile(file, bytes, n, &written, nullptr) && written == n;
  }
};

bool Plain(HINTERNET request, Sink& sink, DWORD size) {
  std::vector<unsigned char> buffer(size);
  for (;;) {
    DWORD n = 0;
    if (!InternetReadFile(request, buffer.data(), size, &n)) return false;
    if (n == 0) return true;
    if (!sink.Write(buffer.data(), n)) return false;
  }
}

struct PoolChunk {
  HINTERNET request;
  unsigned char* buffer;
  DWORD bytesRead;
  BOOL ok;
  HANDLE done;
};

void CALLBACK PoolRead(PTP_CALLBACK_INSTANCE instance, void* parameter) {
  CallbackMayRunLong(instance);
  auto* chunk = static_cast<PoolChunk*>(parameter);
  chunk->ok = InternetReadFile(chunk->request, chunk->buffer, CHUNK, &chunk->bytesRead);
  SetEvent(chunk->done);
}

bool Pool(HINTERNET request, Sink& sink) {
  std::vector<unsigned char> buffer(CHUNK);
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  for (;;) {
    PoolChunk chunk{request, buffer.data(), 0, FALSE, done};
    if (!TrySubmitThreadpoolCallback(PoolRead, &chunk, nullptr) || !WaitFor(done) || !chunk.ok) return false;
    if (chunk.bytesRead == 0) return true;
    if (!sink.Write(buffer.data(), chunk.bytesRead)) return false;
  }
}

struct Handoff {
  HINTERNET request;
  unsigned char* buffer;
  DWORD bytesRead = 0;
  BOOL ok = FALSE;
  HANDLE asked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

DWORD WINAPI HandoffReader(void* parameter) {
  auto* h = static_cast<Handoff*>(parameter);
  for (;;) {
    WaitForSingleObject(h->asked, INFINITE);
    h->ok = InternetReadFile(h->request, h->buffer, CHUNK, &h->bytesRead);
    const bool last = !h->ok || h->bytesRead == 0;
    SetEvent(h->done);
    if (last) return 0;
  }
}

bool HandedOff(HINTERNET request, Sink& sink) {
  std::vector<unsigned char> buffer(CHUNK);
  Handoff h{request, buffer.data()};
  CloseHandle(CreateThread(nullptr, 0, HandoffReader, &h, 0, nullptr));
  for (;;) {
    SetEvent(h.asked);
    if (!WaitFor(h.done) || !h.ok) return false;
    if (h.bytesRead == 0) return true;
    if (!sink.Write(buffer.data(), h.bytesRead)) return false;
  }
}

constexpr unsigned SLOTS = 8;

struct Ring {
  HINTERNET request = nullptr;
  struct Slot {
    unsigned char bytes[CHUNK];
    DWORD count;
    BOOL ok;
  } slots[SLOTS] = {};
  std::atomic<unsigned> filled{0}, freed{0};
  HANDLE filledEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE freedEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
};

DWORD WINAPI RingReader(void* parameter) {
  auto* r = static_cast<Ring*>(parameter);
  for (unsigned next = 0;; ++next) {
    while (next - r->freed.load() == SLOTS) WaitForSingleObject(r->freedEvent, INFINITE);
    auto& slot = r->slots[next % SLOTS];
    slot.ok = InternetReadFile(r->request, slot.bytes, CHUNK, &slot.count);
    r->filled.store(next + 1);
    SetEvent(r->filledEvent);
    if (!slot.ok || slot.count == 0) return 0;
  }
}

bool ReadAhead(HINTERNET request, Sink& sink) {
  auto* r = new Ring;  // left to the process's end
  r->request = request;
  CloseHandle(CreateThread(nullptr, 0, RingReader, r, 0, nullptr));
  for (unsigned next = 0;; ++next) {
    while (r->filled.load() == next)
      if (!WaitFor(r->filledEvent)) return false;
    const auto& slot = r->slots[next % SLOTS];
    if (!slot.ok) return false;
    if (slot.count == 0) return true;
    if (!sink.Write(slot.bytes, slot.count)) return false;
    r->freed.store(next + 1);
    SetEvent(r->freedEvent);
    DrainMessages();
  }
}

// The ring again, but each side wakes the other only when it sleeps: a
// sleeper marks itself, looks once more, then waits; the other side clears
// the mark and sets the event only when it found it set.
struct QuietRing : Ring {
  std::atomic<bool> consumerSleeps{false}, readerSleeps{false};
};

void Sleep(std::atomic<bool>& mark, HANDLE event, const std::atomic<unsigned>& counter, unsigned seen,
           bool pump) {
  mark.store(true);
  if (counter.load() == seen) {
    if (pump)
      WaitFor(event);
    else
      WaitForSingleObject(event, INFINITE);
  }
  mark.store(false);
}

void Wake(std::atomic<bool>& mark, HANDLE event) {
  if (mark.exchange(false)) SetEvent(event);
}

DWORD WINAPI QuietReader(void* parameter) {
  auto* r = static_cast<QuietRing*>(parameter);
  for (unsigned next = 0;; ++next) {
    while (next - r->freed.load() == SLOTS)
      Sleep(r->readerSleeps, r->freedEvent, r->freed, next - SLOTS, false);
    auto& slot = r->slots[next % SLOTS];
    slot.ok = InternetReadFile(r->request, slot.bytes, CHUNK, &slot.count);
    r->filled.store(next + 1);
    Wake(r->consumerSleeps, r->filledEvent);
    if (!slot.ok || slot.count == 0) return 0;
  }
}

bool QuietReadAhead(HINTERNET request, Sink& sink, unsigned drainEvery) {
  auto* r = new QuietRing;  // left to the process's end
  r->request = request;
  CloseHandle(CreateThread(nullptr, 0, QuietReader, r, 0, nullptr));
  for (unsigned next = 0;; ++next) {
    while (r->filled.load() == next) Sleep(r->consumerSleeps, r->filledEvent, r->filled, next, true);
    const auto& slot = r->slots[next % SLOTS];
    if (!slot.ok) return false;
    if (slot.count == 0) return true;
    if (!sink.Write(slot.bytes, slot.count)) return false;
    r->freed.store(next + 1);
    Wake(r->readerSleeps, r->freedEvent);
    if (next % drainEvery == 0) DrainMessages();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const char* mode = argv[1];
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  HINTERNET internet = InternetOpenA("readers", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET request =
      InternetOpenUrlA(internet, argv[2], nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  Sink sink{CreateFileA(argv[3], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (request == nullptr || sink.file == INVALID_HANDLE_VALUE) return 1;
  bool ok = false;
  if (!std::strcmp(mode, "plain16"))
    ok = Plain(request, sink, CHUNK);
  else if (!std::strcmp(mode, "plain16-flush"))
    ok = Plain(request, sink, CHUNK) && FlushFileBuffers(sink.file);
  else if (!std::strcmp(mode, "plain64"))
    ok = Plain(request, sink, 4 * CHUNK);
  else if (!std::strcmp(mode, "pool"))
    ok = Pool(request, sink);
  else if (!std::strcmp(mode, "handoff"))
    ok = HandedOff(request, sink);
  else if (!std::strcmp(mode, "ring"))
    ok = ReadAhead(request, sink);
  else if (!std::strcmp(mode, "quiet"))
    ok = QuietReadAhead(request, sink, 1);
  else if (!std::strcmp(mode, "quiet16"))
    ok = QuietReadAhead(request, sink, 16);
  else
    return 2;
  CloseHandle(sink.file);
  InternetCloseHandle(request);
  InternetCloseHandle(internet);
  QueryPerformanceCounter(&end);
  const auto ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
  std::printf("%lld %lld %llu\n", ok ? sink.total : 0LL, static_cast<long long>(ms),
              static_cast<unsigned long long>(PeakWorkingSet()));
  return ok ? 0 : 1;
}
