#include "ScreenText.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "win/UniqueHandle.h"

namespace windowtest {

namespace {

double Luminance(COLORREF colour) {
  const auto channel = [](int value) {
    const double share = value / 255.0;
    return share <= 0.03928 ? share / 12.92 : std::pow((share + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(GetRValue(colour)) + 0.7152 * channel(GetGValue(colour)) +
         0.0722 * channel(GetBValue(colour));
}

// Pixels that stand out at least this much from the background count as
// glyph pixels (anti-aliased edges fade below it).
constexpr double GLYPH_CONTRAST = 1.5;

}  // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
  double lighter = Luminance(a), darker = Luminance(b);
  if (lighter < darker) std::swap(lighter, darker);
  return (lighter + 0.05) / (darker + 0.05);
}

COLORREF ScreenPixels::At(int x, int y) const {
  const int width = area.right - area.left;
  return pixels[static_cast<size_t>((y - area.top) * width + (x - area.left))];
}

ScreenPixels ReadScreen(RECT area) {
  ScreenPixels read;
  read.area = area;
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return read;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  win::UniqueHandle<HBITMAP, win::CloseWith<DeleteObject>> bitmap(
      CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  win::UniqueHandle<HDC, win::CloseWith<DeleteDC>> memory(CreateCompatibleDC(nullptr));
  if (!bitmap || !memory || !bits) return read;
  HGDIOBJ previous = SelectObject(memory.get(), bitmap.get());
  HDC screen = GetDC(nullptr);
  BitBlt(memory.get(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  ReleaseDC(nullptr, screen);
  SelectObject(memory.get(), previous);
  GdiFlush();
  const auto* bgrx = static_cast<const DWORD*>(bits);
  read.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < read.pixels.size(); ++i) {
    const DWORD pixel = bgrx[i];  // 0x00RRGGBB in memory order B, G, R, X
    read.pixels[i] = RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
  }
  return read;
}

RECT ClientAreaOnScreen(HWND window, RECT client) {
  MapWindowPoints(window, HWND_DESKTOP, reinterpret_cast<POINT*>(&client), 2);
  return client;
}

DrawnText ReadDrawnText(RECT screenArea) {
  const ScreenPixels read = ReadScreen(screenArea);
  std::map<COLORREF, int> counts;
  for (COLORREF pixel : read.pixels) ++counts[pixel];
  DrawnText text;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) {
      most = count;
      text.background = colour;
    }
  }
  text.glyph = text.background;
  for (const auto& [colour, count] : counts) {
    const double contrast = ContrastRatio(colour, text.background);
    if (contrast >= GLYPH_CONTRAST) text.glyphPixels += count;
    if (contrast > text.contrast) {
      text.contrast = contrast;
      text.glyph = colour;
    }
  }
  return text;
}

std::string ColourText(COLORREF colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

}  // namespace windowtest
