#include "win/Dpi.h"

namespace win {

namespace {

// A function of user32 looked up by name once; null where it is missing.
template <typename Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

// The frame's thickness on each side (left, top, right, bottom) at `dpi`.
RECT FrameAtDpi(DWORD style, DWORD exStyle, UINT dpi) {
  static const auto adjustForDpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT rect{};
  if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, dpi))
    return {-rect.left, -rect.top, rect.right, rect.bottom};
  // Without it the system's metrics are those of its own DPI: scaled from there.
  rect = {};
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
  const UINT system = SystemDpi();
  return {MulDiv(-rect.left, dpi, system), MulDiv(-rect.top, dpi, system), MulDiv(rect.right, dpi, system),
          MulDiv(rect.bottom, dpi, system)};
}

}  // namespace

int ScaleToDpi(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), BASE_DPI); }

UINT SystemDpi() {
  static const auto getDpiForSystem = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (getDpiForSystem) return getDpiForSystem();
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : BASE_DPI;
}

UINT WindowDpi(HWND window) {
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  const UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  return dpi ? dpi : SystemDpi();
}

int SystemMetricAtDpi(int metric, UINT dpi) {
  static const auto forDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
  if (forDpi) return forDpi(metric, dpi);
  return MulDiv(GetSystemMetrics(metric), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

SIZE OuterSizeAtDpi(SIZE outerAt96, DWORD style, DWORD exStyle, UINT dpi) {
  const RECT frameAt96 = FrameAtDpi(style, exStyle, BASE_DPI);
  const RECT frame = FrameAtDpi(style, exStyle, dpi);
  const int clientWidth = outerAt96.cx - frameAt96.left - frameAt96.right;
  const int clientHeight = outerAt96.cy - frameAt96.top - frameAt96.bottom;
  return {ScaleToDpi(clientWidth, dpi) + frame.left + frame.right,
          ScaleToDpi(clientHeight, dpi) + frame.top + frame.bottom};
}

void ScaleFrameWithDpi(HWND window) {
  static const auto enable = User32Function<EnableNonClientDpiScalingFunction>("EnableNonClientDpiScaling");
  if (enable) enable(window);
}

}  // namespace win
