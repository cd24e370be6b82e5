#include "win/RunDirectory.h"

#include <windows.h>

#include "text/Text.h"

std::string RunDirectory() {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);  // a long path: try a larger buffer
  }
  const int backslash = text::FindLast(path, "\\");
  return backslash == -1 ? std::string() : path.substr(0, backslash - 1);
}
