// A top-level test window with the kinds of control the program's windows
// have: a group box with a label and an edit inside it (children of the group
// box), a label and a button beside it, and a report list view.
#pragma once

#include <windows.h>

struct SkinTestWindow {
  HWND window = nullptr;
  HWND groupBox = nullptr, labelInGroup = nullptr, editInGroup = nullptr;
  HWND label = nullptr, button = nullptr, list = nullptr;
};

// Creates the window hidden. With `skinFirst`, SkinWindow(window, alpha) runs
// first thing in its creation event, before the controls exist, as the
// program's windows do; otherwise the caller skins it afterwards.
SkinTestWindow CreateSkinTestWindow(bool skinFirst, int alpha = 255);

// Shows the window, paints it and everything in it, and lets paint messages run.
void ShowAndPaint(HWND window);

// The colour on screen at a client point of `window`, as 0x00BBGGRR.
COLORREF PixelAt(HWND window, int x, int y);
