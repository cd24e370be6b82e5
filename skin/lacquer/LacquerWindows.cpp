// Skinned windows: each window of a skinned tree is subclassed once; its
// procedure answers the colour questions its controls ask (WM_CTLCOLOR*) and,
// for the top-level window, erases the background with the skin. Controls
// that appear later are caught through WM_PARENTNOTIFY (sent up the whole
// chain of parents) and by a fresh look when the window is shown, so
// controls inside a group box are coloured too.
//
// A list view shows the keyboard focus only on a focused row, so an empty
// list with the focus looks like one without. The skin rings a focused list
// view in the group caption's colour, in the margin of its parent around it:
// the parent paints the ring with its background, so the list's own
// scrolling never moves it. The ring's width and its gap are figures at
// 96 DPI, scaled to the DPI of the top-level window: its own when it is
// skinned, then what WM_DPICHANGED says. A selected row of a focused list
// view is drawn in the window's own colours (custom draw), not in the
// system's highlight, whose white on blue is too faint to read.
//
// In Windows' high-contrast mode the skin gives way to the system's colours:
// it leaves the colour questions and the backgrounds to the windows' own
// procedures and gives list views the system's colours (the ring stays, in
// the system's highlight colour). The mode is read when a skin is attached
// and again whenever a skinned top-level window hears that the setting or
// the system's colours changed.
#include "skin/lacquer/Lacquer.h"

#include <commctrl.h>

