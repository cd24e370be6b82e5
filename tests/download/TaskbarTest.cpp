// The downloads on the taskbar button, with the real window, the real
// downloader and the test site. The shell never sends "TaskbarButtonCreated"
// under Wine, so the tests post it; the taskbar list the window then makes is
// a recorder of this program's own, registered as the class of the taskbar
// list for this process (the program's code is unchanged), which may hand
// every call on to the system's real taskbar list.
#include <windows.h>
#include <shobjidl.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "DownloadTestSupport.h"
#include "WindowTestSupport.h"
#include "download/DownloadAll.h"
#include "download/SingleDownload.h"
#include "support/ImportPatch.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"

using namespace dltest;
using Microsoft::WRL::ComPtr;

namespace {

// One call the program made on the taskbar list.
struct Call {
  enum Kind { INIT, STATE, VALUE, OTHER } kind;
  HWND window = nullptr;
  TBPFLAG state = TBPF_NOPROGRESS;
  ULONGLONG completed = 0;
  ULONGLONG total = 0;
  HRESULT answer = S_OK;  // the real list's, when calls are handed on
  ULONGLONG tick = 0;
};
using CallLog = std::vector<Call>;

// ITaskbarList3 that writes every call into a log, and hands it on to a real
// taskbar list when it has one.
class RecordingTaskbarList final : public ITaskbarList3 {
 public:
  RecordingTaskbarList(std::shared_ptr<CallLog> log, ComPtr<ITaskbarList3> real)
      : log_(std::move(log)), real_(std::move(real)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(ITaskbarList) && iid != __uuidof(ITaskbarList2) &&
        iid != __uuidof(ITaskbarList3))
      return E_NOINTERFACE;
    *out = static_cast<ITaskbarList3*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE HrInit() override { return Record({Call::INIT}, real_ ? real_->HrInit() : S_OK); }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override {
    Call call{Call::STATE, window};
    call.state = state;
    return Record(call, real_ ? real_->SetProgressState(window, state) : S_OK);
  }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
    Call call{Call::VALUE, window};
    call.completed = completed;
    call.total = total;
    return Record(call, real_ ? real_->SetProgressValue(window, completed, total) : S_OK);
  }
  // Nothing else is the program's to call.
  HRESULT STDMETHODCALLTYPE AddTab(HWND window) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND window) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND window) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND window) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE MarkFullscreenWindow(HWND window, BOOL) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE RegisterTab(HWND tab, HWND) override { return Other(tab); }
  HRESULT STDMETHODCALLTYPE UnregisterTab(HWND tab) override { return Other(tab); }
  HRESULT STDMETHODCALLTYPE SetTabOrder(HWND tab, HWND) override { return Other(tab); }
  HRESULT STDMETHODCALLTYPE SetTabActive(HWND tab, HWND, DWORD) override { return Other(tab); }
  HRESULT STDMETHODCALLTYPE ThumbBarAddButtons(HWND window, UINT, LPTHUMBBUTTON) override {
    return Other(window);
  }
  HRESULT STDMETHODCALLTYPE ThumbBarUpdateButtons(HWND window, UINT, LPTHUMBBUTTON) override {
    return Other(window);
  }
  HRESULT STDMETHODCALLTYPE ThumbBarSetImageList(HWND window, HIMAGELIST) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE SetOverlayIcon(HWND window, HICON, LPCWSTR) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE SetThumbnailTooltip(HWND window, LPCWSTR) override { return Other(window); }
  HRESULT STDMETHODCALLTYPE SetThumbnailClip(HWND window, RECT*) override { return Other(window); }

 private:
  ~RecordingTaskbarList() = default;
  HRESULT Record(Call call, HRESULT answer) {
    call.answer = answer;
    call.tick = GetTickCount64();
    log_->push_back(call);
    return answer;
  }
  HRESULT Other(HWND window) { return Record({Call::OTHER, window}, S_OK); }

  std::atomic<ULONG> references_{1};
  std::shared_ptr<CallLog> log_;
  ComPtr<ITaskbarList3> real_;
};

