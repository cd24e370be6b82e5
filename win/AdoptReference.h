// A ComPtr that takes over a reference the caller already owns (a new
// object's first one, or one handed across a thread). This toolchain's
// ComPtr::Attach adds a reference of its own, so the object would never go.
#pragma once

#include <wrl/client.h>

namespace win {

template <class Interface>
Microsoft::WRL::ComPtr<Interface> AdoptReference(Interface* owned) noexcept {
  Microsoft::WRL::ComPtr<Interface> adopted;
  *adopted.GetAddressOf() = owned;
  return adopted;
}

}  // namespace win
