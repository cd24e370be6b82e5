#include "SiteProgram.h"

#include "ProgramProcess.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "download/DownloadPack.h"
#include "support/TestFiles.h"
#include "support/TestSite.h"
#include "text/CodePage.h"

namespace windowtest {

std::string WindowsPath(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::wstring SiteProgram() { return text::GbkToWide(WindowsPath(TUVALEN_SITE_PROGRAM_EXE)); }

std::wstring ProgramDirectory() {
  const std::wstring program = SiteProgram();
  return program.substr(0, program.rfind(L'\\') + 1);
}

long long FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::wstring DownloadsBeside(const std::wstring& directory) {
  return directory + text::GbkToWide(DOWNLOAD_DIR_NAME) + L"\\";
}

void RemoveDownloads() { testfiles::RemoveTree(DownloadsBeside(ProgramDirectory())); }

void SetPageRange(HWND main, const wchar_t* x, const wchar_t* y) {
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(MainControl(main, ID_组合框1), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(x), SMTO_NORMAL,
                      5000, &ignored);
  SendMessageTimeoutW(MainControl(main, ID_组合框2), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(y), SMTO_NORMAL,
                      5000, &ignored);
}

void StartCollection(HWND main, const wchar_t* x, const wchar_t* y) {
  SetPageRange(main, x, y);
  PostMessageW(MainControl(main, ID_按钮1), BM_CLICK, 0, 0);
}

std::wstring WaitForSummary(HWND main) {
  HWND label = MainControl(main, ID_标签2);
  std::wstring summary;
  PumpUntil(
      [&] {
        summary = ControlText(label);
        return summary.starts_with(L"采集到");
      },
      30000);
  return summary;
}

std::wstring Collect(HWND main, const wchar_t* x, const wchar_t* y) {
  StartCollection(main, x, y);
  return WaitForSummary(main);
}

void ProgramWithSite::SetUp() {
  ASSERT_TRUE(testsite::Available());
  testsite::SetFixture(u8"{}");
  testsite::ClearLog();
  RemoveDownloads();
}

void ProgramWithSite::TearDown() {
  testsite::SetFixture(u8"{}");
  RemoveDownloads();
}

}  // namespace windowtest
