// The downloads on the taskbar button, with the real window, the real
// downloader and the test site, the button's taskbar list a recorder
// (TaskbarRecorder.h). The runs that a single download or a second run
// enters are in QueueTest.cpp.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "TaskbarRecorder.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/DownloadCommands.h"
#include "support/ImportPatch.h"
#include "support/TestSite.h"
#include "ui/Globals.h"

using namespace dltest;

namespace {

using Call = TaskbarCall;
using CallLog = TaskbarCalls;

// The flashes the program asks for.
struct Flash {
  HWND window;
  DWORD flags;
};
std::vector<Flash> g_flashes;
BOOL WINAPI RecordFlash(PFLASHWINFO info) {
  g_flashes.push_back({info->hwnd, info->dwFlags});
  return FALSE;
}

// A top-level window of another thread, to put in front of the program.
class WindowElsewhere {
 public:
  WindowElsewhere()
      : thread_([this] {
          window_ = CreateWindowExW(0, L"STATIC", L"elsewhere", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 300,
                                    200, 100, nullptr, nullptr, nullptr, nullptr);
          made_ = true;
          MSG message;
          while (window_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
        }) {}
  ~WindowElsewhere() {
    if (window_) PostMessageW(window_, WM_QUIT, 0, 0);
    thread_.Join(5000);
  }
  bool BringForward() {
    if (!windowtest::PumpUntil([this] { return made_.load(); }) || !window_) return false;
    SetForegroundWindow(window_);
    return windowtest::PumpUntil([this] { return GetForegroundWindow() == window_; });
  }

 private:
  std::atomic<bool> made_{false};
  HWND window_ = nullptr;
  windowtest::Helper thread_;
};

class Taskbar : public DownloadWindowTest {
 protected:
  // The window brought forward after another: no error state is left of an
  // earlier run.
  void SetUp() override {
    DownloadWindowTest::SetUp();
    g_flashes.clear();
    WindowElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.BringForward());
    ASSERT_TRUE(InFront(ui::MainWindowHandle()));
  }
  void TearDown() override {
    button_.reset();
    DownloadWindowTest::TearDown();
  }

  // The window's taskbar list made anew, a recorder.
  void RecordTheButton(bool handOnToTheSystem = false) {
    button_.emplace(handOnToTheSystem);
    ASSERT_TRUE(button_->Ready());
  }
  ButtonRecorder& Button() { return *button_; }
  const CallLog& Log() const { return button_->Calls(); }
  bool InFront(HWND window) {
    SetForegroundWindow(window);
    return windowtest::PumpUntil([window] { return GetForegroundWindow() == window; });
  }
  // Lets the refreshes the transfers queued come in.
  void Settle() {
    windowtest::PumpUntil([] { return false; }, 400);
  }

 private:
  std::optional<ButtonRecorder> button_;
};

ULONGLONG g_pressedAt = 0;

// Archives that come in four pieces a while apart, so the button is shown
// each percent.
const char8_t* const SLOW_ARCHIVES =
    u8R"({"archives": {
    "9501/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9502/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9503/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9521/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2}}})";

// A three-pack run paused during its second pack: its progress in packs and
// percent, yellow from the press until "继续下载", nothing at its end; the
// shell's message again during the run (the shell restarted) gives a new list
// that shows the run where it is. The window in front: no flash.
TEST_F(Taskbar, ThreePackRunWithAPauseShowsItsProgressThenNothing) {
  testsupport::ImportPatch flash("user32.dll", "FlashWindowEx", reinterpret_cast<const void*>(&RecordFlash));
  ASSERT_GT(flash.Slots(), 0);
  RecordTheButton();
  EXPECT_EQ(StatesOf(Log()), std::vector<int>{INIT}) << "nothing to show before a run";

  testsite::SetFixture(SLOW_ARCHIVES);
  FillRows({{"9501", "进度一"}, {"9502", "进度二"}, {"9503", "进度三"}});
  g_pressedAt = 0;
  bool reposted = false;
  OnWrite([&](const StatusWrite& w) {
    if (w.row == 1 && w.text == L"正在下载" && !g_paused) {
      g_pressedAt = GetTickCount64();
      SendMessageW(c.按钮5, BM_CLICK, 0, 0);
    }
    if (w.row == 1 && w.text == L"下载完成") ResumeAfter(1200);
    if (w.row == 2 && w.text.starts_with(L"进度：") && !reposted) {
      reposted = true;
      PostMessageW(ui::MainWindowHandle(), RegisterWindowMessageW(L"TaskbarButtonCreated"), 0, 0);
    }
  });
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  Settle();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(Status(row), L"下载完成") << row;

  const CallLog& log = Log();
  EXPECT_EQ(StatesOf(log), (std::vector<int>{INIT, TBPF_NORMAL, TBPF_PAUSED, TBPF_NORMAL, INIT, TBPF_NORMAL,
                                             TBPF_NOPROGRESS}));
  ExpectValuesNeverGoDown(log, 300);
  // Each pack ended counts 100 of 300; the run begins at 0 and ends whole.
  std::vector<ULONGLONG> values;
  for (const Call& c : log)
    if (c.kind == Call::VALUE) values.push_back(c.completed);
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values.front(), 0u);
  EXPECT_EQ(values.back(), 300u);
  for (ULONGLONG whole : {100u, 200u})
    EXPECT_NE(std::find(values.begin(), values.end(), whole), values.end()) << whole;
  EXPECT_GT(values.size(), 6u) << "the packs' percents within the run";

