// A control's name for screen readers: by the system's annotation service
// where it can be made (here a recorder of the test's own stands in for it,
// support/AnnotationRecorder.h), else by the control's own answer, a wrapper
// of its standard object that keeps every interface of that object.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <ocidl.h>
#include <servprov.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "support/AnnotationRecorder.h"
#include "win/AccessibleAnnotation.h"
#include "win/AccessibleIds.h"
#include "win/AccessibleName.h"

// An interface no system object has, for the pass-through.
struct IMadeUp : IUnknown {
  virtual int STDMETHODCALLTYPE Answer() = 0;
};
__CRT_UUID_DECL(IMadeUp, 0x3c4a2d61, 0x6f0e, 0x4b8a, 0x9d, 0x55, 0x0a, 0x1b, 0x2c, 0x3d, 0x4e, 0x5f)

namespace {

using Microsoft::WRL::ComPtr;
using testsupport::AnnotationCall;
using testsupport::AnnotationRecorder;

VARIANT Self() {
  VARIANT self{};
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  return self;
}

std::wstring NameOf(IAccessible* object) {
  BSTR name = nullptr;
  if (FAILED(object->get_accName(Self(), &name)) || !name) return L"";
  std::wstring taken(name, SysStringLen(name));
  SysFreeString(name);
  return taken;
}

long RoleOf(IAccessible* object) {
  VARIANT role;
  VariantInit(&role);
  long found = 0;
  if (object->get_accRole(Self(), &role) == S_OK && V_VT(&role) == VT_I4) found = V_I4(&role);
  VariantClear(&role);
  return found;
}

ComPtr<IAccessible> StandardObject(HWND window) {
  ComPtr<IAccessible> standard;
  CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                            reinterpret_cast<void**>(standard.GetAddressOf()));
  return standard;
}

// A window with a list view and an edit field, COM on this thread.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&classes);
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    list_ = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 200, 100, parent_,
                            nullptr, nullptr, nullptr);
    edit_ = CreateWindowExW(0, L"EDIT", L"1", WS_CHILD | WS_VISIBLE, 0, 120, 100, 20, parent_, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(parent_ && list_ && edit_);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    OleUninitialize();
  }
  HWND parent_ = nullptr, list_ = nullptr, edit_ = nullptr;
};

bool Cleared(const AnnotationCall& call, HWND control) {
  return call.kind == AnnotationCall::CLEAR && call.control == control &&
         call.object == static_cast<DWORD>(OBJID_CLIENT) && call.child == CHILDID_SELF &&
         call.cleared == std::vector<GUID>{win::ACC_NAME_PROPERTY, win::ACC_ROLE_PROPERTY};
}

// Each control's client object gets its name, and its role only where its
// own role is another (under Wine a list view's standard role is a client
// area's, an edit field's is right); every annotation is cleared when the
// owner goes.
TEST_F(Controls, AnnotationsNameEachControlAndAreClearedWhenTheyGo) {
  AnnotationRecorder recorder;
  ASSERT_TRUE(recorder.Registered());
  const bool listRoleWrong = RoleOf(StandardObject(list_).Get()) != ROLE_SYSTEM_LIST;
  ASSERT_EQ(RoleOf(StandardObject(edit_).Get()), ROLE_SYSTEM_TEXT);
  {
    win::AccessibleAnnotations annotations;
    EXPECT_TRUE(annotations.Annotate(list_, L"图标包列表", ROLE_SYSTEM_LIST));
    EXPECT_TRUE(annotations.Annotate(edit_, L"起始页", ROLE_SYSTEM_TEXT));
    const auto& calls = recorder.Calls();
    ASSERT_EQ(calls.size(), listRoleWrong ? 3u : 2u);
    const auto expectName = [](const AnnotationCall& call, HWND control, const wchar_t* name) {
      EXPECT_EQ(call.kind, AnnotationCall::SET_TEXT);
      EXPECT_EQ(call.control, control);
      EXPECT_EQ(call.object, static_cast<DWORD>(OBJID_CLIENT));
      EXPECT_EQ(call.child, static_cast<DWORD>(CHILDID_SELF));
      EXPECT_TRUE(call.property == win::ACC_NAME_PROPERTY);
      EXPECT_EQ(call.text, name);
    };
    expectName(calls[0], list_, L"图标包列表");
    if (listRoleWrong) {
      EXPECT_EQ(calls[1].kind, AnnotationCall::SET_VALUE);
      EXPECT_EQ(calls[1].control, list_);
      EXPECT_TRUE(calls[1].property == win::ACC_ROLE_PROPERTY);
      EXPECT_EQ(calls[1].number, ROLE_SYSTEM_LIST);
    }
    expectName(calls.back(), edit_, L"起始页");
    recorder.Forget();
  }
  const auto& calls = recorder.Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(Cleared(calls[0], list_));
  EXPECT_TRUE(Cleared(calls[1], edit_));
}

