#include "ScreenText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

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
// A run of one colour that spans at least this share of the area's width (a
// row's) or height (a column's) is a line, not part of a glyph.
constexpr int LINE_SHARE_PERCENT = 80;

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
  const int width = read.area.right - read.area.left, height = read.area.bottom - read.area.top;
  if (read.pixels.empty()) return text;
  const auto at = [&](int x, int y) { return read.pixels[static_cast<size_t>(y) * width + x]; };
  const auto standsOut = [&](COLORREF colour) {
    return ContrastRatio(colour, text.background) >= GLYPH_CONTRAST;
  };

  // Lines are no glyphs: a run of one colour along a row or a column that
  // spans most of the area is a frame, a rule or a grid line.
  std::vector<bool> line(read.pixels.size(), false);
  const auto markRuns = [&](int lines, int length, auto pixelAt, auto mark) {
    const int longest = std::max(4, length * LINE_SHARE_PERCENT / 100);
    for (int i = 0; i < lines; ++i) {
      for (int start = 0; start < length;) {
        int end = start + 1;
        while (end < length && pixelAt(i, end) == pixelAt(i, start)) ++end;
        if (end - start >= longest && standsOut(pixelAt(i, start)))
          for (int j = start; j < end; ++j) mark(i, j);
        start = end;
      }
    }
  };
  markRuns(
      height, width, [&](int y, int x) { return at(x, y); },
      [&](int y, int x) { line[static_cast<size_t>(y) * width + x] = true; });
  markRuns(
      width, height, [&](int x, int y) { return at(x, y); },
      [&](int x, int y) { line[static_cast<size_t>(y) * width + x] = true; });

  // The text's colour is what its glyph pixels show as a whole: ordered by
  // how far they stand out, the colour that a quarter of them reach. Strokes
  // are drawn in the text's ink with anti-aliased blends beside them (a thin
  // stroke can be one column of ink and one of blend); a few pixels of
  // something else in the area cannot make it.
  std::vector<COLORREF> glyphs;
  for (size_t i = 0; i < read.pixels.size(); ++i)
    if (!line[i] && standsOut(read.pixels[i])) glyphs.push_back(read.pixels[i]);
  text.glyphPixels = static_cast<int>(glyphs.size());
  if (!glyphs.empty()) {
    const auto quarter = glyphs.begin() + static_cast<std::ptrdiff_t>(glyphs.size() / 4);
    std::nth_element(glyphs.begin(), quarter, glyphs.end(), [&](COLORREF a, COLORREF b) {
      return ContrastRatio(a, text.background) > ContrastRatio(b, text.background);
    });
    text.glyph = *quarter;
  }
  text.contrast = ContrastRatio(text.glyph, text.background);
  return text;
}

std::string ColourText(COLORREF colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
  return text;
}

}  // namespace windowtest
