// The main and about windows at the DPI of the run: the test prefix's
// LogPixels, which tools/with-dpi.sh sets to 96, 144, 192 or 288 for one run
// each (TUVALEN_TEST_DPI names it; a run under another DPI fails at once).
// Every size and place, font and column is its figure at 96 DPI scaled
// (within a pixel), the skin's drawing scales with them, the picture stays
// sharp and every text stands out from what it stands on. Wine uses one DPI
// for every monitor and never sends WM_DPICHANGED, so the last test sends it
// itself, with a made-up DPI and rectangle.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "MainWindowTexts.h"
#include "ScreenText.h"
#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "app/ResourceIds.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"
#include "skin/SkinScheme.h"
#include "ui/ControlAccess.h"
#include "ui/ListColumns.h"
#include "ui/MainControls.h"

using namespace windowtest;

namespace {

UINT ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return static_cast<UINT>(dpi);
}

// The DPI this run is for; the screen's where no run names one.
UINT RunDpi() {
  const char* wanted = std::getenv("TUVALEN_TEST_DPI");
  return wanted ? static_cast<UINT>(std::atoi(wanted)) : ScreenDpi();
}

class DpiGuard : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(ScreenDpi(), RunDpi()) << "this run is meant for another DPI (TUVALEN_TEST_DPI)";
  }
};
const auto* const g_guard = ::testing::AddGlobalTestEnvironment(new DpiGuard);

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), 96); }

