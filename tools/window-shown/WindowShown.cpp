// WindowShown CLASS SECONDS [DESKTOP]: exit code 0 as soon as a visible
// top-level window of the window class CLASS exists, 1 when none has appeared
// within SECONDS, 2 on wrong arguments. With DESKTOP it looks on that named
// desktop (a Wine virtual desktop started as `explorer /desktop=NAME,...`).
// For scripts that must not take a screenshot of a window that is not there;
// run it in the same Wine prefix as the program.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: WindowShown CLASS SECONDS [DESKTOP]\n");
    return 2;
  }
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * std::strtoul(argv[2], nullptr, 10);
  const auto waitMore = [deadline] {
    if (GetTickCount64() >= deadline) return false;
    Sleep(100);
    return true;
  };
  if (argc == 4) {
    // The desktop appears only once the program's start has made it.
    HDESK desktop;
    while (!(desktop = OpenDesktopA(argv[3], 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE))) {
      if (!waitMore()) return 1;
    }
    if (!SetThreadDesktop(desktop)) return 1;
  }
  for (;;) {
    HWND window = FindWindowA(argv[1], nullptr);
    if (window && IsWindowVisible(window)) return 0;
    if (!waitMore()) return 1;
  }
}
