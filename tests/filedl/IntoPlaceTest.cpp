// How the finished file goes into place: its data flushed to the disk before
// it is closed and renamed, and a rename that another program's short hold
// refuses tried again. The product's calls are seen through this program's
// import table (support/ImportPatch.h); the holder is another process of the
// same Wine server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "support/ImportPatch.h"
#include "support/TestSite.h"
#include "text/CodePage.h"
#include "win/UniqueHandle.h"

namespace {

// The calls that put the file in place, in order: "flush" of a file, "close"
// of that same file, "rename" of the watched ".tmp" file.
class IntoPlaceCalls {
 public:
  explicit IntoPlaceCalls(std::wstring temporary)
      : temporary_(std::move(temporary)),
        flush_("kernel32.dll", "FlushFileBuffers", reinterpret_cast<const void*>(&Flush)),
        close_("kernel32.dll", "CloseHandle", reinterpret_cast<const void*>(&Close)),
        move_("kernel32.dll", "MoveFileExW", reinterpret_cast<const void*>(&Move)) {
    instance_ = this;
  }
  ~IntoPlaceCalls() { instance_ = nullptr; }
  IntoPlaceCalls(const IntoPlaceCalls&) = delete;
  IntoPlaceCalls& operator=(const IntoPlaceCalls&) = delete;

  // The rename and the close are seen (a program that never flushes does
  // not import FlushFileBuffers at all).
  bool Watching() const { return close_.Slots() > 0 && move_.Slots() > 0; }
  std::vector<std::string> Calls() {
    const std::lock_guard hold(lock_);
    return calls_;
  }
  // Runs once, on the transfer thread, just before the first rename.
  void BeforeFirstRename(std::function<void()> step) { beforeRename_ = std::move(step); }

 private:
  void Note(const char* call) {
    const std::lock_guard hold(lock_);
    calls_.emplace_back(call);
  }
  // Other threads call these too, also while the patches are taken back.
  static BOOL WINAPI Flush(HANDLE file) {
    if (IntoPlaceCalls* self = instance_) {
      self->Note("flush");
      self->flushed_ = file;
    }
    return realFlush_(file);
  }
  static BOOL WINAPI Close(HANDLE handle) {
    IntoPlaceCalls* self = instance_;
    HANDLE closed = handle;
    if (self && handle != nullptr && self->flushed_.compare_exchange_strong(closed, nullptr))
      self->Note("close");
    return realClose_(handle);
  }
  static BOOL WINAPI Move(LPCWSTR from, LPCWSTR to, DWORD flags) {
    IntoPlaceCalls* self = instance_;
    if (self && from && self->temporary_ == from) {
      self->Note("rename");
      if (auto step = std::exchange(self->beforeRename_, nullptr)) step();
    }
    return realMove_(from, to, flags);
  }

  static inline IntoPlaceCalls* instance_ = nullptr;
  // The system's own functions, as the patches find them.
  template <typename Function>
  static Function System(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
  }
  static inline const auto realFlush_ = System<BOOL(WINAPI*)(HANDLE)>("FlushFileBuffers");
  static inline const auto realClose_ = System<BOOL(WINAPI*)(HANDLE)>("CloseHandle");
  static inline const auto realMove_ = System<BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD)>("MoveFileExW");
  const std::wstring temporary_;
  std::atomic<HANDLE> flushed_{nullptr};
  std::mutex lock_;
  std::vector<std::string> calls_;
  std::function<void()> beforeRename_;
  testsupport::ImportPatch flush_, close_, move_;
};

TEST(IntoPlace, TheFileIsFlushedThenClosedThenRenamed) {
  const std::string target = probe::ScratchDirectory() + "durable.rar";
  const std::string url = probe::ArchiveUrl("/files/durable?bytes=40000");
  IntoPlaceCalls calls(text::GbkToWide(target + ".tmp"));
  ASSERT_TRUE(calls.Watching());
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record, url, target), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_EQ(calls.Calls(), (std::vector<std::string>{"flush", "close", "rename"}));
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), probe::PlainFetch(url)));
}

// Another program that holds the file for `holdMs` (HoldFile.exe), started
// and holding it once this returns true.
class Holder {
 public:
  Holder(const std::wstring& path, DWORD holdMs) {
    const std::wstring event = L"TuvalenHoldFile-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                               std::to_wstring(GetTickCount64());
    held_.reset(CreateEventW(nullptr, TRUE, FALSE, event.c_str()));
    std::string program = HOLD_FILE_EXE;
    for (char& c : program)
      if (c == '/') c = '\\';
    std::wstring command =
        L"\"" + text::GbkToWide(program) + L"\" \"" + path + L"\" " + std::to_wstring(holdMs) + L" " + event;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!held_ || !CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process))
      return;
    CloseHandle(process.hThread);
    process_.reset(process.hProcess);
    holding_ = WaitForSingleObject(held_.get(), 10000) == WAIT_OBJECT_0;
  }
  bool Holding() const { return holding_; }
  // Waits for the holder to let go and end.
  bool Ended() const { return process_ && WaitForSingleObject(process_.get(), 15000) == WAIT_OBJECT_0; }

 private:
  win::KernelHandle held_;
  win::KernelHandle process_;
  bool holding_ = false;
};

// The fresh ".tmp" file held by another program without sharing its
// deletion, as a scanner does for a moment: half a second is waited out and
// the archive goes into place; a hold of five seconds fails the download and
// leaves the old archive as it was, the new file beside it.
TEST(IntoPlace, AShortHoldIsWaitedOutAndALongOneFailsTheDownload) {
  const std::string dir = probe::ScratchDirectory();
  const std::string oldArchive = "the archive of the day before";
  struct Case {
    const char* name;
    DWORD holdMs;
    bool inPlace;
  };
  for (const Case& c : {Case{"short", 500, true}, Case{"long", 5000, false}}) {
    SCOPED_TRACE(c.name);
    const std::string target = dir + c.name + ".rar";
    const std::string url = probe::ArchiveUrl(std::string("/files/held-") + c.name + "?bytes=40000");
    const std::wstring temporary = text::GbkToWide(target + ".tmp");
    probe::WriteFileBytes(target, oldArchive);
    IntoPlaceCalls calls(temporary);
    ASSERT_TRUE(calls.Watching());
    std::unique_ptr<Holder> holder;
    calls.BeforeFirstRename([&] { holder = std::make_unique<Holder>(temporary, c.holdMs); });
    probe::Reset();
    ASSERT_EQ(FileDownloader().Download(probe::Record, url, target), DownloadStart::STARTED);
    ASSERT_TRUE(probe::WaitForEnd());
    ASSERT_TRUE(probe::WaitIdle());
    ASSERT_TRUE(holder && holder->Holding()) << "the other program did not hold the file";
    const auto renames = calls.Calls();
    EXPECT_GE(std::count(renames.begin(), renames.end(), "rename"), 2) << "the hold refused the first rename";
    const auto last = probe::Reports().back();
    const std::string archive = probe::PlainFetch(url);
    if (c.inPlace) {
      EXPECT_EQ(last.total, 40000);
      EXPECT_EQ(last.percent, 100);
      EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target), archive));
      EXPECT_FALSE(probe::FileExists(target + ".tmp"));
    } else {
      EXPECT_EQ(last.total, 0) << "a failed download";
      EXPECT_EQ(probe::FileBytes(target), oldArchive);
      EXPECT_TRUE(probe::SameBytes(probe::FileBytes(target + ".tmp"), archive));
    }
    EXPECT_TRUE(holder->Ended());
  }
}

}  // namespace
