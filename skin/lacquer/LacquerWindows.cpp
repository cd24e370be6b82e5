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
// scrolling never moves it.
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

// The ring around a list view, in its parent's client coordinates: one pixel
// of background between the list's border and a ring two pixels wide.
constexpr int RING_GAP = 1;
constexpr int RING_WIDTH = 2;

RECT FocusRing(HWND list) {
  RECT ring;
  GetWindowRect(list, &ring);
  MapWindowPoints(HWND_DESKTOP, GetParent(list), reinterpret_cast<POINT*>(&ring), 2);
  InflateRect(&ring, RING_GAP + RING_WIDTH, RING_GAP + RING_WIDTH);
  return ring;
}

// Draws the ring while the parent erases its background, when the focus is
// on a list view of its own.
void DrawFocusRing(HWND parent, HDC dc) {
  HWND focus = GetFocus();
  HBRUSH brush = g_skin.brush[SKIN_GROUP_TEXT];
  if (!focus || !brush || GetParent(focus) != parent || !IsListView(focus)) return;
  RECT ring = FocusRing(focus);
  for (int i = 0; i < RING_WIDTH; ++i) {
    FrameRect(dc, &ring, brush);
    InflateRect(&ring, -1, -1);
  }
}

// The parent paints the ring anew (or no ring) once the focus has moved.
void RepaintFocusRing(HWND list) {
  RECT ring = FocusRing(list);
  RedrawWindow(GetParent(list), &ring, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void ColourList(HWND list) {
  const SkinScheme& scheme = g_skin.scheme;
  SendMessageA(list, LVM_SETBKCOLOR, 0, scheme.colour[SKIN_LIST_BACKGROUND]);
  SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, scheme.colour[SKIN_LIST_BACKGROUND]);
  SendMessageA(list, LVM_SETTEXTCOLOR, 0, scheme.colour[SKIN_LIST_TEXT]);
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
  g_windows[g_windowCount++] = {window, reinterpret_cast<WNDPROC>(previous), unicode, root,
                                IsGroupBox(window)};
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
      if (g_skin.attached) {
        return ColourControl(message, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      }
      break;
    case WM_ERASEBKGND:
      if (g_skin.attached && (self.root || self.groupBox)) {
        RECT client;
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, g_skin.brush[SKIN_WINDOW_BACKGROUND]);
        DrawFocusRing(window, reinterpret_cast<HDC>(wParam));
        return 1;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (g_skin.attached && IsListView(window)) RepaintFocusRing(window);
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
  return self.unicode ? CallWindowProcW(self.previous, window, message, wParam, lParam)
                      : CallWindowProcA(self.previous, window, message, wParam, lParam);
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