// Makes the recorders while it is registered as the taskbar list's class.
class RecorderFactory final : public IClassFactory {
 public:
  RecorderFactory(std::shared_ptr<CallLog> log, bool handOn) : log_(std::move(log)), handOn_(handOn) {}
  ~RecorderFactory() { Revoke(); }
  RecorderFactory(const RecorderFactory&) = delete;
  RecorderFactory& operator=(const RecorderFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // Lives on the test's stack; COM's references are only counted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ComPtr<ITaskbarList3> real;
    // The system's own, made while this factory stands aside.
    if (handOn_) {
      Revoke();
      const HRESULT made =
          CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&real));
      Register();
      if (FAILED(made)) return made;
    }
    ComPtr<ITaskbarList3> recorder;
    recorder.Attach(new RecordingTaskbarList(log_, real));
    return recorder->QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  HRESULT Register() {
    return CoRegisterClassObject(CLSID_TaskbarList, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  void Revoke() {
    if (cookie_) CoRevokeClassObject(cookie_);
    cookie_ = 0;
  }

 private:
  std::shared_ptr<CallLog> log_;
  bool handOn_;
  DWORD cookie_ = 0;
};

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

UINT ButtonCreatedMessage() { return RegisterWindowMessageW(L"TaskbarButtonCreated"); }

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
  void SetUp() override {
    DownloadWindowTest::SetUp();
    g_flashes.clear();
  }
  void TearDown() override {
    factory_.reset();
    DownloadWindowTest::TearDown();
  }

  // Registers the recorder and has the window make its taskbar list anew, as
  // after the shell's message.
  void RecordTheButton(bool handOn = false) {
    factory_ = std::make_unique<RecorderFactory>(log_, handOn);
    ASSERT_HRESULT_SUCCEEDED(factory_->Register());
    PostTheMessage();
  }
  void PostTheMessage() {
    const std::size_t inits = Count(Call::INIT);
    PostMessageW(ui::MainWindowHandle(), ButtonCreatedMessage(), 0, 0);
    ASSERT_TRUE(windowtest::PumpUntil([&] { return Count(Call::INIT) > inits; }));
  }
  std::size_t Count(Call::Kind kind) const {
    return std::count_if(log_->begin(), log_->end(), [kind](const Call& c) { return c.kind == kind; });
  }
  bool InFront(HWND window) {
    SetForegroundWindow(window);
    return windowtest::PumpUntil([window] { return GetForegroundWindow() == window; });
  }
  // Lets the refreshes the transfers queued come in.
  void Settle() {
    windowtest::PumpUntil([] { return false; }, 400);
  }

  const CallLog& Log() const { return *log_; }

 private:
  std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
  std::unique_ptr<RecorderFactory> factory_;
};

constexpr int INIT = -1;

// The states in order, with each new list's initialisation as INIT; every
// call is one of the three the program makes, for the main window.
std::vector<int> StatesOf(const CallLog& log) {
  std::vector<int> states;
  for (const Call& c : log) {
    EXPECT_NE(c.kind, Call::OTHER);
    if (c.kind == Call::INIT) {
      states.push_back(INIT);
      continue;
    }
    EXPECT_EQ(c.window, ui::MainWindowHandle());
    if (c.kind == Call::STATE) states.push_back(c.state);
  }
  return states;
}

// Between two initialisations the values never go down; every one is of
// `total`.
void ExpectValuesNeverGoDown(const CallLog& log, ULONGLONG total) {
  ULONGLONG last = 0;
  for (const Call& c : log) {
    if (c.kind == Call::INIT) last = 0;
    if (c.kind != Call::VALUE) continue;
    EXPECT_EQ(c.total, total);
    EXPECT_GE(c.completed, last) << "the button went back";
    EXPECT_LE(c.completed, c.total);
    last = c.completed;
  }
}

ULONGLONG g_pressedAt = 0;
ULONGLONG g_resumedAt = 0;
void CALLBACK ResumeOnce(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  g_resumedAt = GetTickCount64();
  SendMessageW(ui::Controls().按钮5, BM_CLICK, 0, 0);
}

// Archives that come in four pieces a while apart, so the button is shown
// each percent.
const char8_t* const SLOW_ARCHIVES =
    u8R"({"archives": {
    "9501/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9502/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9503/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9521/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.2},
    "9531/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.3},
    "9534/telecom": {"bytes": 65536, "mode": "slow", "piece": 16384, "delay": 0.3}}})";