namespace lacquer {

namespace {

constexpr int MAX_WINDOWS = 512;

struct Subclass {
  HWND window;
  WNDPROC previous;
  bool unicode;
  bool root;      // a window given to Lacquer_SetWindowAlpha
  bool groupBox;  // draws only its frame and caption: its inside is ours to fill
  UINT dpi;       // a root's: what the skin's figures below it are scaled to
};
Subclass g_windows[MAX_WINDOWS];
int g_windowCount;

Subclass* Find(HWND window) {
  for (int i = 0; i < g_windowCount; ++i) {
    if (g_windows[i].window == window) return &g_windows[i];
  }
  return nullptr;
}

bool ClassIs(HWND window, const char* name) {
  char found[32];
  return GetClassNameA(window, found, sizeof found) > 0 && lstrcmpiA(found, name) == 0;
}

bool IsGroupBox(HWND window) {
  return ClassIs(window, "Button") && (GetWindowLongA(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}

bool IsListView(HWND window) { return ClassIs(window, WC_LISTVIEWA); }

// The skin's own colours show: a skin is attached and high contrast is off.
bool SkinShows() { return g_skin.attached && !g_skin.givenWay; }

// The DPI of `window`'s monitor where the system can tell (Windows 10), else
// the system's. Looked up by name: the library must map on Windows 7 too.
UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  HMODULE user32 = GetModuleHandleA("user32.dll");
  const auto getDpiForWindow = user32 ? reinterpret_cast<GetDpiForWindowFunction>(reinterpret_cast<void*>(
                                            GetProcAddress(user32, "GetDpiForWindow")))
                                      : nullptr;
  UINT dpi = getDpiForWindow ? getDpiForWindow(window) : 0;
  if (dpi == 0) {
    HDC screen = GetDC(nullptr);
    dpi = screen ? static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY)) : 0;
    if (screen) ReleaseDC(nullptr, screen);
  }
  return dpi ? dpi : BASE_DPI;
}

// The ring around a list view, in its parent's client coordinates: at 96 DPI
// one pixel of background between the list's border and a ring two pixels
// wide, scaled to the DPI of the list's top-level window.
constexpr int RING_GAP = 1;
constexpr int RING_WIDTH = 2;

struct RingSize {
  int gap, width;
};

RingSize RingSizeFor(HWND list) {
  const Subclass* root = Find(GetAncestor(list, GA_ROOT));
  const int dpi = static_cast<int>(root && root->dpi ? root->dpi : BASE_DPI);
  return {MulDiv(RING_GAP, dpi, BASE_DPI), MulDiv(RING_WIDTH, dpi, BASE_DPI)};
}

RECT FocusRing(HWND list, RingSize size) {
  RECT ring;
  GetWindowRect(list, &ring);
  MapWindowPoints(HWND_DESKTOP, GetParent(list), reinterpret_cast<POINT*>(&ring), 2);
  InflateRect(&ring, size.gap + size.width, size.gap + size.width);
  return ring;
}

// Draws the ring while the parent erases its background, when the focus is
// on a list view of its own: in the group caption's colour, or the system's
// highlight while the skin gives way.
void DrawFocusRing(HWND parent, HDC dc) {
  HWND focus = GetFocus();
  HBRUSH brush = g_skin.givenWay ? GetSysColorBrush(COLOR_HIGHLIGHT) : g_skin.brush[SKIN_GROUP_TEXT];
  if (!focus || !brush || GetParent(focus) != parent || !IsListView(focus)) return;
  const RingSize size = RingSizeFor(focus);
  RECT ring = FocusRing(focus, size);
  for (int i = 0; i < size.width; ++i) {
    FrameRect(dc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
}

// The parent paints the ring anew (or no ring) once the focus has moved.
void RepaintFocusRing(HWND list) {
  RECT ring = FocusRing(list, RingSizeFor(list));
  RedrawWindow(GetParent(list), &ring, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void ColourList(HWND list) {
  const COLORREF background =
      g_skin.givenWay ? GetSysColor(COLOR_WINDOW) : g_skin.scheme.colour[SKIN_LIST_BACKGROUND];
  const COLORREF text =
      g_skin.givenWay ? GetSysColor(COLOR_WINDOWTEXT) : g_skin.scheme.colour[SKIN_LIST_TEXT];
  SendMessageA(list, LVM_SETBKCOLOR, 0, background);
  SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, background);
  SendMessageA(list, LVM_SETTEXTCOLOR, 0, text);
}

// A list view's custom drawing, after its parent's own answer: a selected
// row of the focused list takes the window's text on the window's
// background (every cell of it: the row is selected whole).
LRESULT ColourSelectedRow(NMLVCUSTOMDRAW& draw, LRESULT answer) {
  const DWORD stage = draw.nmcd.dwDrawStage;
  if (stage == CDDS_PREPAINT) return answer | CDRF_NOTIFYITEMDRAW;
  if (stage != CDDS_ITEMPREPAINT && stage != (CDDS_ITEMPREPAINT | CDDS_SUBITEM)) return answer;
  HWND list = draw.nmcd.hdr.hwndFrom;
  if (GetFocus() != list) return answer;  // the system's own quiet grey reads well
  const int row = static_cast<int>(draw.nmcd.dwItemSpec);
  if (!(SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_SELECTED) & LVIS_SELECTED)) return answer;
  draw.nmcd.uItemState &= ~CDIS_SELECTED;
  draw.clrText = g_skin.scheme.colour[SKIN_WINDOW_TEXT];
  draw.clrTextBk = g_skin.scheme.colour[SKIN_WINDOW_BACKGROUND];
  return answer | CDRF_NEWFONT | CDRF_NOTIFYSUBITEMDRAW;
}

LRESULT CallPrevious(const Subclass& self, UINT message, WPARAM wParam, LPARAM lParam) {
  return self.unicode ? CallWindowProcW(self.previous, self.window, message, wParam, lParam)
                      : CallWindowProcA(self.previous, self.window, message, wParam, lParam);
}

// Text and background of a control, by the colour message it sent.
LRESULT ColourControl(UINT message, HDC dc, HWND control) {
  SkinRole text = SKIN_WINDOW_TEXT, background = SKIN_WINDOW_BACKGROUND;
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      text = SKIN_EDIT_TEXT;
      background = SKIN_EDIT_BACKGROUND;
      break;
    case WM_CTLCOLORBTN:
      text = SKIN_BUTTON_TEXT;
      background = SKIN_BUTTON_FACE;
      break;
    case WM_CTLCOLORSTATIC:
      if (IsGroupBox(control)) text = SKIN_GROUP_TEXT;
      break;
  }
  SetTextColor(dc, g_skin.scheme.colour[text]);
  SetBkColor(dc, g_skin.scheme.colour[background]);
  return reinterpret_cast<LRESULT>(g_skin.brush[background]);
}

LRESULT CALLBACK SkinnedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

void SubclassWindow(HWND window, bool root) {
  if (Subclass* known = Find(window)) {
    if (root && !known->root) known->dpi = WindowDpi(window);
    known->root = known->root || root;
    return;
  }
  if (g_windowCount == MAX_WINDOWS) return;  // beyond that, windows stay as they are
  if (IsListView(window)) ColourList(window);
  const bool unicode = IsWindowUnicode(window);
  const LONG_PTR procedure = reinterpret_cast<LONG_PTR>(&SkinnedProcedure);
  const LONG_PTR previous = unicode ? SetWindowLongPtrW(window, GWLP_WNDPROC, procedure)
                                    : SetWindowLongPtrA(window, GWLP_WNDPROC, procedure);
  if (!previous) return;
  g_windows[g_windowCount++] = {window,
                                reinterpret_cast<WNDPROC>(previous),
                                unicode,
                                root,
                                IsGroupBox(window),
                                root ? WindowDpi(window) : 0};
}

void Unsubclass(Subclass* entry) {
  const LONG_PTR previous = reinterpret_cast<LONG_PTR>(entry->previous);
  if (entry->unicode) {
    SetWindowLongPtrW(entry->window, GWLP_WNDPROC, previous);
  } else {
    SetWindowLongPtrA(entry->window, GWLP_WNDPROC, previous);
  }
  *entry = g_windows[--g_windowCount];
}

BOOL CALLBACK SubclassChild(HWND child, LPARAM) {
  SubclassWindow(child, false);
  return TRUE;
}

LRESULT CALLBACK SkinnedProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Subclass* entry = Find(window);
  if (!entry) return DefWindowProcA(window, message, wParam, lParam);  // cannot happen: ours are listed
  const Subclass self = *entry;
  switch (message) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX:
      if (SkinShows()) {
        return ColourControl(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      }
      break;
    case WM_ERASEBKGND:
      if (!g_skin.attached || !(self.root || self.groupBox)) break;
      if (!SkinShows()) {
        const LRESULT erased = CallPrevious(self, message, wParam, lParam);
        DrawFocusRing(window, reinterpret_cast<HDC>(wParam));
        return erased;
      }
      {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, g_skin.brush[SKIN_WINDOW_BACKGROUND]);
        DrawFocusRing(window, reinterpret_cast<HDC>(wParam));
      }
      return 1;
    case WM_NOTIFY: {
      const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
      if (SkinShows() && header && header->code == static_cast<UINT>(NM_CUSTOMDRAW) &&
          IsListView(header->hwndFrom)) {
        const LRESULT answer = CallPrevious(self, message, wParam, lParam);
        return ColourSelectedRow(*reinterpret_cast<NMLVCUSTOMDRAW*>(lParam), answer);
      }
      break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (g_skin.attached && IsListView(window)) {
        RepaintFocusRing(window);
        // The selected row changes colour with the focus.
        InvalidateRect(window, nullptr, FALSE);
      }
      break;
    case WM_DPICHANGED:
      if (self.root) entry->dpi = LOWORD(wParam);
      break;
    case WM_SETTINGCHANGE:
      if (self.root && g_skin.attached && wParam == SPI_SETHIGHCONTRAST) FollowContrastSetting();
      break;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // Also a change between high-contrast schemes, whose colours the lists take.
      if (self.root && g_skin.attached) {
        g_skin.givenWay = HighContrastOn();
        RepaintSkinnedWindows();
      }
      break;
    case WM_PARENTNOTIFY:
      if (LOWORD(wParam) == WM_CREATE) SubclassWindow(reinterpret_cast<HWND>(lParam), false);
      break;
    case WM_SHOWWINDOW:
      if (wParam && self.root) EnumChildWindows(window, SubclassChild, 0);
      break;
    case WM_NCDESTROY:
      Unsubclass(entry);
      break;
  }
  return CallPrevious(self, message, wParam, lParam);
}

}  // namespace

