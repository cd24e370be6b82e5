#include "win/RunDirectory.h"

#include <windows.h>

std::wstring RunDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: try a larger buffer
  }
  const std::size_t backslash = path.rfind(L'\\');
  return backslash == std::wstring::npos ? std::wstring() : path.substr(0, backslash);
}