// An icon's colour image, its size as the area.
ScreenPixels IconPixels(HICON icon) {
  ScreenPixels read;
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return read;
  BITMAP bitmap{};
  GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
  read.area = {0, 0, bitmap.bmWidth, bitmap.bmHeight};
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = bitmap.bmWidth;
  format.bmiHeader.biHeight = -bitmap.bmHeight;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  read.pixels.resize(static_cast<size_t>(bitmap.bmWidth) * std::max(bitmap.bmHeight, 0L));
  HDC screen = GetDC(nullptr);
  GetDIBits(screen, info.hbmColor, 0, static_cast<UINT>(bitmap.bmHeight), read.pixels.data(), &format,
            DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return read;
}

constexpr DWORD MAIN_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD ABOUT_STYLE = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;

// The frame Windows gives a window of `style` at `dpi`, as the system
// reckons it: its width and height.
SIZE FrameAt(DWORD style, UINT dpi) {
  using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjust = reinterpret_cast<AdjustForDpi>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  RECT rect{};
  if (adjust) adjust(&rect, style, FALSE, WS_EX_CONTROLPARENT, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// A top-level window at `dpi` whose frame is (x, y, width, height) at 96 DPI:
// its place scaled, its client area at 96 DPI scaled within the frame of `dpi`.
void ExpectFrame(HWND window, DWORD style, UINT dpi, int x, int y, int width, int height) {
  const SIZE frameAt96 = FrameAt(style, 96), frame = FrameAt(style, dpi);
  ASSERT_GT(frame.cx + frame.cy, 0) << "no AdjustWindowRectExForDpi to check against";
  const int clientWidth = Scaled(width - frameAt96.cx, dpi),
            clientHeight = Scaled(height - frameAt96.cy, dpi);
  RECT outer{}, client{};
  GetWindowRect(window, &outer);
  GetClientRect(window, &client);
  EXPECT_NEAR(outer.left, Scaled(x, dpi), 1);
  EXPECT_NEAR(outer.top, Scaled(y, dpi), 1);
  EXPECT_NEAR(client.right, clientWidth, 1);
  EXPECT_NEAR(client.bottom, clientHeight, 1);
  EXPECT_NEAR(outer.right - outer.left, clientWidth + frame.cx, 1);
  EXPECT_NEAR(outer.bottom - outer.top, clientHeight + frame.cy, 1);
}

int FontPixels(HWND control) {
  LOGFONTW font{};
  HFONT handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (!handle || !GetObjectW(handle, sizeof font, &font)) return 0;
  return font.lfHeight < 0 ? -font.lfHeight : font.lfHeight;
}

// The main window's controls with their figures at 96 DPI (a page list's
// height is its closed height).
struct Figure {
  const char* name;
  HWND control;
  int x, y, width, height;
  bool hasText;
};

std::vector<Figure> MainFigures() {
  const MainControls& c = ui::Controls();
  return {
      {"超级列表框1", c.超级列表框1, 8, 8, 560, 456, true},
      {"分组框1", c.分组框1, 576, 0, 136, 464, false},
      {"标签1", c.标签1, 16, 16, 72, 16, true},
      {"单选框电信", c.单选框电信, 16, 40, 88, 20, true},
      {"单选框联通", c.单选框联通, 16, 64, 88, 20, true},
      {"组合框1", c.组合框1, 8, 104, 56, 20, true},
      {"组合框2", c.组合框2, 72, 104, 56, 20, true},
      {"按钮1", c.按钮1, 8, 136, 120, 32, true},
      {"标签2", c.标签2, 8, 192, 120, 24, true},
      {"按钮3", c.按钮3, 8, 224, 120, 32, true},
      {"按钮5", c.按钮5, 8, 264, 120, 32, true},
      {"按钮4", c.按钮4, 8, 304, 120, 32, true},
      {"图片框1", c.图片框1, 16, 344, 104, 104, false},
  };
}

bool IsPageList(HWND control) {
  return control == ui::Controls().组合框1 || control == ui::Controls().组合框2;
}

// Every control's place, size and font, the page lists' drop-downs and the
// list's columns: the figures at 96 DPI scaled to `dpi`.
void ExpectMainControlsAt(UINT dpi) {
  for (const Figure& f : MainFigures()) {
    SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(dpi) + " DPI");
    ASSERT_NE(f.control, nullptr);
    const RECT r = RectInParent(f.control);
    EXPECT_NEAR(r.left, Scaled(f.x, dpi), 1);
    EXPECT_NEAR(r.top, Scaled(f.y, dpi), 1);
    EXPECT_NEAR(r.right - r.left, Scaled(f.width, dpi), 1);
    EXPECT_NEAR(r.bottom - r.top, Scaled(f.height, dpi), 1);
    if (!f.hasText) continue;
    if (IsPageList(f.control)) {
      // The largest size of the dialog font that keeps the box its height.
      EXPECT_GE(FontPixels(f.control), Scaled(9, dpi));
      EXPECT_LE(FontPixels(f.control), Scaled(12, dpi));
      // Made 220 pixels high with its list, scaled; the system takes a
      // little off as the box's font and field are set (23 pixels at 96 DPI
      // under Wine), never all of the scaling.
      RECT dropped{};
      SendMessageW(f.control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
      EXPECT_LE(dropped.bottom - dropped.top, Scaled(220, dpi) + 1) << "the page list's drop-down";
      EXPECT_GE(dropped.bottom - dropped.top, Scaled(170, dpi)) << "the page list's drop-down";
    } else {
      EXPECT_NEAR(FontPixels(f.control), Scaled(12, dpi), 1);
    }
  }
  HWND list = ui::Controls().超级列表框1;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  EXPECT_NEAR(FontPixels(header), Scaled(12, dpi), 1) << "the list's header";
  for (const ColumnHeading& heading : LIST_COLUMNS) {
    EXPECT_NEAR(SendMessageW(list, LVM_GETCOLUMNWIDTH, heading.column, 0), Scaled(heading.width, dpi), 1)
        << "column " << heading.column << " at " << dpi << " DPI";
  }
}

SkinScheme EmbeddedScheme() {
  SkinScheme scheme{};
  ReadSkinScheme(SKIN_DATA, static_cast<std::uint32_t>(SKIN_DATA_SIZE), scheme);
  return scheme;
}

// The focused list's ring, read leftwards from the list's left edge at its
// middle: the gap in the window's background, then the ring in the group
// caption's colour, then the background again.
void ExpectFocusRingAt(UINT dpi) {
  const SkinScheme scheme = EmbeddedScheme();
  HWND list = ui::Controls().超级列表框1;
  SetFocus(list);
  ASSERT_EQ(GetFocus(), list);
  UpdateWindow(ui::MainWindowHandle());
  RECT edge{};
  GetWindowRect(list, &edge);
  const int middle = (edge.top + edge.bottom) / 2;
  const int gap = Scaled(1, dpi), width = Scaled(2, dpi);
  const ScreenPixels strip = ReadScreen({edge.left - gap - width - 2, middle, edge.left, middle + 1});
  std::string seen;
  for (int x = edge.left - 1; x >= edge.left - gap - width - 2; --x)
    seen += strip.At(x, middle) == scheme.colour[SKIN_GROUP_TEXT] ? 'R' : '.';
  EXPECT_EQ(seen, std::string(gap, '.') + std::string(width, 'R') + "..")
      << "leftwards from the list at " << dpi << " DPI ('R': the ring's colour)";
}

class AtThisDpi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SkinStartupCreate();
    SkinStartupLoad();
    ShowSharedMainWindow();
    SetForegroundWindow(ui::MainWindowHandle());
  }
  const UINT dpi = RunDpi();
};

// The window's own icons (frame, taskbar, Alt+Tab), large and small, each the
// program's icon drawn for its size at `dpi`, not scaled from another.
void ExpectIconsAt(HWND window, UINT dpi) {
  const struct {
    const char* name;
    WPARAM kind;
    int size;
  } icons[] = {{"large", ICON_BIG, Scaled(32, dpi)}, {"small", ICON_SMALL, Scaled(16, dpi)}};
  for (const auto& one : icons) {
    SCOPED_TRACE(testing::Message() << "the " << one.name << " icon at " << dpi << " DPI");
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, one.kind, 0));
    ASSERT_NE(icon, nullptr);
    const HICON drawn =
        static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TUVALEN), IMAGE_ICON,
                                      one.size, one.size, LR_DEFAULTCOLOR));
    ASSERT_NE(drawn, nullptr);
    const ScreenPixels shown = IconPixels(icon), expected = IconPixels(drawn);
    DestroyIcon(drawn);
    EXPECT_EQ(shown.area.right, one.size);
    EXPECT_EQ(shown.area.bottom, one.size);
    EXPECT_TRUE(shown.pixels == expected.pixels) << "not the icon drawn for this size";
  }
}

