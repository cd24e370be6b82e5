// The exported functions and the entry point.
#include "skin/lacquer/Lacquer.h"

namespace lacquer {

Skin g_skin;

namespace {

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

}  // namespace lacquer

using namespace lacquer;

// Takes a skin file (".LQR") as the skin of every window skinned from now on
// and of those already skinned, and reads Windows' high-contrast mode, in
// which the skin gives way to the system's colours. The bytes are read
// during the call only. Returns 1 when the skin was understood, else 0 (the
// skin in force stays).
extern "C" DWORD WINAPI Lacquer_AttachRes(const unsigned char* data, DWORD length, const char* text, DWORD a4,
                                          DWORD a5, DWORD a6) {
  RecordCall(1, reinterpret_cast<DWORD_PTR>(data), length, reinterpret_cast<DWORD_PTR>(text), a4, a5, a6);
  SkinScheme scheme;
  if (!ReadSkinScheme(data, length, scheme)) return 0;
  if (g_skin.attached && SameScheme(scheme, g_skin.scheme)) {
    FollowContrastSetting();
    return 1;
  }
  HBRUSH brushes[SKIN_ROLE_END] = {};
  // The backgrounds, and the group caption's colour, which also rings a
  // focused list view.
  constexpr SkinRole PAINTED[] = {SKIN_WINDOW_BACKGROUND, SKIN_BUTTON_FACE, SKIN_EDIT_BACKGROUND,
                                  SKIN_LIST_BACKGROUND, SKIN_GROUP_TEXT};
  for (SkinRole role : PAINTED) {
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
  g_skin.givenWay = HighContrastOn();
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
