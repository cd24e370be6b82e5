// The exported functions and the entry point.
#include "skin/lacquer/Lacquer.h"

namespace lacquer {

Skin g_skin;

namespace {

constexpr int LOGGED_CALLS = 64;
constexpr int CALL_FIELDS = 7;  // which function, then up to six arguments
DWORD_PTR g_calls[LOGGED_CALLS][CALL_FIELDS];
int g_callCount;

bool SameScheme(const SkinScheme& a, const SkinScheme& b) {
  for (int role = 0; role < SKIN_ROLE_END; ++role) {
    if (a.colour[role] != b.colour[role]) return false;
  }
  return true;
}

void DeleteBrushes(HBRUSH (&brushes)[SKIN_ROLE_END]) {
  for (HBRUSH& brush : brushes) {
    if (brush) DeleteObject(brush);
    brush = nullptr;
  }
}

}  // namespace

void RecordCall(DWORD function, DWORD_PTR a1, DWORD_PTR a2, DWORD_PTR a3, DWORD_PTR a4, DWORD_PTR a5,
                DWORD_PTR a6) {
  DWORD_PTR* call = g_calls[g_callCount % LOGGED_CALLS];
  call[0] = function;
  call[1] = a1;
  call[2] = a2;
  call[3] = a3;
  call[4] = a4;
  call[5] = a5;
  call[6] = a6;
  ++g_callCount;
}

void ForgetCalls() { g_callCount = 0; }

}  // namespace lacquer

using namespace lacquer;

// Takes a skin file (".LQR") as the skin of every window skinned from now on
// and of those already skinned. The bytes are read during the call only.
// Returns 1 when the skin was understood, else 0 (the skin in force stays).
extern "C" DWORD WINAPI Lacquer_AttachRes(const unsigned char* data, DWORD length, const char* text, DWORD a4,
                                          DWORD a5, DWORD a6) {
  RecordCall(1, reinterpret_cast<DWORD_PTR>(data), length, reinterpret_cast<DWORD_PTR>(text), a4, a5, a6);
  SkinScheme scheme;
  if (!ReadSkinScheme(data, length, scheme)) return 0;
  if (g_skin.attached && SameScheme(scheme, g_skin.scheme)) return 1;
  HBRUSH brushes[SKIN_ROLE_END] = {};
  constexpr SkinRole BACKGROUNDS[] = {SKIN_WINDOW_BACKGROUND, SKIN_BUTTON_FACE, SKIN_EDIT_BACKGROUND,
                                      SKIN_LIST_BACKGROUND};
  for (SkinRole role : BACKGROUNDS) {
    brushes[role] = CreateSolidBrush(scheme.colour[role]);
    if (!brushes[role]) {
      DeleteBrushes(brushes);
      return 0;
    }
  }
  HBRUSH old[SKIN_ROLE_END];
  for (int role = 0; role < SKIN_ROLE_END; ++role) {
    old[role] = g_skin.brush[role];
    g_skin.brush[role] = brushes[role];
  }
  g_skin.scheme = scheme;
  g_skin.attached = true;
  RepaintSkinnedWindows();
  DeleteBrushes(old);
  return 1;
}

// Skins `window` and its controls with the attached skin (if any) and sets
// its opacity: below 255 the window becomes layered with that alpha, at 255
// (or more) it is fully opaque. Safe before the window is shown.
extern "C" DWORD WINAPI Lacquer_SetWindowAlpha(HWND window, int alpha) {
  RecordCall(2, reinterpret_cast<DWORD_PTR>(window), static_cast<DWORD>(alpha));
  if (!IsWindow(window)) return 0;
  if (g_skin.attached) SkinWindowTree(window);
  const LONG extended = GetWindowLongA(window, GWL_EXSTYLE);
  if (alpha >= 255) {
    if (extended & WS_EX_LAYERED) SetWindowLongA(window, GWL_EXSTYLE, extended & ~WS_EX_LAYERED);
  } else {
    if (!(extended & WS_EX_LAYERED)) SetWindowLongA(window, GWL_EXSTYLE, extended | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, static_cast<BYTE>(alpha < 0 ? 0 : alpha), LWA_ALPHA);
  }
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  return 1;
}

// How many calls the two functions above have received since the library
// was mapped.
extern "C" DWORD WINAPI Lacquer_CallCount() { return static_cast<DWORD>(g_callCount); }

// Field `field` of call `index` (0-based, among the last 64 calls): field 0
// is 1 for Lacquer_AttachRes and 2 for Lacquer_SetWindowAlpha, fields 1 to 6
// are its arguments. 0 for a call not (or no longer) recorded.
extern "C" DWORD_PTR WINAPI Lacquer_CallArgument(DWORD index, DWORD field) {
  if (index >= static_cast<DWORD>(g_callCount) || g_callCount - index > LOGGED_CALLS ||
      field >= CALL_FIELDS) {
    return 0;
  }
  return g_calls[index % LOGGED_CALLS][field];
}

// The entry point, entered with a null module handle: nothing here needs one.
extern "C" BOOL WINAPI LacquerEntry(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_DETACH) {
    RemoveAllSubclasses();
    DeleteBrushes(g_skin.brush);
    g_skin.attached = false;
    ForgetCalls();
  }
  return TRUE;
}