TEST_F(AtThisDpi, MainWindowIsItsFiguresAt96Scaled) {
  ExpectFrame(ui::MainWindowHandle(), MAIN_STYLE, dpi, 50, 50, 726, 504);
  ExpectMainControlsAt(dpi);
  ExpectIconsAt(ui::MainWindowHandle(), dpi);
  // A page list is still 20 pixels high closed, scaled.
  for (HWND combo : {ui::Controls().组合框1, ui::Controls().组合框2}) {
    const RECT closed = RectInParent(combo);
    EXPECT_NEAR(closed.bottom - closed.top, Scaled(20, dpi), 1);
  }
}

TEST_F(AtThisDpi, TheSkinsFocusRingIsScaled) { ExpectFocusRingAt(dpi); }

// The sun's left edge, on a line 10 pixels (of the picture's 200) below its
// middle, clear of its rays, in a picture drawn at `scale` times its 200
// pixels with its top left at `origin` (screen): the pixels that lie between
// the background and the sun's yellow. Drawn from a drawing at least as
// large, only the edge's one or two blended pixels; stretched from a
// smaller one, a blurred ramp.
std::string SunEdge(POINT origin, double scale) {
  const int y = origin.y + static_cast<int>(68 * scale);
  const int from = origin.x + static_cast<int>(100 * scale), to = origin.x + static_cast<int>(125 * scale);
  const ScreenPixels line = ReadScreen({from, y, to, y + 1});
  const COLORREF background = line.At(from, y), sun = line.At(to - 1, y);
  std::string seen;
  for (int x = from; x < to; ++x) {
    const COLORREF pixel = line.At(x, y);
    seen += pixel == background ? '.' : pixel == sun ? 'S' : '+';
  }
  return seen;
}

int Blended(const std::string& edge) { return static_cast<int>(std::count(edge.begin(), edge.end(), '+')); }

TEST_F(AtThisDpi, AboutWindowIsItsFiguresAt96ScaledWithASharpPicture) {
  struct Seen {
    bool shown = false;
    std::string pictureEdge;
    RECT picture{}, label{};
    int labelFont = 0;
    RECT pictureAfter{}, labelAfter{};
    int labelFontAfter = 0;
    std::string pictureEdgeAfter;
  } seen;
  constexpr UINT MADE_UP_DPI = 168;
  Helper watcher([&] {
    HWND about = WaitForTopLevel("TuvalenAboutWindow", 3000, GetCurrentProcessId());
    if (!about) return;
    seen.shown = true;
    ExpectFrame(about, ABOUT_STYLE, dpi, 50, 50, 248, 304);
    HWND picture = GetDlgItem(about, ID_关于图片框1), label = GetDlgItem(about, ID_关于标签1);
    seen.picture = RectInParent(picture);
    seen.label = RectInParent(label);
    seen.labelFont = FontPixels(label);
    RECT box{};
    GetWindowRect(picture, &box);
    seen.pictureEdge = SunEdge({box.left, box.top}, dpi / 96.0);
    // Moved to a monitor of another DPI, it scales anew.
    RECT suggested{60, 40, 60 + Scaled(248, MADE_UP_DPI), 40 + Scaled(304, MADE_UP_DPI)};
    SendMessageW(about, WM_DPICHANGED, MAKEWPARAM(MADE_UP_DPI, MADE_UP_DPI),
                 reinterpret_cast<LPARAM>(&suggested));
    UpdateWindow(about);
    seen.pictureAfter = RectInParent(picture);
    seen.labelAfter = RectInParent(label);
    seen.labelFontAfter = FontPixels(label);
    GetWindowRect(picture, &box);
    seen.pictureEdgeAfter = SunEdge({box.left, box.top}, MADE_UP_DPI / 96.0);
    PostMessageW(about, WM_CLOSE, 0, 0);
  });
  SendMessageW(ui::Controls().按钮4, BM_CLICK, 0, 0);
  ASSERT_TRUE(watcher.Join(10000));
  ASSERT_TRUE(seen.shown);
  const struct {
    const char* name;
    RECT rect;
    int x, y, width, height;
    UINT dpi;
  } placed[] = {{"picture", seen.picture, 24, 16, 200, 200, dpi},
                {"label", seen.label, 24, 224, 208, 56, dpi},
                {"picture after WM_DPICHANGED", seen.pictureAfter, 24, 16, 200, 200, MADE_UP_DPI},
                {"label after WM_DPICHANGED", seen.labelAfter, 24, 224, 208, 56, MADE_UP_DPI}};
  for (const auto& p : placed) {
    EXPECT_NEAR(p.rect.left, Scaled(p.x, p.dpi), 1) << p.name;
    EXPECT_NEAR(p.rect.top, Scaled(p.y, p.dpi), 1) << p.name;
    EXPECT_NEAR(p.rect.right - p.rect.left, Scaled(p.width, p.dpi), 1) << p.name;
    EXPECT_NEAR(p.rect.bottom - p.rect.top, Scaled(p.height, p.dpi), 1) << p.name;
  }
  EXPECT_NEAR(seen.labelFont, Scaled(12, dpi), 1);
  EXPECT_NEAR(seen.labelFontAfter, Scaled(12, MADE_UP_DPI), 1);
  EXPECT_LE(Blended(seen.pictureEdge), 1) << "the sun's edge ('+': blended): " << seen.pictureEdge;
  EXPECT_LE(Blended(seen.pictureEdgeAfter), 1)
      << "the sun's edge after WM_DPICHANGED ('+': blended): " << seen.pictureEdgeAfter;
}

