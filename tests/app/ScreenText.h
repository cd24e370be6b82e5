// Reading texts as they are drawn: the screen's pixels in a rectangle, and
// how well the text there stands out from what it stands on.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace windowtest {

// The contrast ratio of two colours (WCAG 2): from 1 (the same light) to 21
// (black on white). Text needs at least 4.5 to be read with weak sight.
double ContrastRatio(COLORREF a, COLORREF b);

// The pixels of a screen rectangle, as 0x00BBGGRR, row by row.
struct ScreenPixels {
  RECT area{};
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const;  // screen coordinates inside `area`
};
ScreenPixels ReadScreen(RECT area);
// A rectangle of a window's client area, in screen coordinates.
RECT ClientAreaOnScreen(HWND window, RECT client);

// A text as drawn in an area: what it stands on (the area's most frequent
// colour), its glyph pixels (those that stand out from that, but for lines
// of one colour across most of the area: frames, rules, grid lines), the
// glyphs' colour (the one most glyph pixels have, not the single pixel that
// stands out most) and its contrast, and how many glyph pixels there are, so
// an area without text shows.
struct DrawnText {
  COLORREF background = 0;
  COLORREF glyph = 0;
  double contrast = 1.0;
  int glyphPixels = 0;
};
DrawnText ReadDrawnText(RECT screenArea);

// "RRGGBB", for messages.
std::string ColourText(COLORREF colour);

}  // namespace windowtest
