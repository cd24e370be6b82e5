/*
 * Puts name and role annotations on controls through the annotation service, and takes them off
 * again. Annotate records each control in annotated_ before setting anything, so a refused
 * annotation is cleared and dropped again. Clear, which the destructor runs, clears every recorded
 * control. StandardRole asks the control's own standard object for its role, so a role is
 * annotated only where it differs.
 */
#include "win/AccessibleAnnotation.h"

#include <iterator>

#include "win/AccessibleIds.h"

namespace win {

namespace {

using Microsoft::WRL::ComPtr;

// These are the two properties Annotate may set, so ClearOne removes whichever of them was set.
const MSAAPROPID ANNOTATED[] = {ACC_NAME_PROPERTY, ACC_ROLE_PROPERTY};

}  // namespace

long StandardRole(HWND control) {
  ComPtr<IAccessible> standard;
  if (FAILED(CreateStdAccessibleObject(control, OBJID_CLIENT, __uuidof(IAccessible),
                                       reinterpret_cast<void**>(standard.GetAddressOf()))) ||
      !standard)
    return 0;
  VARIANT self{};
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  VARIANT role;
  VariantInit(&role);
  long own = 0;
  if (standard->get_accRole(self, &role) == S_OK && V_VT(&role) == VT_I4) own = V_I4(&role);
  VariantClear(&role);
  return own;
}

AccessibleAnnotations::AccessibleAnnotations() {
  CoCreateInstance(ACC_PROP_SERVICES_CLSID, nullptr, CLSCTX_INPROC_SERVER, ACC_PROP_SERVICES_IID,
                   reinterpret_cast<void**>(service_.GetAddressOf()));
}

AccessibleAnnotations::~AccessibleAnnotations() { Clear(); }

bool AccessibleAnnotations::Annotate(HWND control, const std::wstring& name, long role) {
  if (!service_ || !control) return false;
  annotated_.push_back(control);  // cleared below when refused
  bool done = SUCCEEDED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                                 ACC_NAME_PROPERTY, name.c_str()));
  // A role of 0, or one equal to the standard role, is left unset, and only the name is annotated.
  if (done && role != 0 && StandardRole(control) != role) {
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = role;
    done = SUCCEEDED(service_->SetHwndProp(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                           ACC_ROLE_PROPERTY, value));
  }
  if (done) return true;
  // A refused role leaves the name already set, so both are cleared before the control is taken
  // off the list.
  ClearOne(control);
  annotated_.pop_back();
  return false;
}

void AccessibleAnnotations::Clear() {
  for (HWND control : annotated_) ClearOne(control);
  annotated_.clear();
}

void AccessibleAnnotations::ClearOne(HWND control) {
  service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, ANNOTATED,
                           static_cast<int>(std::size(ANNOTATED)));
}

}  // namespace win
