// Display scaling. The program's sizes and places are figures at 96 DPI,
// scaled to the DPI of the window they belong to; the program declares itself
// aware of each monitor's DPI (its manifest), so Windows scales nothing for it.
//
// The DPI functions of Windows 10 are looked up by name when first needed, so
// the import table names none of them and the program still starts on
// Windows 7 and 8, where every window has the system's DPI.
#pragma once

#include <windows.h>

namespace win {

// The DPI at which the program's figures are given (100 %).
inline constexpr UINT BASE_DPI = 96;

// A figure given at 96 DPI, at `dpi`, to the nearest pixel.
int ScaleToDpi(int pixels, UINT dpi);

// The system's DPI: that of every window on Windows 7 and 8.
UINT SystemDpi();
// The DPI of the monitor `window` is on (GetDpiForWindow), else the system's.
UINT WindowDpi(HWND window);
// A system metric (an icon's size, ...) at `dpi` (GetSystemMetricsForDpi),
// else the system's figure scaled from the system's DPI.
int SystemMetricAtDpi(int metric, UINT dpi);
// The outer size of a top-level window of these styles whose outer size at
// 96 DPI is `outerAt96`: its client area at 96 DPI, scaled, plus its frame
// at `dpi`.
SIZE OuterSizeAtDpi(SIZE outerAt96, DWORD style, DWORD exStyle, UINT dpi);
// A window with a frame of its own, in its WM_NCCREATE: Windows 10 of 2016
// (per-monitor awareness of the first version) scales its caption and
// borders only when asked. Later ones do it themselves; earlier ones know
// one DPI only. Does nothing where the function is missing.
void ScaleFrameWithDpi(HWND window);

}  // namespace win
