// The real MainWindow in this process, a record of what the downloads write
// into its status cells and status label, and the files they leave.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/MainWindow.h"
#include "gtest/gtest.h"

#include "support/TestFiles.h"
#include "support/Watchdog.h"
#include "win/RunDirectory.h"

namespace dltest {

// A status write as the control received it: UTF-16 from the wide message.
struct StatusWrite {
  int row;  // -1: the status label's caption
  std::wstring text;
  ULONGLONG tick;
};

// Creates the window once (never destroyed: that ends the process) and
// starts recording; each test starts with no download directory, an empty
// list, the telecom line, no pause, the generated site and an empty record.
class DownloadWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;
  const MainControls& c = ui::Controls();
};

// Replaces the list's rows with (pack id, pack name) pairs (GBK texts, as the
// collection writes them), status STATUS_NOT_DOWNLOADED.
void FillRows(const std::vector<std::pair<std::string, std::string>>& packs);
void SelectRow(int row);
std::wstring Status(int row);  // read back through the wide message

// Everything written into status cells and the label since the test began.
const std::vector<StatusWrite>& Writes();
std::vector<std::wstring> StatusesOf(int row);  // in order
std::vector<std::wstring> Captions();
// The tick of the first write of `text` into `row` after index `from`, 0 if none.
ULONGLONG TickOf(int row, const std::wstring& text, std::size_t from = 0);
// Called on the main thread after each recorded write.
void OnWrite(std::function<void(const StatusWrite&)> hook);

// Presses "继续下载" once, `delayMs` from now, on the main thread; the tick
// it did so at is ResumedAt(), 0 until then (each test starts with 0).
void ResumeAfter(UINT delayMs);
ULONGLONG ResumedAt();

// Pumps messages until no transfer runs and every started one has reported
// its end; false after `timeoutMs`.
bool WaitAllTransfersEnded(DWORD timeoutMs = 20000);

// Ends the test program when a queue under test has not returned within
// `timeoutMs`: a queue that hangs must fail the run, not stall it.
class QueueWatchdog {
 public:
  explicit QueueWatchdog(DWORD timeoutMs = 60000);

 private:
  testsupport::Watchdog watchdog_;
};

// The download directory (the program's DownloadDirectory) without its
// trailing backslash: the folder itself, or a file of its name.
std::wstring DownloadFolder();
// Removes the download directory (and a file of its name). Its archives are
// first copied to the folder TUVALEN_ARCHIVE_COPY names, when that is set,
// for a look at their names from outside Wine.
void RemoveDownloadDirectory();
using testfiles::EntriesOf;
using testfiles::FileBytes;
using testfiles::PathExists;

// The site's archive of a pack for a line ("telecom" or "unicom"), fetched
// with plain WinINet.
std::string SiteArchive(const std::string& packId, const std::string& line);
// "/down/ID/line.rar"
std::string ArchivePath(const std::string& packId, const std::string& line = "telecom");

}  // namespace dltest