void SkinWindowTree(HWND root) {
  SubclassWindow(root, true);
  EnumChildWindows(root, SubclassChild, 0);
}

void RepaintSkinnedWindows() {
  for (int i = 0; i < g_windowCount; ++i) {
    if (IsListView(g_windows[i].window)) ColourList(g_windows[i].window);
  }
  for (int i = 0; i < g_windowCount; ++i) {
    if (g_windows[i].root) {
      RedrawWindow(g_windows[i].window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
  }
}

bool HighContrastOn() {
  HIGHCONTRASTW contrast;
  contrast.cbSize = sizeof contrast;
  contrast.dwFlags = 0;
  contrast.lpszDefaultScheme = nullptr;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

void FollowContrastSetting() {
  const bool on = HighContrastOn();
  if (on == g_skin.givenWay) return;
  g_skin.givenWay = on;
  RepaintSkinnedWindows();
}

void RemoveAllSubclasses() {
  while (g_windowCount > 0) {
    Subclass* last = &g_windows[g_windowCount - 1];
    // A window subclassed again after us keeps its chain: only ours is undone.
    const LONG_PTR current = last->unicode ? GetWindowLongPtrW(last->window, GWLP_WNDPROC)
                                           : GetWindowLongPtrA(last->window, GWLP_WNDPROC);
    if (IsWindow(last->window) && current != reinterpret_cast<LONG_PTR>(&SkinnedProcedure)) {
      --g_windowCount;
      continue;
    }
    Unsubclass(last);
  }
}

}  // namespace lacquer
