#include "support/TestFiles.h"

#include <windows.h>

#include "text/CodePage.h"
#include "win/UniqueHandle.h"

namespace testfiles {

bool PathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string FileBytes(const std::wstring& path) {
  const win::KernelHandle file(win::OwnFile(
      CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)));
  if (!file) return {};
  std::string bytes;
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  const win::KernelHandle file(
      win::OwnFile(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
  DWORD written = 0;
  return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
         written == bytes.size();
}

std::vector<std::wstring> EntriesOf(const std::wstring& directory) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found{};
  const HANDLE first = FindFirstFileW((directory + L"*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) return names;
  const win::FindHandle search(first);
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search.get(), &found));
  return names;
}

void RemoveTree(const std::wstring& path) {
  std::wstring trimmed = path;
  if (trimmed.ends_with(L'\\')) trimmed.pop_back();
  const DWORD attributes = GetFileAttributesW(trimmed.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(trimmed.c_str());
    return;
  }
  for (const auto& name : EntriesOf(trimmed + L"\\")) RemoveTree(trimmed + L"\\" + name);
  RemoveDirectoryW(trimmed.c_str());
}

bool PathExists(const std::string& path) { return PathExists(text::GbkToWide(path)); }

std::string FileBytes(const std::string& path) { return FileBytes(text::GbkToWide(path)); }

void RemoveTree(const std::string& path) { RemoveTree(text::GbkToWide(path)); }

}  // namespace testfiles
