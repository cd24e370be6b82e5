/*
 * Records the progress reports that a download makes on its transfer thread and lets tests wait
 * for them. The reports and the cancel and hold settings sit behind one mutex, because the
 * transfer thread writes them while the test thread reads them. Two manual-reset events mark a
 * download's end and release a held first report. Reset must run before each download. Scratch
 * directories are created under the temp path and removed once every test has finished.
 */
#include "DownloadProbe.h"

#include <mutex>

#include "support/TestSite.h"
#include "win/UniqueHandle.h"

namespace probe {
namespace {

std::mutex g_mutex;
std::vector<Report> g_reports;
int g_cancelAt = -1;
bool g_holdFirst = false;
// Manual-reset events, created on first use; once set they stay signalled until Reset clears them.
HANDLE EndEvent() {
  static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}
HANDLE GateEvent() {
  static HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  return event;
}

}  // namespace

void Reset(int cancelAt, bool holdFirst) {
  std::lock_guard lock(g_mutex);
  g_reports.clear();
  g_cancelAt = cancelAt;
  g_holdFirst = holdFirst;
  ResetEvent(EndEvent());
  ResetEvent(GateEvent());
}

void Release() { SetEvent(GateEvent()); }

std::int32_t Record(std::int32_t total, std::int32_t done, std::int32_t percent, std::int32_t speed) {
  bool hold = false;
  std::int32_t result = 1;
  {
    std::lock_guard lock(g_mutex);
    g_reports.push_back({total, done, percent, speed});
    // The position of this report in the list; it is compared with the cancel index, so with
    // cancelAt 0 the first report returns 0.
    const int index = static_cast<int>(g_reports.size()) - 1;
    hold = g_holdFirst && index == 0;
    if (index == g_cancelAt) result = 0;
  }
  // The wait happens after the lock is released, so Reports and Release still work while the
  // transfer thread is held; it gives up after 30 seconds.
  if (hold) WaitForSingleObject(GateEvent(), 30000);
  if (total == 0 || percent == 100) SetEvent(EndEvent());
  return result;
}

std::vector<Report> Reports() {
  std::lock_guard lock(g_mutex);
  return g_reports;
}

bool WaitForEnd(DWORD ms) { return WaitForSingleObject(EndEvent(), ms) == WAIT_OBJECT_0; }

bool WaitIdle(DWORD ms) {
  const auto until = GetTickCount64() + ms;
  // Polls every 5 ms until no download runs or the deadline passes.
  while (DownloadRunning()) {
    if (GetTickCount64() > until) return false;
    Sleep(5);
  }
  return true;
}

std::string ArchiveUrl(const std::string& path) { return "http://" + testsite::HttpHost() + path; }

namespace {

std::vector<std::string> g_scratch;

// Removes the scratch directories when the program ends.
class ScratchCleanup : public ::testing::Environment {
 public:
  void TearDown() override {
    for (const auto& dir : g_scratch) testfiles::RemoveTree(dir);
  }
};
// Registered during static initialisation, so its TearDown runs after all tests.
const auto* const g_cleanup = ::testing::AddGlobalTestEnvironment(new ScratchCleanup);

}  // namespace

std::string ScratchDirectory() {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  // The process id and a running count give each call its own directory, e.g. "-1234-1\" and then
  // "-1234-2\".
  const std::string dir = std::string(temp) + "tuvalen-filedl-" + std::to_string(GetCurrentProcessId()) +
                          "-" + std::to_string(g_scratch.size() + 1) + "\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  g_scratch.push_back(dir);
  return dir;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  win::KernelHandle file(
      win::OwnFile(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr)));
  DWORD n = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
}

::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << actual.size() << " bytes where " << expected.size()
                                       << " were expected, first difference at offset " << at;
}

}  // namespace probe
