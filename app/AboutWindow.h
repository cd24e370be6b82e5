// AboutWindow: a small box with the picture and the tool's name, shown modally
// and created anew for every showing.
#pragma once

#include <windows.h>

#include "app/BaseWindow.h"
#include "app/Picture.h"
#include "win/Dpi.h"

class AboutWindow : public BaseWindow<AboutWindow> {
 public:
  static constexpr const char* CLASS_NAME = "TuvalenAboutWindow";

  // Creates the window (248 x 304 at (50, 50) at 96 DPI, scaled to the DPI
  // of its monitor; no title, no owner) and runs until the user closes it;
  // the thread's other windows take no input meanwhile.
  void ShowModal();

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  void LoadPictureForDpi();

  UINT dpi_ = win::BASE_DPI;  // as in MainWindow: the window's own, then WM_DPICHANGED's
  PictureBitmap picture_;
  bool closed_ = false;
};
