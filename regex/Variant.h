// The move-only owner of a VARIANT at the automation boundary. Interface
// references are held in Microsoft::WRL::ComPtr.
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string_view>

namespace regex {

// One VARIANT, cleared when its owner goes; it owns any BSTR it holds, so no
// BSTR ever lives outside one.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  Variant(Variant&& other) noexcept : v_(other.v_) { VariantInit(&other.v_); }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v_);
      v_ = other.v_;
      VariantInit(&other.v_);
    }
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&v_); }

  static Variant Integer(LONG value) {
    Variant v;
    V_VT(&v.v_) = VT_I4;
    V_I4(&v.v_) = value;
    return v;
  }
  static Variant Boolean(bool value) {
    Variant v;
    V_VT(&v.v_) = VT_BOOL;
    V_BOOL(&v.v_) = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
  }
  // A string variant; stays empty if the string cannot be allocated.
  static Variant Text(std::wstring_view text) {
    Variant v;
    BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (s) {
      V_VT(&v.v_) = VT_BSTR;
      V_BSTR(&v.v_) = s;
    }
    return v;
  }

  // A deep copy: the string duplicated, an interface referenced once more.
  Variant Copy() const {
    Variant v;
    // The source is only read; the declaration just lacks the const.
    VariantCopy(&v.v_, const_cast<VARIANT*>(&v_));
    return v;
  }
  const VARIANT& Get() const { return v_; }
  // For an out parameter: cleared first, filled by the callee.
  VARIANT* Receive() {
    VariantClear(&v_);
    return &v_;
  }
  void Clear() { VariantClear(&v_); }

 private:
  VARIANT v_;
};

}  // namespace regex
