// The main and about windows in Windows' high-contrast mode, which Wine
// cannot switch on: its SPI_GETHIGHCONTRAST always answers "off" and it does
// not implement SPI_SETHIGHCONTRAST (measured). So the skinning library (its
// test build, whose call log shows the program's calls) is mapped here with
// a resolver that hands it a SystemParametersInfoW answering the mode as the
// test says and passing every other question to the system. A switch is
// announced as Windows announces it, to the top-level windows: the setting's
// change (WM_SETTINGCHANGE with SPI_SETHIGHCONTRAST) and the system colours'
// (WM_SYSCOLORCHANGE).
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstring>

#include "MainWindowTexts.h"
#include "ScreenText.h"
#include "WindowTestSupport.h"
#include "app/MainWindow.h"
#include "skin/CallAddress.h"
#include "skin/SkinAttach.h"
#include "skin/SkinImage.h"
#include "skin/SkinScheme.h"
#include "ui/MainControls.h"

using namespace windowtest;

namespace {

bool g_highContrast = false;

BOOL WINAPI AnsweringSystemParametersInfoW(UINT action, UINT number, void* data, UINT update) {
  if (action == SPI_GETHIGHCONTRAST && data) {
    auto* contrast = static_cast<HIGHCONTRASTW*>(data);
    contrast->dwFlags = HCF_AVAILABLE | (g_highContrast ? HCF_HIGHCONTRASTON : 0);
    contrast->lpszDefaultScheme = nullptr;
    return TRUE;
  }
  return SystemParametersInfoW(action, number, data, update);
}

// The resolver as the loader calls it: stdcall, three arguments.
DWORD_PTR WINAPI Resolver(const char* library, const char* name, DWORD_PTR) {
  return lstrcmpiA(library, "user32.dll") == 0 && std::strcmp(name, "SystemParametersInfoW") == 0
             ? reinterpret_cast<DWORD_PTR>(&AnsweringSystemParametersInfoW)
             : 0;
}

DWORD CallCount() { return static_cast<DWORD>(CallAddress(g_skinModule->FindExport("Lacquer_CallCount"))); }

COLORREF PixelOnScreen(HWND window, int x, int y) {
  const RECT at = ClientAreaOnScreen(window, {x, y, x + 1, y + 1});
  return ReadScreen(at).At(at.left, at.top);
}

// Where the window's and the list's own backgrounds show: below the list,
// and inside the empty part of the list.
COLORREF WindowBackground() {
  RECT client{};
  GetClientRect(ui::MainWindowHandle(), &client);
  return PixelOnScreen(ui::MainWindowHandle(), 4, client.bottom - 4);
}
COLORREF ListBackground() {
  RECT client{};
  HWND list = ui::Controls().超级列表框1;
  GetClientRect(list, &client);
  return PixelOnScreen(list, client.right / 2, client.bottom - 10);
}

void Repaint() {
  RedrawWindow(ui::MainWindowHandle(), nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpUntil([] { return false; }, 200);
}

// The window's texts in the system's colours, each readable: the system's
// own schemes, where Wine's stand in for a high-contrast one.
void ExpectSystemColours() {
  EXPECT_EQ(ColourText(WindowBackground()), ColourText(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColourText(ListBackground()), ColourText(GetSysColor(COLOR_WINDOW)));
  HWND list = ui::Controls().超级列表框1;
  EXPECT_EQ(SendMessageW(list, LVM_GETTEXTCOLOR, 0, 0), static_cast<LRESULT>(GetSysColor(COLOR_WINDOWTEXT)));
  for (const TextArea& area : MainWindowTextAreas(96, 2)) {
    const DrawnText text = ReadDrawnText(area.screen);
    EXPECT_GE(text.contrast, 4.5) << area.name << ": " << ColourText(text.glyph) << " on "
                                  << ColourText(text.background);
  }
  const DrawnText label = ReadDrawnText(ClientAreaOnScreen(ui::Controls().标签1, {0, 0, 72, 16}));
  EXPECT_EQ(ColourText(label.background), ColourText(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColourText(label.glyph), ColourText(GetSysColor(COLOR_WINDOWTEXT)));
}

void ExpectSkinColours() {
  SkinScheme scheme{};
  ASSERT_TRUE(ReadSkinScheme(SKIN_DATA, static_cast<std::uint32_t>(SKIN_DATA_SIZE), scheme));
  EXPECT_EQ(ColourText(WindowBackground()), ColourText(scheme.colour[SKIN_WINDOW_BACKGROUND]));
  EXPECT_EQ(ColourText(ListBackground()), ColourText(scheme.colour[SKIN_LIST_BACKGROUND]));
}

TEST(HighContrast, MadeInItThenSwitchedOffAndOnWhileRunning) {
  OleInitialize(nullptr);
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  SkinStartupCreate();
  ASSERT_TRUE(g_skinModule->Load({SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE},
                                 reinterpret_cast<std::uintptr_t>(&Resolver)));

  g_highContrast = true;
  static MainWindow window;  // never destroyed: that ends the process
  ASSERT_TRUE(window.Create(SW_SHOW));
  EXPECT_EQ(CallCount(), 2u) << "the program still hands the skin over and sets the opacity";
  FillListRows(2);
  Repaint();
  {
    SCOPED_TRACE("made in high-contrast mode");
    ExpectSystemColours();
  }

  HWND main = ui::MainWindowHandle();
  // Each way Windows announces a switch is enough on its own.
  const struct {
    const char* name;
    UINT message;
    WPARAM wParam;
  } announcements[] = {{"WM_SETTINGCHANGE", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST},
                       {"WM_SYSCOLORCHANGE", WM_SYSCOLORCHANGE, 0}};
  for (const auto& announced : announcements) {
    SCOPED_TRACE(std::string("announced by ") + announced.name);
    g_highContrast = false;
    SendMessageW(main, announced.message, announced.wParam, 0);
    Repaint();
    {
      SCOPED_TRACE("switched off");
      ExpectSkinColours();
    }
    g_highContrast = true;
    SendMessageW(main, announced.message, announced.wParam, 0);
    Repaint();
    {
      SCOPED_TRACE("switched on while running");
      ExpectSystemColours();
    }
  }

  // The focused list keeps its ring, in the system's highlight colour.
  HWND list = ui::Controls().超级列表框1;
  SetForegroundWindow(main);
  SetFocus(list);
  Repaint();
  RECT edge{};
  GetWindowRect(list, &edge);
  MapWindowPoints(HWND_DESKTOP, main, reinterpret_cast<POINT*>(&edge), 2);
  EXPECT_EQ(ColourText(PixelOnScreen(main, edge.left - 2, (edge.top + edge.bottom) / 2)),
            ColourText(GetSysColor(COLOR_HIGHLIGHT)));
}

}  // namespace
