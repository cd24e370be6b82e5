#include "support/AnnotationRecorder.h"

#include <oleacc.h>

#include <utility>

#include "win/AccessibleIds.h"

namespace testsupport {

namespace {

AnnotationCall Call(AnnotationCall::Kind kind, HWND control, DWORD object, DWORD child) {
  AnnotationCall call;
  call.kind = kind;
  call.control = control;
  call.object = object;
  call.child = child;
  return call;
}

class RecordingService final : public IAccPropServices {
 public:
  RecordingService(std::shared_ptr<AnnotationCalls> calls, HRESULT nameAnswer, HRESULT roleAnswer)
      : calls_(std::move(calls)), nameAnswer_(nameAnswer), roleAnswer_(roleAnswer) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != win::ACC_PROP_SERVICES_IID) return E_NOINTERFACE;
    *out = static_cast<IAccPropServices*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  HRESULT STDMETHODCALLTYPE SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property,
                                           LPCWSTR text) override {
    AnnotationCall call = Call(AnnotationCall::SET_TEXT, hwnd, object, child);
    call.property = property;
    call.text = text ? text : L"";
    calls_->push_back(std::move(call));
    return AnswerFor(property);
  }
  HRESULT STDMETHODCALLTYPE SetHwndProp(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property,
                                        VARIANT value) override {
    AnnotationCall call = Call(AnnotationCall::SET_VALUE, hwnd, object, child);
    call.property = property;
    call.number = V_VT(&value) == VT_I4 ? V_I4(&value) : -1;
    calls_->push_back(std::move(call));
    return AnswerFor(property);
  }
  HRESULT STDMETHODCALLTYPE ClearHwndProps(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID* properties,
                                           int count) override {
    AnnotationCall call = Call(AnnotationCall::CLEAR, hwnd, object, child);
    for (int i = 0; properties && i < count; ++i) call.cleared.push_back(properties[i]);
    calls_->push_back(std::move(call));
    return S_OK;
  }

  // Nothing the program is meant to call.
  HRESULT STDMETHODCALLTYPE SetPropValue(const BYTE*, DWORD, MSAAPROPID, VARIANT) override { return Other(); }
  HRESULT STDMETHODCALLTYPE SetPropServer(const BYTE*, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                          AnnoScope) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE ClearProps(const BYTE*, DWORD, const MSAAPROPID*, int) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE SetHwndPropServer(HWND, DWORD, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                              AnnoScope) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE ComposeHwndIdentityString(HWND, DWORD, DWORD, BYTE**, DWORD*) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE DecomposeHwndIdentityString(const BYTE*, DWORD, HWND*, DWORD*, DWORD*) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE SetHmenuProp(HMENU, DWORD, MSAAPROPID, VARIANT) override { return Other(); }
  HRESULT STDMETHODCALLTYPE SetHmenuPropStr(HMENU, DWORD, MSAAPROPID, LPCWSTR) override { return Other(); }
  HRESULT STDMETHODCALLTYPE SetHmenuPropServer(HMENU, DWORD, const MSAAPROPID*, int, IAccPropServer*,
                                               AnnoScope) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE ClearHmenuProps(HMENU, DWORD, const MSAAPROPID*, int) override { return Other(); }
  HRESULT STDMETHODCALLTYPE ComposeHmenuIdentityString(HMENU, DWORD, BYTE**, DWORD*) override {
    return Other();
  }
  HRESULT STDMETHODCALLTYPE DecomposeHmenuIdentityString(const BYTE*, DWORD, HMENU*, DWORD*) override {
    return Other();
  }

 private:
  ~RecordingService() = default;
  HRESULT AnswerFor(const GUID& property) const {
    if (property == win::ACC_NAME_PROPERTY) return nameAnswer_;
    if (property == win::ACC_ROLE_PROPERTY) return roleAnswer_;
    return S_OK;
  }
  HRESULT Other() {
    calls_->push_back({});
    return E_NOTIMPL;
  }

  LONG references_ = 1;
  std::shared_ptr<AnnotationCalls> calls_;
  HRESULT nameAnswer_, roleAnswer_;
};

}  // namespace

class AnnotationFactory final : public IClassFactory {
 public:
  AnnotationFactory(std::shared_ptr<AnnotationCalls> calls, HRESULT nameAnswer, HRESULT roleAnswer)
      : calls_(std::move(calls)), nameAnswer_(nameAnswer), roleAnswer_(roleAnswer) {
    registered_ = SUCCEEDED(CoRegisterClassObject(win::ACC_PROP_SERVICES_CLSID, this, CLSCTX_INPROC_SERVER,
                                                  REGCLS_MULTIPLEUSE, &cookie_));
  }
  ~AnnotationFactory() {
    if (registered_) CoRevokeClassObject(cookie_);
  }
  AnnotationFactory(const AnnotationFactory&) = delete;
  AnnotationFactory& operator=(const AnnotationFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != __uuidof(IUnknown) && iid != __uuidof(IClassFactory)) return E_NOINTERFACE;
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  // Owned by its AnnotationRecorder; COM's references are only counted.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* service = new RecordingService(calls_, nameAnswer_, roleAnswer_);
    const HRESULT answer = service->QueryInterface(iid, out);
    service->Release();
    return answer;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

  bool Registered() const { return registered_; }

 private:
  std::shared_ptr<AnnotationCalls> calls_;
  HRESULT nameAnswer_, roleAnswer_;
  DWORD cookie_ = 0;
  bool registered_ = false;
};

AnnotationRecorder::AnnotationRecorder(HRESULT nameAnswer, HRESULT roleAnswer)
    : calls_(std::make_shared<AnnotationCalls>()),
      factory_(std::make_unique<AnnotationFactory>(calls_, nameAnswer, roleAnswer)) {}

AnnotationRecorder::~AnnotationRecorder() = default;

bool AnnotationRecorder::Registered() const { return factory_->Registered(); }

}  // namespace testsupport
