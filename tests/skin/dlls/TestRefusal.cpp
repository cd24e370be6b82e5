// A test DLL whose entry point refuses to attach. Each entry call appends its
// reason to the environment variable SKIN_TEST_REASONS, which outlives the
// released image.
#include <windows.h>

extern "C" BOOL WINAPI TestEntry(HINSTANCE, DWORD reason, void*) {
  char reasons[64] = {};
  const DWORD length = GetEnvironmentVariableA("SKIN_TEST_REASONS", reasons, sizeof reasons - 2);
  if (length < sizeof reasons - 2) {
    reasons[length] = static_cast<char>('0' + reason);
    reasons[length + 1] = 0;
    SetEnvironmentVariableA("SKIN_TEST_REASONS", reasons);
  }
  return reason != DLL_PROCESS_ATTACH;
}

extern "C" DWORD WINAPI Never() { return 1; }
