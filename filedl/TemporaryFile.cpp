#include "filedl/TemporaryFile.h"

#include "filedl/DownloadText.h"

namespace filedl {

win::KernelHandle OpenTemporaryFile(const std::wstring& target, bool resume, std::int64_t& offset) {
  const std::wstring temporary = TemporaryPathOf(target);
  win::KernelHandle file(
      win::OwnFile(CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                               resume ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  offset = 0;
  if (!file || !resume) return file;
  LARGE_INTEGER size{};
  const LARGE_INTEGER end{};
  if (!GetFileSizeEx(file.get(), &size) || !SetFilePointerEx(file.get(), end, nullptr, FILE_END)) return {};
  offset = size.QuadPart;
  return file;
}

bool EmptyFile(HANDLE file) {
  const LARGE_INTEGER start{};
  return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace filedl
