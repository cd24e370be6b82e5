// The program built with the test site's host (TuvalenTestSite.exe, in a
// directory of its own, where its downloads land), and what the tests that
// start it share.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace windowtest {

// A path as the build names it ("Z:" and slashes) in the Windows form.
std::string WindowsPath(std::string path);

// The program's path, and its directory with a trailing backslash.
std::wstring SiteProgram();
std::wstring ProgramDirectory();
// The download directory of a program in `directory` (with a trailing
// backslash), with a trailing backslash.
std::wstring DownloadsBeside(const std::wstring& directory);

// The size of a file, also while another process holds it open without
// sharing; -1 when there is none.
long long FileSize(const std::wstring& path);
// Removes the program's download directory, with what is in it.
void RemoveDownloads();

// Writes the page range into the two page lists.
void SetPageRange(HWND main, const wchar_t* x, const wchar_t* y);
// Sets the page range and clicks the collect button.
void StartCollection(HWND main, const wchar_t* x, const wchar_t* y);
// Waits for a collection's summary in the status label and returns it.
std::wstring WaitForSummary(HWND main);
// Sets the page range, clicks the collect button and waits for its summary.
std::wstring Collect(HWND main, const wchar_t* x, const wchar_t* y);

// Each test starts and ends with the generated site, an empty request log
// and no download directory.
class ProgramWithSite : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace windowtest
