// The status line's whole text as a tip, while it is longer than the line
// shows. The line is small (120 x 24 at 96 DPI), and a caption such as a
// collection's that names the pages it could not fetch may run past it: the
// tip shows it whole when the mouse rests on the line. A text that fits has
// no tip. (A screen reader reads the line's whole text anyway.)
#pragma once

#include <windows.h>

#include "win/UniqueHandle.h"

class StatusTip {
 public:
  // Tips `line` (a static control with SS_NOTIFY, so that the mouse reaches
  // it), a child of `owner`'s window. Main thread.
  StatusTip(HWND owner, HWND line, UINT dpi);
  // Takes the line's subclass off: before the line is destroyed.
  ~StatusTip();
  StatusTip(const StatusTip&) = delete;
  StatusTip& operator=(const StatusTip&) = delete;

  // The tip's font and width follow the window's DPI.
  void SetDpi(UINT dpi);

 private:
  static LRESULT CALLBACK LineProcedure(HWND line, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);
  // The tip's text: the line's own when it does not fit, else none.
  void Refresh();

  HWND line_;
  win::UniqueHandle<HWND, win::CloseWith<DestroyWindow>> tip_;
};