// Each text of the main window as drawn: the list's header and rows (the
// first selected, in the focused list), the labels, the line buttons' texts,
// the page lists' numbers and the buttons' captions.
TEST_F(AtThisDpi, EveryTextStandsOutFromWhatItStandsOn) {
  HWND list = ui::Controls().超级列表框1;
  FillListRows(2);
  SelectOnly(list, 0);
  SetFocus(list);
  UpdateWindow(ui::MainWindowHandle());
  PumpUntil([] { return false; }, 300);

  for (const TextArea& area : MainWindowTextAreas(dpi, 2)) {
    const DrawnText text = ReadDrawnText(area.screen);
    EXPECT_GE(text.glyphPixels, Scaled(4, dpi)) << area.name << ": no text drawn there";
    EXPECT_GE(text.contrast, 4.5) << area.name << ": " << ColourText(text.glyph) << " on "
                                  << ColourText(text.background);
  }
  SelectOnly(list, -1);
}

// The list's popup menu is the system's, drawn with its menu font for the
// DPI: each item at least as high as the dialog font with a little room.
TEST_F(AtThisDpi, PopupMenuItemsGrowWithTheDpi) {
  HWND list = ui::Controls().超级列表框1;
  while (controls::RowCount(list) < 1) controls::AppendEmptyRow(list);
  SelectOnly(list, 0);
  RECT item{};
  Helper watch([&] {
    HWND menu = WaitForTopLevel("#32768", 3000, GetCurrentProcessId());
    if (!menu) return;
    GetMenuItemRect(nullptr, reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0)), 0, &item);
    PostMessageW(ui::MainWindowHandle(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  // As the menu key asks for it.
  SendMessageW(ui::MainWindowHandle(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(-1, -1));
  ASSERT_TRUE(watch.Join(5000));
  SelectOnly(list, -1);
  EXPECT_GE(item.bottom - item.top, Scaled(12, dpi) + Scaled(2, dpi)) << "the first item's height";
}

// What the window does when Windows moves it to a monitor of another DPI.
TEST_F(AtThisDpi, WmDpiChangedTakesTheRectangleAndScalesEverythingAnew) {
  HWND main = ui::MainWindowHandle();
  RECT before{};
  GetWindowRect(main, &before);
  const UINT madeUp = dpi == 168 ? 120 : 168;
  RECT suggested{100, 60, 100 + 1000, 60 + 700};
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(madeUp, madeUp), reinterpret_cast<LPARAM>(&suggested));
  RECT taken{};
  GetWindowRect(main, &taken);
  EXPECT_EQ(taken.left, suggested.left);
  EXPECT_EQ(taken.top, suggested.top);
  EXPECT_EQ(taken.right, suggested.right);
  EXPECT_EQ(taken.bottom, suggested.bottom);
  ExpectMainControlsAt(madeUp);
  ExpectFocusRingAt(madeUp);
  ExpectIconsAt(main, madeUp);

  // And back, to the rectangle it had.
  SendMessageW(main, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&before));
  ExpectFrame(main, MAIN_STYLE, dpi, 50, 50, 726, 504);
  ExpectMainControlsAt(dpi);
  ExpectFocusRingAt(dpi);
  ExpectIconsAt(main, dpi);
}

}  // namespace
