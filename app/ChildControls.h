// Creating the child controls of the two windows, and the font they share.
#pragma once

#include <windows.h>

// A child control of `parent` at (x, y) relative to its client area.
HWND CreateChild(HWND parent, const char* className, const char* caption, DWORD style, int id, int x, int y,
                 int width, int height, DWORD exStyle = 0);

// The program's dialog font (CJK capable) at a pixel size, created once per
// size and kept for the run.
HFONT DialogFont(int pixelSize = 12);

// Controls inside a group box send their notifications to the group box; this
// hands them on to `target` so one window handles all its events.
void ForwardNotifications(HWND groupBox, HWND target);
