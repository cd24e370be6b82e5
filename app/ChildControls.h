// Creating the child controls of the two windows, placing them for a DPI,
// and the font they share.
#pragma once

#include <windows.h>

// Where a control sits in its parent's client area, in pixels at 96 DPI.
struct ControlPlace {
  int x, y, width, height;
};

// A child control of `parent` at `place` scaled to `dpi`, with the dialog
// font for that DPI.
HWND CreateChild(HWND parent, const char* className, const char* caption, DWORD style, int id,
                 ControlPlace place, UINT dpi, DWORD exStyle = 0);

// Moves `control` to `place` scaled to `dpi`.
void PlaceChild(HWND control, ControlPlace place, UINT dpi);

// The program's dialog font (CJK capable) at a pixel size, created once per
// size and kept for the run.
HFONT DialogFont(int pixelSize);
// The dialog font at its size of 12 pixels at 96 DPI, scaled to `dpi`.
HFONT DialogFontAtDpi(UINT dpi);

// Controls inside a group box send their notifications to the group box; this
// hands them on to `target` so one window handles all its events.
void ForwardNotifications(HWND groupBox, HWND target);
