// Lacquer, the skinning library: shared declarations of its parts.
//
// The library is mapped from memory by the program's own loader, so the
// system knows no module handle for it: it uses no resources, registers no
// window class and needs no C runtime start-up. Its state is plain zeroed data.
#pragma once

#include <windows.h>

#include "skin/SkinScheme.h"

namespace lacquer {

// The skin in force, with one brush per role that paints areas: the
// backgrounds and the ring around a focused list view (null for the others).
// While Windows' high-contrast mode is on, the skin stays attached but gives
// way to the system's colours.
struct Skin {
  bool attached;
  bool givenWay;
  SkinScheme scheme;
  HBRUSH brush[SKIN_ROLE_END];
};
extern Skin g_skin;

// Figures of the skin's drawing are given at this DPI (100 %).
constexpr UINT BASE_DPI = 96;

// Skins `root` and every window below it (subclassing each once) and repaints.
void SkinWindowTree(HWND root);
// Colours the list views and repaints every skinned top-level window (after
// the scheme or the contrast mode changed).
void RepaintSkinnedWindows();
// Whether Windows' high-contrast mode is on.
bool HighContrastOn();
// Gives way to the system's colours, or takes the skin's back, when the
// high-contrast mode changed; repaints then.
void FollowContrastSetting();
// Gives every subclassed window its own procedure back (on detach).
void RemoveAllSubclasses();

// The test build's record of each call into the two skinning functions
// (CallLog.cpp, built with LACQUER_CALL_LOG), read by the program's tests
// through two more exports. The shipped library keeps no record and exports
// the two skinning functions alone. Arguments are kept pointer-sized, so
// addresses survive whole.
#ifdef LACQUER_CALL_LOG
void RecordCall(DWORD function, DWORD_PTR a1, DWORD_PTR a2, DWORD_PTR a3 = 0, DWORD_PTR a4 = 0,
                DWORD_PTR a5 = 0, DWORD_PTR a6 = 0);
void ForgetCalls();
#else
inline void RecordCall(DWORD, DWORD_PTR, DWORD_PTR, DWORD_PTR = 0, DWORD_PTR = 0, DWORD_PTR = 0,
                       DWORD_PTR = 0) {}
inline void ForgetCalls() {}
#endif

}  // namespace lacquer
