#include "win/DirectoryExists.h"

#include <windows.h>

#include "text/Text.h"
#include "win/UniqueHandle.h"

bool DirectoryExists(const std::string& path) {
  std::string trimmed = path;
  if (text::EndsWith(trimmed, "\\")) trimmed.pop_back();
  // GBK-aware: a trail byte 5C inside a character is no separator.
  const int backslash = text::FindLast(trimmed, "\\");
  const std::string parent = backslash == -1 ? std::string() : trimmed.substr(0, backslash);
  const std::string name = backslash == -1 ? trimmed : trimmed.substr(backslash);

  WIN32_FIND_DATAA entry{};
  HANDLE first = FindFirstFileA((parent + "*.*").c_str(), &entry);
  if (first == INVALID_HANDLE_VALUE) return false;
  win::FindHandle search(first);
  do {
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name == entry.cFileName) return true;
  } while (FindNextFileA(search.get(), &entry));
  return false;
}
