#include "support/TestFiles.h"

#include <windows.h>

#include "text/CodePage.h"

namespace testfiles {

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FileBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

bool PathExists(const std::string& path) { return PathExists(text::GbkToWide(path)); }

std::string FileBytes(const std::string& path) { return FileBytes(text::GbkToWide(path)); }

}  // namespace testfiles