// A service that refuses the name or the role: the control is left as it
// was (what was set is cleared at once), and the caller is told to answer
// for it; nothing is cleared twice.
TEST_F(Controls, RefusedAnnotationLeavesNothingOnTheControl) {
  const struct {
    const char* name;
    HRESULT nameAnswer, roleAnswer;
  } cases[] = {{"name refused", E_NOTIMPL, S_OK}, {"role refused", S_OK, E_ACCESSDENIED}};
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    AnnotationRecorder recorder(one.nameAnswer, one.roleAnswer);
    ASSERT_TRUE(recorder.Registered());
    {
      win::AccessibleAnnotations annotations;
      // A role that no standard object gives, so it is always asked for.
      EXPECT_FALSE(annotations.Annotate(list_, L"图标包列表", ROLE_SYSTEM_CHART));
      ASSERT_FALSE(recorder.Calls().empty());
      EXPECT_TRUE(Cleared(recorder.Calls().back(), list_));
      recorder.Forget();
    }
    EXPECT_TRUE(recorder.Calls().empty());
  }
}

// The system's own service decides: where it takes a name the control is
// annotated; where it cannot be made or takes none (Wine 8.0 makes it and
// refuses every annotation) the caller answers for the control.
TEST_F(Controls, AnnotationIsTakenExactlyWhereTheSystemsServiceTakesIt) {
  ComPtr<IAccPropServices> service;
  bool takes = SUCCEEDED(CoCreateInstance(win::ACC_PROP_SERVICES_CLSID, nullptr, CLSCTX_INPROC_SERVER,
                                          win::ACC_PROP_SERVICES_IID,
                                          reinterpret_cast<void**>(service.GetAddressOf())));
  if (takes) {
    const HRESULT named = service->SetHwndPropStr(edit_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                  win::ACC_NAME_PROPERTY, L"试");
    std::printf("the system's service is there; a name's annotation answers 0x%08lX\n",
                static_cast<unsigned long>(named));
    takes = SUCCEEDED(named);
    const MSAAPROPID name = win::ACC_NAME_PROPERTY;
    service->ClearHwndProps(edit_, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
  }
  win::AccessibleAnnotations annotations;
  EXPECT_EQ(annotations.Annotate(list_, L"图标包列表", ROLE_SYSTEM_LIST), takes);
}

// The fallback's answer to WM_GETOBJECT, through the system's marshalling
// as a screen reader gets it: the given name and role, and every interface
// the control's standard object answers for (under Wine some of these are
// missing from it, and then from the answer too).
TEST_F(Controls, AnswerKeepsEveryInterfaceOfTheStandardObject) {
  const std::optional<LRESULT> answer = win::AnswerAccessibleObject(
      list_, 0, static_cast<LPARAM>(OBJID_CLIENT), L"图标包列表", ROLE_SYSTEM_LIST);
  ASSERT_TRUE(answer.has_value());
  ComPtr<IAccessible> named;
  ASSERT_TRUE(SUCCEEDED(
      ObjectFromLresult(*answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(named.GetAddressOf()))));
  EXPECT_EQ(NameOf(named.Get()), L"图标包列表");
  EXPECT_EQ(RoleOf(named.Get()), ROLE_SYSTEM_LIST);
  const ComPtr<IAccessible> standard = StandardObject(list_);
  ASSERT_TRUE(standard);
  const struct {
    const char* name;
    IID iid;
  } interfaces[] = {{"IAccessible", __uuidof(IAccessible)},
                    {"IDispatch", __uuidof(IDispatch)},
                    {"IEnumVARIANT", __uuidof(IEnumVARIANT)},
                    {"IOleWindow", __uuidof(IOleWindow)},
                    {"IServiceProvider", __uuidof(IServiceProvider)},
                    {"IAccIdentity", win::ACC_IDENTITY_IID},
                    {"IProvideClassInfo", __uuidof(IProvideClassInfo)}};
  for (const auto& one : interfaces) {
    ComPtr<IUnknown> fromStandard, fromNamed;
    standard->QueryInterface(one.iid, reinterpret_cast<void**>(fromStandard.GetAddressOf()));
    named->QueryInterface(one.iid, reinterpret_cast<void**>(fromNamed.GetAddressOf()));
    if (fromStandard) {
      EXPECT_TRUE(fromNamed) << one.name << " is the standard object's, not the answer's";
    }
  }
  // Not for any other object.
  EXPECT_FALSE(
      win::AnswerAccessibleObject(list_, 0, static_cast<LPARAM>(OBJID_VSCROLL), L"x", ROLE_SYSTEM_LIST));
}

// A standard object with every interface the wrapper meets: identity,
// services, marshalling and one it does not know.
class FakeStandard final : public IAccessible, public IAccIdentity, public IServiceProvider, public IMadeUp {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
      *out = static_cast<IAccessible*>(this);
    else if (iid == win::ACC_IDENTITY_IID)
      *out = static_cast<IAccIdentity*>(this);
    else if (iid == __uuidof(IServiceProvider))
      *out = static_cast<IServiceProvider*>(this);
    else if (iid == __uuidof(IMadeUp))
      *out = static_cast<IMadeUp*>(this);
    else if (iid == __uuidof(IMarshal))
      *out = static_cast<IMadeUp*>(this);  // never called: only whether it is handed out
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  ULONG STDMETHODCALLTYPE Release() override { return --references; }

  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR* name) override {
    *name = SysAllocString(L"standard");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT* role) override {
    V_VT(role) = VT_I4;
    V_I4(role) = ROLE_SYSTEM_CLIENT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accLocation(LONG*, LONG*, LONG*, LONG*, VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

  HRESULT STDMETHODCALLTYPE GetIdentityString(DWORD child, BYTE** identity, DWORD* length) override {
    askedChild = child;
    *identity = static_cast<BYTE*>(CoTaskMemAlloc(4));
    *length = 4;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** out) override {
    askedService = service;
    return QueryInterface(iid, out);
  }
  int STDMETHODCALLTYPE Answer() override { return 42; }

  ULONG references = 1;
  DWORD askedChild = 0;
  GUID askedService{};
};

// Identity and services are the wrapper's own, passed on to the standard
// object (the identity string is the standard object's; asked for
// IAccessible, the services give the wrapper); an interface it does not know
// is the standard object's; marshalling stays the system's.
TEST(NamedStandardObject, ForwardsEveryInterfaceButKeepsItsNameAndIdentity) {
  FakeStandard standard;
  {
    const ComPtr<IAccessible> named =
        win::NamedStandardObject(nullptr, &standard, L"图标包列表", ROLE_SYSTEM_LIST);
    EXPECT_EQ(NameOf(named.Get()), L"图标包列表");
    EXPECT_EQ(RoleOf(named.Get()), ROLE_SYSTEM_LIST);
    ComPtr<IUnknown> self;
    ASSERT_TRUE(SUCCEEDED(named.As(&self)));

    ComPtr<IAccIdentity> identity;
    ASSERT_TRUE(SUCCEEDED(
        named->QueryInterface(win::ACC_IDENTITY_IID, reinterpret_cast<void**>(identity.GetAddressOf()))));
    ComPtr<IUnknown> identitySelf;
    ASSERT_TRUE(SUCCEEDED(identity.As(&identitySelf)));
    EXPECT_EQ(identitySelf.Get(), self.Get()) << "IAccIdentity is the standard object's own";
    BYTE* string = nullptr;
    DWORD length = 0;
    EXPECT_EQ(identity->GetIdentityString(7, &string, &length), S_OK);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(standard.askedChild, 7u);
    CoTaskMemFree(string);

    ComPtr<IServiceProvider> services;
    ASSERT_TRUE(SUCCEEDED(named.As(&services)));
    ComPtr<IAccessible> served;
    ASSERT_TRUE(SUCCEEDED(services->QueryService(__uuidof(IAccessible), __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(served.GetAddressOf()))));
    EXPECT_EQ(NameOf(served.Get()), L"图标包列表") << "the services hand out the standard object itself";
    ComPtr<IMadeUp> other;
    const GUID someService = __uuidof(IMadeUp);
    ASSERT_TRUE(SUCCEEDED(services->QueryService(someService, __uuidof(IMadeUp),
                                                 reinterpret_cast<void**>(other.GetAddressOf()))));
    EXPECT_TRUE(standard.askedService == someService);

    ComPtr<IMadeUp> madeUp;
    ASSERT_TRUE(SUCCEEDED(named.As(&madeUp)));
    EXPECT_EQ(madeUp->Answer(), 42);
    ComPtr<IUnknown> marshal;
    EXPECT_EQ(named->QueryInterface(__uuidof(IMarshal), reinterpret_cast<void**>(marshal.GetAddressOf())),
              E_NOINTERFACE);
  }
  EXPECT_EQ(standard.references, 1u) << "every reference to the standard object given back";
}

}  // namespace
