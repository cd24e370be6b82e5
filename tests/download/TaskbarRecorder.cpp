/*
 * Swaps the system taskbar list for a recorder so tests can see every taskbar call the window
 * makes. ButtonRecorder registers RecorderFactory as the class object for CLSID_TaskbarList, so
 * creating that class in this process yields a RecordingTaskbarList. Each recorder appends to a
 * log shared through a shared_ptr, and may pass calls on to a real list made while the factory is
 * revoked. The recorder counts as ready once the posted "TaskbarButtonCreated" message leads to
 * one more HrInit in the log. StatesOf and ExpectValuesNeverGoDown then check that log.
 */
#include "TaskbarRecorder.h"

#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "WindowTestSupport.h"
#include "ui/MainControls.h"
#include "win/AdoptReference.h"

namespace dltest {

using Microsoft::WRL::ComPtr;

namespace {

// ITaskbarList3 that writes every call into a log, and hands it on to a real
// taskbar list when it has one.
class RecordingTaskbarList final : public ITaskbarList3 {
 public:
  // The reference count starts at 1, so whoever makes the object already holds its first reference
  // without calling AddRef.
  RecordingTaskbarList(std::shared_ptr<TaskbarCalls> log, ComPtr<ITaskbarList3> real)
      : log_(std::move(log)), real_(std::move(real)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // One pointer serves all four interfaces because ITaskbarList3 derives from ITaskbarList2,
    // which derives from ITaskbarList.
    if (iid != __uuidof(IUnknown) && iid != __uuidof(ITaskbarList) && iid != __uuidof(ITaskbarList2) &&
        iid != __uuidof(ITaskbarList3))
      return E_NOINTERFACE;
    *out = static_cast<ITaskbarList3*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  // The destructor is private, so Release is the only way the object ends; it deletes itself when
  // the last reference goes.
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // Each call is logged with the answer the program receives: the real list's answer when there is
  // one, S_OK otherwise.
  HRESULT STDMETHODCALLTYPE HrInit() override {
    return Record({TaskbarCall::INIT}, real_ ? real_->HrInit() : S_OK);
  }
  HRESULT STDMETHODCALLTYPE SetProgressState(HWND window, TBPFLAG state) override {
    TaskbarCall call{TaskbarCall::STATE, window};
    call.state = state;
    return Record(call, real_ ? real_->SetProgressState(window, state) : S_OK);
  }
  HRESULT STDMETHODCALLTYPE SetProgressValue(HWND window, ULONGLONG completed, ULONGLONG total) override {
    TaskbarCall call{TaskbarCall::VALUE, window};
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
  // Stamps the answer and the tick, then appends to the shared log; the caller gets back the same
  // HRESULT.
  HRESULT Record(TaskbarCall call, HRESULT answer) {
    call.answer = answer;
    call.tick = GetTickCount64();
    log_->push_back(call);
    return answer;
  }
  // Calls outside the three above are logged as OTHER and never passed on; StatesOf fails the test
  // on any of them.
  HRESULT Other(HWND window) { return Record({TaskbarCall::OTHER, window}, S_OK); }

  std::atomic<ULONG> references_{1};
  std::shared_ptr<TaskbarCalls> log_;
  ComPtr<ITaskbarList3> real_;
};

}  // namespace

// Makes the recorders while it is registered as the taskbar list's class.
class RecorderFactory final : public IClassFactory {
 public:
  RecorderFactory(std::shared_ptr<TaskbarCalls> log, bool handOn) : log_(std::move(log)), handOn_(handOn) {}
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
  // Owned by its ButtonRecorder; COM's references are only counted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // With handOn_, the factory revokes itself first so CoCreateInstance reaches the system's class
  // and not this factory again. It then registers again under a new cookie, and returns the
  // system's failure if that creation failed.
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
    const ComPtr<ITaskbarList3> recorder =
        win::AdoptReference<ITaskbarList3>(new RecordingTaskbarList(log_, real));
    // QueryInterface adds the caller's reference and the ComPtr drops the first one, so the caller
    // holds the only one. An unsupported iid leaves the recorder with no references, and it is
    // deleted.
    return recorder->QueryInterface(iid, out);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  HRESULT Register() {
    return CoRegisterClassObject(CLSID_TaskbarList, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  // A zero cookie means not registered, so a second Revoke, or the destructor after one, does
  // nothing.
  void Revoke() {
    if (cookie_) CoRevokeClassObject(cookie_);
    cookie_ = 0;
  }

 private:
  std::shared_ptr<TaskbarCalls> log_;
  bool handOn_;
  DWORD cookie_ = 0;
};

namespace {

UINT ButtonCreatedMessage() { return RegisterWindowMessageW(L"TaskbarButtonCreated"); }

}  // namespace

// ready_ holds only if registration succeeded and the window then answered the posted message with
// an HrInit.
ButtonRecorder::ButtonRecorder(bool handOnToTheSystem)
    : calls_(std::make_shared<TaskbarCalls>()),
      factory_(std::make_unique<RecorderFactory>(calls_, handOnToTheSystem)) {
  ready_ = SUCCEEDED(factory_->Register()) && PostTheMessage();
}

ButtonRecorder::~ButtonRecorder() = default;

bool ButtonRecorder::PostTheMessage() {
  // INIT calls are counted before posting, so an HrInit from earlier does not count as this
  // message's answer.
  const std::size_t inits = Count(TaskbarCall::INIT);
  return PostMessageW(ui::MainWindowHandle(), ButtonCreatedMessage(), 0, 0) &&
         windowtest::PumpUntil([&] { return Count(TaskbarCall::INIT) > inits; });
}

std::size_t ButtonRecorder::Count(TaskbarCall::Kind kind) const {
  return std::count_if(calls_->begin(), calls_->end(),
                       [kind](const TaskbarCall& c) { return c.kind == kind; });
}

// INIT entries become the INIT marker, STATE entries their flag, and VALUE entries are skipped.
// Every call other than HrInit must target the main window.
std::vector<int> StatesOf(const TaskbarCalls& calls) {
  std::vector<int> states;
  for (const TaskbarCall& c : calls) {
    EXPECT_NE(c.kind, TaskbarCall::OTHER);
    if (c.kind == TaskbarCall::INIT) {
      states.push_back(INIT);
      continue;
    }
    EXPECT_EQ(c.window, ui::MainWindowHandle());
    if (c.kind == TaskbarCall::STATE) states.push_back(c.state);
  }
  return states;
}

void ExpectValuesNeverGoDown(const TaskbarCalls& calls, ULONGLONG total) {
  ULONGLONG last = 0;
  for (const TaskbarCall& c : calls) {
    // An HrInit starts a new button, so the floor drops back to zero: values 10, 20, INIT, 5 pass,
    // while 10, 20, 5 fail.
    if (c.kind == TaskbarCall::INIT) last = 0;
    if (c.kind != TaskbarCall::VALUE) continue;
    EXPECT_EQ(c.total, total);
    EXPECT_GE(c.completed, last) << "the button went back";
    EXPECT_LE(c.completed, c.total);
    last = c.completed;
  }
}

}  // namespace dltest
