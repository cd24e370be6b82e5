// Late-bound automation: members of a dispatch object reached by name
// (GetIDsOfNames, then Invoke). Every failure (no object, a member the class
// lacks, the member's own error) gives an empty result and nothing else, so
// callers go on with an empty variant, a null object, an empty text or 0.
#pragma once

#include <wrl/client.h>

#include <initializer_list>
#include <string>

#include "regex/Variant.h"

namespace regex {

// Reads a property or calls a method; `args` in the member's own order.
Variant InvokeMember(IDispatch* object, const wchar_t* name, std::initializer_list<VARIANT> args = {});
// Writes a property; false when the write failed.
bool PutMember(IDispatch* object, const wchar_t* name, const Variant& value);

// The object a variant refers to (one more reference), or null.
Microsoft::WRL::ComPtr<IDispatch> ObjectOf(const Variant& value);
// A variant as GBK text; the empty variant and anything not convertible give "".
std::string TextOf(const Variant& value);
// A variant as a number truncated towards zero, clamped to 32 bits; 0 if not a number.
int IntegerOf(const Variant& value);

}  // namespace regex
