// Names (and roles) for screen readers given to controls through the system's
// annotation service (IAccPropServices, dynamic annotation): the control keeps
// its own accessible object, and with it whatever the system knows of it (a
// list view's grid, column headers and cells for UI Automation), and only
// the annotated properties of the control itself change. The program then
// leaves WM_GETOBJECT to the control.
//
// The service is made with CoCreateInstance in the window's thread (COM or
// OLE initialised there). Where it cannot be made or refuses an annotation
// (measured under Wine 8.0: it is made, and refuses every annotation with
// E_NOTIMPL), Annotate says so and the caller names the control with its own
// answer to WM_GETOBJECT (AccessibleName.h).
#pragma once

#include <windows.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <string>
#include <vector>

namespace win {

// The role the control's standard accessible object gives it; 0 when it
// cannot be told.
long StandardRole(HWND control);

class AccessibleAnnotations {
 public:
  // Makes the service, where the system has one.
  AccessibleAnnotations();
  // Clears every annotation made.
  ~AccessibleAnnotations();
  AccessibleAnnotations(const AccessibleAnnotations&) = delete;
  AccessibleAnnotations& operator=(const AccessibleAnnotations&) = delete;

  // Gives the client object of `control` the name `name`, and the role
  // `role` where the control's own role is another. True when done; false
  // when there is no service or it refused, and then nothing of it stays on
  // the control.
  bool Annotate(HWND control, const std::wstring& name, long role);
  // Takes every annotation off again: at the latest when the window that
  // holds the controls is destroyed (its WM_DESTROY, while they exist).
  void Clear();

 private:
  void ClearOne(HWND control);

  Microsoft::WRL::ComPtr<IAccPropServices> service_;
  std::vector<HWND> annotated_;
};

}  // namespace win
