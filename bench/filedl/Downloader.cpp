// bench_filedl_downloader URL PATH: one download with FileDownloader; prints
// "bytes milliseconds peak-working-set" (bytes 0 when it failed).
#include <windows.h>

#include <cstdio>
#include <string>

#include "PeakMemory.h"
#include "filedl/FileDownloader.h"

namespace {

// A manual-reset event, set once the download ends in either way.
HANDLE g_ended = CreateEventA(nullptr, TRUE, FALSE, nullptr);
std::int32_t g_total = 0;

// A total of 0 ends the wait as a failure; 100 percent ends it as a success and keeps the total.
std::int32_t OnProgress(std::int32_t total, std::int32_t, std::int32_t percent, std::int32_t) {
  if (total == 0 || percent == 100) {
    g_total = percent == 100 ? total : 0;
    SetEvent(g_ended);
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (FileDownloader().Download(OnProgress, argv[1], argv[2]) != DownloadStart::STARTED) return 1;
  // The wait is at most 1,800,000 ms, that is 30 minutes.
  if (WaitForSingleObject(g_ended, 1800 * 1000) != WAIT_OBJECT_0) return 1;
  QueryPerformanceCounter(&end);
  const auto ms = (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart;
  std::printf("%ld %lld %llu\n", static_cast<long>(g_total), static_cast<long long>(ms),
              static_cast<unsigned long long>(PeakWorkingSet()));
  // The exit code is 0 only for a completed download with a non-zero total.
  return g_total > 0 ? 0 : 1;
}
