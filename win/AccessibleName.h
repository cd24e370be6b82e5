// A name and a role for screen readers, for a control whose own text does not
// say what it is (a list view has none, an editable combo box shows only its
// value), where the system offers no annotation service
// (AccessibleAnnotation.h): the way taken under Wine.
//
// A screen reader asks a window for its accessible object with WM_GETOBJECT
// (OBJID_CLIENT), from its own process. The window answers with the system's
// standard object for it (CreateStdAccessibleObject), wrapped so that the
// name and the role of the window itself are the given ones; everything else
// (value, state, children, places, actions, every interface the standard
// object answers for) is the standard object's. The
// answer goes through LresultFromObject, which the system carries to the
// asking process, so the object lives in the window's thread (a
// single-threaded apartment: COM or OLE must be initialised there).
//
// Measured under Wine 8.0: IAccPropServices (the system's own way of
// annotating a window) is made but refuses every annotation (E_NOTIMPL); a label is looked up only for edit
// controls, so the edit field of a combo box has no name and the combo box is
// named by its text; the standard object's role is ROLE_SYSTEM_CLIENT for
// everything but an edit field. Hence this answer where the service is
// missing. On Windows the service is taken instead: a control that answers
// WM_GETOBJECT itself counts as one with accessibility of its own, which
// hides the list view's own support (its grid, headers and cells) from UI
// Automation. In a static link the import library's
// IID_IAccessible is a jump into the DLL, not the interface id: the code
// takes __uuidof(IAccessible).
#pragma once

#include <windows.h>

#include <oleacc.h>
#include <wrl/client.h>

#include <optional>
#include <string>

namespace win {

// The answer to WM_GETOBJECT for `window`: an accessible object named `name`
// in the role `role` (ROLE_SYSTEM_LIST, ...) when the message asks for the
// client area; nothing for any other object, or when no object could be made,
// and the message then goes on to the window's own procedure. Throws nothing:
// it is called from window procedures.
std::optional<LRESULT> AnswerAccessibleObject(HWND window, WPARAM wParam, LPARAM lParam,
                                              const std::wstring& name, long role) noexcept;

// The standard object `standard` of `window`, named `name` in the role
// `role` as above. Throws std::bad_alloc.
Microsoft::WRL::ComPtr<IAccessible> NamedStandardObject(HWND window, IAccessible* standard,
                                                        const std::wstring& name, long role);

// Subclasses `window` so that it answers WM_GETOBJECT as above, for as long
// as it lives. For a window with few messages: each message passes the
// system's subclass lookup (a window that is subclassed by hand calls
// AnswerAccessibleObject itself). Main thread of the window.
bool NameForScreenReaders(HWND window, std::wstring name, long role);

}  // namespace win
