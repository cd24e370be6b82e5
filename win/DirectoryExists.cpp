#include "win/DirectoryExists.h"

#include <windows.h>

#include "win/UniqueHandle.h"

bool DirectoryExists(const std::wstring& path) {
  std::wstring trimmed = path;
  if (trimmed.ends_with(L'\\')) trimmed.pop_back();
  const std::size_t backslash = trimmed.rfind(L'\\');
  const std::wstring parent =
      backslash == std::wstring::npos ? std::wstring() : trimmed.substr(0, backslash + 1);
  const std::wstring name = backslash == std::wstring::npos ? trimmed : trimmed.substr(backslash + 1);

  WIN32_FIND_DATAW entry{};
  HANDLE first = FindFirstFileW((parent + L"*.*").c_str(), &entry);
  if (first == INVALID_HANDLE_VALUE) return false;
  win::FindHandle search(first);
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name == entry.cFileName) return true;
  } while (FindNextFileW(search.get(), &entry));
  return false;
}
