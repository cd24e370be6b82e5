// bench_filedl_minimal URL PATH: a reader thread for each chunk. The body
// read the plainest way with a new reader thread per 16 KiB chunk, waited
// for with MsgWaitForMultipleObjects, each chunk written to the file.
// Prints "bytes milliseconds peak-working-set".
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <vector>

#include "PeakMemory.h"

namespace {

// One read's arguments and result, shared with the reader thread.
struct Chunk {
  HINTERNET request;
  unsigned char* buffer;
  DWORD capacity;
  DWORD bytesRead;
};

DWORD WINAPI ReadChunk(LPVOID parameter) {
  auto* chunk = static_cast<Chunk*>(parameter);
  return InternetReadFile(chunk->request, chunk->buffer, chunk->capacity, &chunk->bytesRead) ? 1 : 0;
}

bool ReadOne(Chunk& chunk) {
  HANDLE thread = CreateThread(nullptr, 0, ReadChunk, &chunk, 0, nullptr);
  if (thread == nullptr) return false;
  for (;;) {
    // Input wakes the wait as WAIT_OBJECT_0 + 1 and keeps the loop waiting after dispatch; the
    // thread's end or the 3,000,000 ms (50-minute) limit leaves the loop.
    const DWORD woken = MsgWaitForMultipleObjects(1, &thread, FALSE, 3000 * 1000, QS_ALLEVENTS);
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    if (woken != WAIT_OBJECT_0 + 1) break;
  }
  DWORD code = 0;
  // After a timeout, the thread is still running and its code is STILL_ACTIVE, not 1, so the read
  // counts as failed.
  GetExitCodeThread(thread, &code);
  CloseHandle(thread);
  return code == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  HINTERNET internet = InternetOpenA("minimal", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET request =
      InternetOpenUrlA(internet, argv[1], nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  HANDLE file =
      CreateFileA(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (request == nullptr || file == INVALID_HANDLE_VALUE) return 1;
  std::vector<unsigned char> buffer(16384);
  long long total = 0;
  for (;;) {
    Chunk chunk{request, buffer.data(), static_cast<DWORD>(buffer.size()), 0};
    if (!ReadOne(chunk)) return 1;
    // A successful read of zero bytes marks the end of the body.
    if (chunk.bytesRead == 0) break;
    DWORD written = 0;
    WriteFile(file, buffer.data(), chunk.bytesRead, &written, nullptr);
    total += chunk.bytesRead;
  }
  CloseHandle(file);
  InternetCloseHandle(internet);
  QueryPerformanceCounter(&end);
  // The counter difference is turned into milliseconds: 5,000,000 ticks at a frequency of
  // 10,000,000 give 500.
  const auto ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
  std::printf("%lld %lld %llu\n", total, static_cast<long long>(ms),
              static_cast<unsigned long long>(PeakWorkingSet()));
  return 0;
}
