// Test side of a download: a progress callback that records the reports made
// on the transfer thread, bounded waits for their end, and file helpers.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "filedl/FileDownloader.h"

#include "support/PlainFetch.h"
#include "support/TestFiles.h"

namespace probe {

struct Report {
  std::int32_t total, done, percent, speed;
};

// Forgets earlier reports. The callback returns 0 (cancel) at the report with
// index `cancelAt` (-1: never); with `holdFirst` it blocks in its first report
// until Release() (bounded).
void Reset(int cancelAt = -1, bool holdFirst = false);
void Release();
std::int32_t Record(std::int32_t total, std::int32_t done, std::int32_t percent, std::int32_t speed);
std::vector<Report> Reports();
// Waits for a report that ends a download: a completion (percent 100) or a
// failure (total 0).
bool WaitForEnd(DWORD ms = 60000);
// Waits until no download runs.
bool WaitIdle(DWORD ms = 30000);

// "http://127.0.0.1:PORT" + path on the site's plain-HTTP port.
std::string ArchiveUrl(const std::string& path);
// The body of `url` fetched separately with plain WinINet.
using testsupport::PlainFetch;

// A fresh empty directory for the test's files, with a trailing backslash.
std::string ScratchDirectory();
inline bool FileExists(const std::string& path) { return testfiles::PathExists(path); }
using testfiles::FileBytes;
void WriteFileBytes(const std::string& path, const std::string& bytes);
// Equal bytes; on a difference, the sizes and the first differing offset
// (not megabytes of binary).
::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected);

}  // namespace probe

// A download's answer by its name in a failed expectation.
inline void PrintTo(DownloadStart start, std::ostream* out) {
  *out << (start == DownloadStart::STARTED ? "STARTED" : start == DownloadStart::BUSY ? "BUSY" : "FAILED");
}
