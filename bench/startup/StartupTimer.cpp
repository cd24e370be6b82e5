// StartupTimer ROUNDS CLASS_A PROGRAM_A CLASS_B PROGRAM_B
//
// Starts the two programs in turn, ROUNDS times each (after one start of each
// that is not counted), and prints one line a round: "round N MS_A MS_B".
// A start is timed from just before CreateProcess until a visible top-level
// window of the class, owned by the new process, is painted: neither it nor
// any of its visible child windows has an update region left. The program is
// then closed (WM_CLOSE, terminated after 10 s). Exit code 1 when a window
// does not appear painted within 30 s, 2 on wrong arguments.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "WindowTestSupport.h"
#include "win/UniqueHandle.h"

namespace {

constexpr DWORD SHOW_LIMIT_MS = 30000;
constexpr DWORD CLOSE_LIMIT_MS = 10000;

BOOL CALLBACK FindUnpaintedChild(HWND child, LPARAM unpainted) {
  if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
    *reinterpret_cast<bool*>(unpainted) = true;
    return FALSE;
  }
  return TRUE;
}

bool Painted(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) return false;
  bool unpainted = false;
  EnumChildWindows(window, FindUnpaintedChild, reinterpret_cast<LPARAM>(&unpainted));
  return !unpainted;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds from the start of `program` to its window painted; negative
// when it did not get there.
double TimeStart(const char* className, const char* program) {
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  LARGE_INTEGER started, painted;
  QueryPerformanceCounter(&started);
  if (!CreateProcessA(program, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return -1;
  const win::KernelHandle thread(process.hThread), running(process.hProcess);
  const ULONGLONG deadline = GetTickCount64() + SHOW_LIMIT_MS;
  double result = -1;
  HWND window = nullptr;
  for (;;) {
    window = windowtest::FindTopLevel(className, process.dwProcessId);
    if (window && Painted(window)) {
      QueryPerformanceCounter(&painted);
      result = Milliseconds(started, painted);
      break;
    }
    if (GetTickCount64() >= deadline || WaitForSingleObject(running.get(), 1) == WAIT_OBJECT_0) break;
  }
  if (window) PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(running.get(), CLOSE_LIMIT_MS) != WAIT_OBJECT_0) {
    TerminateProcess(running.get(), 1);
    WaitForSingleObject(running.get(), CLOSE_LIMIT_MS);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: StartupTimer ROUNDS CLASS_A PROGRAM_A CLASS_B PROGRAM_B\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  for (int round = 0; round <= rounds; ++round) {
    const double a = TimeStart(argv[2], argv[3]);
    const double b = TimeStart(argv[4], argv[5]);
    if (a < 0 || b < 0) {
      std::fprintf(stderr, "a window did not appear painted within %lu ms\n", SHOW_LIMIT_MS);
      return 1;
    }
    if (round > 0) std::printf("round %d %.1f %.1f\n", round, a, b);  // round 0 warms the caches
    std::fflush(stdout);
  }
  return 0;
}
