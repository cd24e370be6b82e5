// The system kept awake while the program downloads, with the real window,
// the real downloader and the test site: the program's calls to
// SetThreadExecutionState are recorded in this test program's import table
// (support/ImportPatch.h) and handed on to the system's own, whose answers
// (the state it held before) are checked too.
#include <windows.h>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/DownloadCommands.h"
#include "support/ImportPatch.h"
#include "support/TestSite.h"
#include "ui/Globals.h"

using namespace dltest;

namespace {

struct StateCall {
  EXECUTION_STATE flags;
  EXECUTION_STATE answer;
  DWORD thread;
  ULONGLONG tick;
};

std::mutex g_lock;
std::vector<StateCall> g_calls;
testsupport::ImportPatch* g_patch = nullptr;

EXECUTION_STATE WINAPI RecordState(EXECUTION_STATE flags) {
  using Function = EXECUTION_STATE(WINAPI*)(EXECUTION_STATE);
  const EXECUTION_STATE answer = g_patch->Original<Function>()(flags);
  const std::lock_guard hold(g_lock);
  g_calls.push_back({flags, answer, GetCurrentThreadId(), GetTickCount64()});
  return answer;
}

class KeepAwake : public DownloadWindowTest {
 protected:
  void SetUp() override {
    DownloadWindowTest::SetUp();
    Settle();  // what an earlier test's transfers left to be worked out
    patch_.emplace("kernel32.dll", "SetThreadExecutionState", reinterpret_cast<const void*>(&RecordState));
    g_patch = &*patch_;
    ASSERT_GT(patch_->Slots(), 0) << "the program does not call SetThreadExecutionState";
    const std::lock_guard hold(g_lock);
    g_calls.clear();
  }
  void TearDown() override {
    DownloadWindowTest::TearDown();
    Settle();
    patch_.reset();
    g_patch = nullptr;
  }

  // Lets the steps that the transfers' ends queued for the main thread run.
  static void Settle() {
    windowtest::PumpUntil([] { return false; }, 400);
  }

  // The requests in order: true to stay awake, false to let the system sleep.
  // Each asks for a lasting state (ES_CONTINUOUS), never for the display, on
  // the main thread, and the system took it: its answer is the state asked
  // for before.
  static std::vector<bool> Requests() {
    const std::lock_guard hold(g_lock);
    std::vector<bool> requests;
    for (std::size_t i = 0; i < g_calls.size(); ++i) {
      const StateCall& call = g_calls[i];
      EXPECT_TRUE(call.flags == (ES_CONTINUOUS | ES_SYSTEM_REQUIRED) || call.flags == ES_CONTINUOUS)
          << "call " << i << ": flags " << call.flags;
      EXPECT_EQ(call.thread, GetCurrentThreadId()) << "call " << i << " not on the main thread";
      EXPECT_NE(call.answer, 0u) << "call " << i << " refused";
      if (i > 0) {
        EXPECT_EQ(call.answer, g_calls[i - 1].flags) << "call " << i << ": the state held before";
      }
      requests.push_back((call.flags & ES_SYSTEM_REQUIRED) != 0);
    }
    return requests;
  }
  static ULONGLONG TickOfCall(std::size_t index) {
    const std::lock_guard hold(g_lock);
    return index < g_calls.size() ? g_calls[index].tick : 0;
  }

 private:
  std::optional<testsupport::ImportPatch> patch_;
};

using Awake = std::vector<bool>;
constexpr bool AWAKE = true, ASLEEP = false;

// A run of two packs: awake from its start to its end, then not.
TEST_F(KeepAwake, RunIsAwakeFromItsStartUntilItsEnd) {
  FillRows({{"9601", "醒着一"}, {"9602", "醒着二"}});
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"下载完成");
  ASSERT_EQ(Requests(), (Awake{AWAKE, ASLEEP}));
  EXPECT_LE(TickOfCall(0), TickOf(0, L"正在下载"));
  EXPECT_GE(TickOfCall(1), TickOf(1, L"下载完成"));
}

// Paused while its first pack downloads, the run stays awake until that
// pack's transfer ends, lets the system sleep while it holds, and is awake again
// from "继续下载" to its end.
TEST_F(KeepAwake, PausedRunLetsTheSystemSleepBetweenPacks) {
  testsite::SetFixture(
      u8R"({"archives": {"9611/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2}}})");
  FillRows({{"9611", "暂停一"}, {"9612", "暂停二"}});
  OnWrite([this](const StatusWrite& w) {
    if (w.row == 0 && w.text.starts_with(L"进度：") && !g_paused) SendMessageW(c.按钮5, BM_CLICK, 0, 0);
    if (w.row == 0 && w.text == L"下载完成") ResumeAfter(1000);
  });
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"下载完成");
  ASSERT_EQ(Requests(), (Awake{AWAKE, ASLEEP, AWAKE, ASLEEP}));
  EXPECT_GE(TickOfCall(1), TickOf(0, L"下载完成")) << "asleep only once the paused pack ended";
  ASSERT_NE(ResumedAt(), 0u);
  EXPECT_LT(TickOfCall(1), ResumedAt());
  EXPECT_GE(TickOfCall(2), ResumedAt());
  EXPECT_GE(TickOfCall(3), TickOf(1, L"下载完成"));
}

// A single download is awake from the menu command until its transfer has
// ended, however it ends: it completes, the server drops it half-way, or it
// never starts (no link for the line).
TEST_F(KeepAwake, SingleDownloadIsAwakeUntilItsTransferEnds) {
  const struct {
    const char* name;
    const char8_t* fixture;
    const wchar_t* status;  // its row's status at the end
  } cases[] = {
      {"completes", u8"{}", L"下载完成"},
      {"dropped", u8R"({"archives": {"9621/telecom": {"bytes": 65536, "mode": "drop", "after": 20000}}})",
       nullptr},
      {"no link",
       u8R"({"details": {"9621": "<a href='{archive}/down/9621/unicom.rar' target='_blank'>点击联通下载</a>"}})",
       L"正在下载"},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    testsite::SetFixture(one.fixture);
    FillRows({{"9621", "单个醒着"}});
    {
      const std::lock_guard hold(g_lock);
      g_calls.clear();
    }
    SelectRow(0);
    DownloadSelectedCommand();
    ASSERT_TRUE(WaitAllTransfersEnded());
    Settle();
    if (one.status)
      EXPECT_EQ(Status(0), one.status);
    else
      EXPECT_NE(Status(0), L"下载完成") << "a dropped transfer reads as complete";
    ASSERT_EQ(Requests(), (Awake{AWAKE, ASLEEP}));
    const std::wstring last = StatusesOf(0).empty() ? L"" : StatusesOf(0).back();
    EXPECT_GE(TickOfCall(1), TickOf(0, last));
  }
}

}  // namespace
