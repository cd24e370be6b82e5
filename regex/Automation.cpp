#include "regex/Automation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "text/CodePage.h"

namespace regex {
namespace {

bool MemberId(IDispatch* object, const wchar_t* name, DISPID* id) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  return SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id));
}

}  // namespace

Variant InvokeMember(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> args) {
  Variant result;
  DISPID id;
  if (!object || !MemberId(object, name, &id)) return result;
  // Automation takes the arguments last to first. The copies are shallow: the
  // caller's guards keep owning what they hold.
  std::vector<VARIANT> reversed(args.begin(), args.end());
  std::reverse(reversed.begin(), reversed.end());
  DISPPARAMS params{};
  params.rgvarg = reversed.empty() ? nullptr : reversed.data();
  params.cArgs = static_cast<UINT>(reversed.size());
  // Property or method alike, as a script host calls it ("Item" is both).
  HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET,
                              &params, result.Receive(), nullptr, nullptr);
  if (FAILED(hr)) result.Clear();
  return result;
}

bool PutMember(IDispatch* object, const wchar_t* name, const Variant& value) {
  DISPID id;
  if (!object || !MemberId(object, name, &id)) return false;
  VARIANT arg = value.Get();  // shallow: `value` keeps owning it
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params{&arg, &named, 1, 1};
  return SUCCEEDED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &params, nullptr,
                                  nullptr, nullptr));
}

Microsoft::WRL::ComPtr<IDispatch> ObjectOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (V_VT(&v) != VT_DISPATCH) return nullptr;
  return V_DISPATCH(&v);  // one more reference
}

// (VariantChangeType only reads its source; its declaration lacks the const.)
std::string TextOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (V_VT(&v) == VT_BSTR) {
    if (!V_BSTR(&v)) return {};
    return text::WideToGbk(std::wstring_view(V_BSTR(&v), SysStringLen(V_BSTR(&v))));
  }
  if (V_VT(&v) == VT_EMPTY) return {};
  Variant converted;
  if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&v), 0, VT_BSTR))) return {};
  return TextOf(converted);
}

int IntegerOf(const Variant& value) {
  const VARIANT& v = value.Get();
  if (V_VT(&v) == VT_I4) return V_I4(&v);
  Variant converted;
  if (FAILED(VariantChangeType(converted.Receive(), const_cast<VARIANT*>(&v), 0, VT_R8))) return 0;
  double d = std::trunc(V_R8(&converted.Get()));
  if (std::isnan(d)) return 0;
  if (d <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (d >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(d);
}

}  // namespace regex
