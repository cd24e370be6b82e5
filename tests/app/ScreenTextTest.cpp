// The measure the window tests read drawn texts with (ScreenText.h), on a
// window of its own that draws a text in a known colour, with or without a
// frame of another colour inside the area read: the text's colour is its
// glyphs' own, whatever else stands out there.
#include <windows.h>

#include <gtest/gtest.h>

#include "ScreenText.h"
#include "WindowTestSupport.h"

using namespace windowtest;

namespace {

constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF GREY = RGB(0x99, 0x99, 0x99);  // 2.8 on white
constexpr COLORREF NO_FRAME = 0xFFFFFFFF;

struct Drawing {
  COLORREF text;
  COLORREF frame;  // NO_FRAME: none
};
Drawing g_drawing{};

LRESULT CALLBACK DrawingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT client{};
  GetClientRect(window, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (g_drawing.frame != NO_FRAME) {
    HBRUSH frame = CreateSolidBrush(g_drawing.frame);
    RECT inside{2, 2, client.right - 2, client.bottom - 2};
    FrameRect(dc, &inside, frame);
    DeleteObject(frame);
  }
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ before = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, g_drawing.text);
  RECT text{8, 6, client.right - 8, client.bottom - 6};
  DrawTextW(dc, L"Tuvalen 1280", -1, &text, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  SelectObject(dc, before);
  DeleteObject(font);
  EndPaint(window, &paint);
  return 0;
}

// Grey text passes with no frame as little as with a dark one; dark text
// passes with any frame; the glyphs' colour is the text's own in each case.
TEST(TextContrastMeasure, IsTheGlyphsOwnColourWhateverFrameStandsOutNearby) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = DrawingProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TuvalenContrastDrawing";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 40, 40,
                                160, 32, nullptr, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  const struct {
    const char* name;
    Drawing drawing;
    bool readable;
  } cases[] = {
      {"grey text, dark frame", {GREY, BLACK}, false},   {"grey text, no frame", {GREY, NO_FRAME}, false},
      {"black text, grey frame", {BLACK, GREY}, true},   {"black text, black frame", {BLACK, BLACK}, true},
      {"black text, no frame", {BLACK, NO_FRAME}, true},
  };
  for (const auto& one : cases) {
    SCOPED_TRACE(one.name);
    g_drawing = one.drawing;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PumpUntil([] { return false; }, 200);
    RECT client{};
    GetClientRect(window, &client);
    const DrawnText text = ReadDrawnText(ClientAreaOnScreen(window, client));
    EXPECT_EQ(ColourText(text.background), ColourText(WHITE));
    EXPECT_EQ(ColourText(text.glyph), ColourText(one.drawing.text));
    EXPECT_GE(text.glyphPixels, 40) << "the text's pixels";
    if (one.readable)
      EXPECT_GE(text.contrast, 4.5);
    else
      EXPECT_LT(text.contrast, 4.5);
  }
  DestroyWindow(window);
}

}  // namespace
