// Move-only owners of the COM resources the automation boundary handles: an
// interface reference and a VARIANT (which also owns any BSTR it holds, so no
// BSTR ever lives outside one).
#pragma once

#include <windows.h>
#include <oleauto.h>

#include <string_view>
#include <utility>

namespace regex {

// One reference to a COM interface. Share() hands out one more reference to
// the same instance; nothing else copies.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : p_(adopted) {}  // takes over a reference already held
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }

  ComPtr Share() const {
    if (p_) p_->AddRef();
    return ComPtr(p_);
  }
  void Reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }
  T* Get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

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