// A three-pack run paused during its second pack: its progress in packs and
// percent, yellow from the press until "继续下载", nothing at its end; the
// shell's message again during the run (the shell restarted) gives a new list
// that shows the run where it is. The window in front: no flash.
TEST_F(Taskbar, ThreePackRunWithAPauseShowsItsProgressThenNothing) {
  ASSERT_TRUE(InFront(ui::MainWindowHandle()));
  testsupport::ImportPatch flash("user32.dll", "FlashWindowEx", reinterpret_cast<const void*>(&RecordFlash));
  ASSERT_GT(flash.Slots(), 0);
  RecordTheButton();
  EXPECT_EQ(StatesOf(Log()), std::vector<int>{INIT}) << "nothing to show before a run";

  testsite::SetFixture(SLOW_ARCHIVES);
  FillRows({{"9501", "进度一"}, {"9502", "进度二"}, {"9503", "进度三"}});
  g_pressedAt = g_resumedAt = 0;
  bool reposted = false;
  OnWrite([&](const StatusWrite& w) {
    if (w.row == 1 && w.text == L"正在下载" && !g_paused) {
      g_pressedAt = GetTickCount64();
      SendMessageW(c.按钮5, BM_CLICK, 0, 0);
    }
    if (w.row == 1 && w.text == L"下载完成") SetTimer(nullptr, 0, 1200, ResumeOnce);
    if (w.row == 2 && w.text.starts_with(L"进度：") && !reposted) {
      reposted = true;
      PostMessageW(ui::MainWindowHandle(), ButtonCreatedMessage(), 0, 0);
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
  ASSERT_NE(g_resumedAt, 0u);
  EXPECT_GE(resumed->tick, g_resumedAt);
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

// Runs once from a thread timer that the queue's wait dispatches.
std::function<void()> g_onTimer;
void CALLBACK RunOnce(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  auto work = std::move(g_onTimer);
  if (work) work();
}

// A single download's percent outside a run; inside a run, neither a single
// download nor a second run nested in its wait moves the button off the
// outermost run's progress.
TEST_F(Taskbar, SingleDownloadShowsItsPercentOnlyOutsideARun) {
  RecordTheButton();
  testsite::SetFixture(SLOW_ARCHIVES);
  FillRows({{"9521", "单个"}});
  SelectRow(0);
  DownloadSelectedPack();
  ASSERT_TRUE(WaitAllTransfersEnded());
  Settle();
  EXPECT_EQ(Status(0), L"下载完成");
  EXPECT_EQ(StatesOf(Log()), (std::vector<int>{INIT, TBPF_NORMAL, TBPF_NOPROGRESS}));
  ExpectValuesNeverGoDown(Log(), 100);

  struct Case {
    const char* what;
    const wchar_t* startOn;  // the status of row 0 that starts the other download
    bool secondRun;
  };
  const Case cases[] = {{"a single download after the first pack", L"下载完成", false},
                        {"a second run during the first pack", L"进度：25%", true}};
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    const std::size_t from = Log().size();
    RecordTheButton();
    RemoveDownloadDirectory();
    FillRows({{"9531", "外一"}, {"9532", "外二"}, {"9533", "外三"}});
    OnWrite([&t](const StatusWrite& w) {
      if (w.row != 0 || w.text != t.startOn) return;
      OnWrite(nullptr);
      g_onTimer = [&t] {
        if (t.secondRun) return DownloadAll();
        HWND list = ui::Controls().超级列表框1;
        const int row = controls::AppendRow(list, "4");
        controls::SetCellText(list, row, COLUMN_PACK_ID, "9534");
        controls::SetCellText(list, row, COLUMN_PACK_NAME, "里面的单个");
        SelectRow(row);
        DownloadSelectedPack();
      };
      SetTimer(nullptr, 0, 1, RunOnce);
    });
    {
      QueueWatchdog watchdog;
      DownloadAll();
    }
    ASSERT_TRUE(WaitAllTransfersEnded());
    Settle();
    const int rows = controls::RowCount(c.超级列表框1);
    ASSERT_EQ(rows, t.secondRun ? 3 : 4);
    for (int row = 0; row < rows; ++row) EXPECT_EQ(Status(row), L"下载完成") << row;
    const CallLog run(Log().begin() + static_cast<std::ptrdiff_t>(from), Log().end());
    EXPECT_EQ(StatesOf(run), (std::vector<int>{INIT, TBPF_NORMAL, TBPF_NOPROGRESS}));
    ExpectValuesNeverGoDown(run, 300);
  }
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
  EXPECT_GT(Count(Call::VALUE), 2u);
  for (const Call& call : Log()) EXPECT_EQ(call.answer, S_OK) << "call " << call.kind;
}

}  // namespace