  // Yellow from the press, at the first pack's end, and while the second
  // completes; the run's colour again from "继续下载".
  const auto paused =
      std::find_if(log.begin(), log.end(), [](const Call& c) { return c.state == TBPF_PAUSED; });
  ASSERT_NE(paused, log.end());
  EXPECT_GE(paused->tick, g_pressedAt);
  const auto resumed = std::find_if(paused, log.end(), [](const Call& c) { return c.state == TBPF_NORMAL; });
  ASSERT_NE(resumed, log.end());
  ASSERT_NE(ResumedAt(), 0u);
  EXPECT_GE(resumed->tick, ResumedAt());
  std::vector<ULONGLONG> whilePaused;
  for (auto c = paused; c != resumed; ++c)
    if (c->kind == Call::VALUE) whilePaused.push_back(c->completed);
  ASSERT_FALSE(whilePaused.empty());
  EXPECT_GE(whilePaused.front(), 100u);
  EXPECT_EQ(whilePaused.back(), 200u) << "the second pack completes while paused";
  // The new list is shown the run where it was: the third pack.
  const auto second =
      std::find_if(log.begin() + 1, log.end(), [](const Call& c) { return c.kind == Call::INIT; });
  ASSERT_NE(second, log.end());
  ASSERT_LT(second + 2, log.end());
  EXPECT_EQ(second[2].kind, Call::VALUE);
  EXPECT_GE(second[2].completed, 200u);
  EXPECT_TRUE(g_flashes.empty()) << "the run ended in front of the user";
}

// A run that gives a pack up ends in the error state, the rows keeping their
// texts; behind another window it flashes the button, and the window brought
// forward clears the error.
TEST_F(Taskbar, RunThatGivesUpAPackEndsInErrorAndFlashesWhenBehind) {
  testsupport::ImportPatch flash("user32.dll", "FlashWindowEx", reinterpret_cast<const void*>(&RecordFlash));
  RecordTheButton();
  testsite::SetFixture(
      u8R"({"details": {"9512": "<a href='{archive}/down/9512/unicom.rar' target='_blank'>点击联通下载</a>"}})");
  FillRows({{"9511", "好的"}, {"9512", "没有链接"}});
  WindowElsewhere elsewhere;
  ASSERT_TRUE(elsewhere.BringForward());
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"正在下载");
  const CallLog& log = Log();
  EXPECT_EQ(StatesOf(log), (std::vector<int>{INIT, TBPF_NORMAL, TBPF_ERROR}));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().kind, Call::VALUE);
  EXPECT_EQ(log.back().completed, log.back().total) << "the error state shows the whole bar";
  ASSERT_EQ(g_flashes.size(), 1u);
  EXPECT_EQ(g_flashes[0].window, ui::MainWindowHandle());
  EXPECT_EQ(g_flashes[0].flags, static_cast<DWORD>(FLASHW_TRAY | FLASHW_TIMERNOFG));

  ASSERT_TRUE(InFront(ui::MainWindowHandle()));
  ASSERT_TRUE(windowtest::PumpUntil([&] { return Log().back().kind == Call::STATE; }));
  EXPECT_EQ(Log().back().state, TBPF_NOPROGRESS);
}

// A single download outside a run shows its percent, then nothing.
TEST_F(Taskbar, SingleDownloadOutsideARunShowsItsPercent) {
  RecordTheButton();
  testsite::SetFixture(SLOW_ARCHIVES);
  FillRows({{"9521", "单个"}});
  SelectRow(0);
  DownloadSelectedCommand();
  ASSERT_TRUE(WaitAllTransfersEnded());
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(StatesOf(Log()), (std::vector<int>{INIT, TBPF_NORMAL, TBPF_NOPROGRESS}));
  ExpectValuesNeverGoDown(Log(), 100);
  EXPECT_GE(Button().Count(Call::VALUE), 2u) << "its percents";
}

// The system's own taskbar list (under Wine: one that shows nothing) takes
// every call of a run with a pause without a failure.
TEST_F(Taskbar, RealTaskbarListTakesEveryCallOfARun) {
  RecordTheButton(true);
  FillRows({{"9541", "真的一"}, {"9542", "真的二"}});
  OnWrite([this](const StatusWrite& w) {
    if (w.row == 0 && (w.text == L"正在下载" || w.text == L"下载完成")) SendMessageW(c.按钮5, BM_CLICK, 0, 0);
  });
  {
    QueueWatchdog watchdog;
    DownloadAll();
  }
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(Status(1), L"下载完成");
  EXPECT_EQ(StatesOf(Log()),
            (std::vector<int>{INIT, TBPF_NORMAL, TBPF_PAUSED, TBPF_NORMAL, TBPF_NOPROGRESS}));
  EXPECT_GT(Button().Count(Call::VALUE), 2u);
  for (const Call& call : Log()) EXPECT_EQ(call.answer, S_OK) << "call " << call.kind;
}

}  // namespace
