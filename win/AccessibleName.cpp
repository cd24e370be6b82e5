#include "win/AccessibleName.h"

#include <commctrl.h>
#include <oleacc.h>
#include <servprov.h>
#include <wrl/client.h>

#include <memory>
#include <utility>

#include "win/AccessibleIds.h"
#include "win/AdoptReference.h"

namespace win {

namespace {

using Microsoft::WRL::ComPtr;

bool IsSelf(const VARIANT& child) { return V_VT(&child) == VT_I4 && V_I4(&child) == CHILDID_SELF; }

// Interfaces whose answer would hand the object's marshalling, or its
// identity, to the standard object: they are never passed on to it.
bool KeptFromTheStandardObject(REFIID iid) {
  static const IID kept[] = {__uuidof(IMarshal),   __uuidof(IStdMarshalInfo), __uuidof(IExternalConnection),
                             __uuidof(INoMarshal), __uuidof(IAgileObject),    __uuidof(IClientSecurity)};
  for (const IID& one : kept)
    if (iid == one) return true;
  return false;
}

// The standard object of a window with a name and a role of its own. It
// answers for every interface the standard object has. Those that carry the
// window's name or tell objects apart are this object's own, passed on to the
// standard object but the name and the role of the window itself:
// IAccessible (and its IDispatch), IOleWindow, IEnumVARIANT (the children),
// IAccIdentity (the identity string that tells this object from another) and
// IServiceProvider (asked for IAccessible, it answers with this object). Any
// other interface is the standard object's own (the ones assistive tools ask
// for beyond these carry no name), but for marshalling, which stays the
// system's for this object.
class NamedAccessible final : public IAccessible,
                              public IOleWindow,
                              public IEnumVARIANT,
                              public IAccIdentity,
                              public IServiceProvider {
 public:
  NamedAccessible(HWND window, ComPtr<IAccessible> standard, std::wstring name, long role)
      : window_(window), standard_(std::move(standard)), name_(std::move(name)), role_(role) {
    standard_.As(&children_);
    standard_.CopyTo(ACC_IDENTITY_IID, reinterpret_cast<void**>(identity_.GetAddressOf()));
    standard_.As(&services_);
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDispatch) || iid == __uuidof(IAccessible))
      *out = static_cast<IAccessible*>(this);
    else if (iid == __uuidof(IOleWindow))
      *out = static_cast<IOleWindow*>(this);
    else if (iid == __uuidof(IEnumVARIANT) && children_)
      *out = static_cast<IEnumVARIANT*>(this);
    else if (iid == ACC_IDENTITY_IID && identity_)
      *out = static_cast<IAccIdentity*>(this);
    else if (iid == __uuidof(IServiceProvider) && services_)
      *out = static_cast<IServiceProvider*>(this);
    else if (KeptFromTheStandardObject(iid))
      return E_NOINTERFACE;
    else
      return standard_->QueryInterface(iid, out);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: the standard object's type information, invoked on this
  // object, so a call by name reaches the name and role given here too.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    return standard_->GetTypeInfoCount(count);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return standard_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override {
    return standard_->GetIDsOfNames(iid, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID iid, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* wrongArgument) override {
    ComPtr<ITypeInfo> info;
    if (FAILED(standard_->GetTypeInfo(0, locale, &info)) || !info)
      return standard_->Invoke(member, iid, locale, flags, parameters, result, exception, wrongArgument);
    return info->Invoke(static_cast<IAccessible*>(this), member, flags, parameters, result, exception,
                        wrongArgument);
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child)) return standard_->get_accName(child, name);
    if (!name) return E_POINTER;
    *name = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child)) return standard_->get_accRole(child, role);
    if (!role) return E_POINTER;
    VariantInit(role);
    V_VT(role) = VT_I4;
    V_I4(role) = role_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return standard_->get_accParent(parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    return standard_->get_accChildCount(count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return standard_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return standard_->get_accValue(child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return standard_->get_accDescription(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return standard_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return standard_->get_accHelp(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return standard_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return standard_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return standard_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override {
    return standard_->get_accSelection(children);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return standard_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override {
    return standard_->accSelect(how, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    return standard_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return standard_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    return standard_->accHitTest(x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    return standard_->accDoDefaultAction(child);
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
    return standard_->put_accName(child, name);
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return standard_->put_accValue(child, value);
  }

  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override {
    if (!window) return E_POINTER;
    *window = window_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IEnumVARIANT: the standard object's enumeration of the children.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* children, ULONG* fetched) override {
    return children_->Next(count, children, fetched);
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override { return children_->Skip(count); }
  HRESULT STDMETHODCALLTYPE Reset() override { return children_->Reset(); }
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override { return children_->Clone(copy); }

  // IAccIdentity: the standard object's string, which names the window,
  // the object and the child.
  HRESULT STDMETHODCALLTYPE GetIdentityString(DWORD child, BYTE** identity, DWORD* length) override {
    return identity_->GetIdentityString(child, identity, length);
  }

  // IServiceProvider: the standard object's services, but this object for
  // IAccessible itself.
  HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (service == __uuidof(IAccessible)) return QueryInterface(iid, out);
    return services_->QueryService(service, iid, out);
  }

 private:
  ~NamedAccessible() = default;

  LONG references_ = 1;
  HWND window_;
  ComPtr<IAccessible> standard_;
  ComPtr<IEnumVARIANT> children_;
  ComPtr<IAccIdentity> identity_;
  ComPtr<IServiceProvider> services_;
  std::wstring name_;
  long role_;
};

struct Naming {
  std::wstring name;
  long role;
};

constexpr UINT_PTR NAMING_SUBCLASS_ID = 0xACC;

LRESULT CALLBACK NamingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
  auto* naming = reinterpret_cast<Naming*>(data);
  if (message == WM_GETOBJECT) {
    if (const auto answer = AnswerAccessibleObject(window, wParam, lParam, naming->name, naming->role))
      return *answer;
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, NamingProcedure, NAMING_SUBCLASS_ID);
    delete naming;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

Microsoft::WRL::ComPtr<IAccessible> NamedStandardObject(HWND window, IAccessible* standard,
                                                        const std::wstring& name, long role) {
  // Adopts the new object's one reference (not Attach: win/AdoptReference.h).
  return win::AdoptReference<IAccessible>(new NamedAccessible(window, standard, name, role));
}

std::optional<LRESULT> AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                                              const std::wstring& name, long role) noexcept {
  // The object id comes as a 32-bit value, whatever the width of LPARAM.
  if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT)) return std::nullopt;
  try {
    ComPtr<IAccessible> standard;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                         reinterpret_cast<void**>(standard.GetAddressOf()))) ||
        !standard)
      return std::nullopt;
    // The system holds its own reference to the object it hands on.
    const ComPtr<IAccessible> named = NamedStandardObject(window, standard.Get(), name, role);
    // A reference to the object, or a (negative) error.
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, named.Get());
    if (answer < 0) return std::nullopt;
    return answer;
  } catch (...) {
    return std::nullopt;  // no memory for the object: the window answers as it would without it
  }
}

bool NameForScreenReaders(HWND window, std::wstring name, long role) {
  if (!window) return false;
  auto naming = std::make_unique<Naming>(Naming{std::move(name), role});
  if (!SetWindowSubclass(window, NamingProcedure, NAMING_SUBCLASS_ID,
                         reinterpret_cast<DWORD_PTR>(naming.get())))
    return false;
  static_cast<void>(naming.release());  // the subclass owns it until the window goes
  return true;
}

}  // namespace win
