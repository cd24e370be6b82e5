// Lacquer, the skinning library: shared declarations of its parts.
//
// The library is mapped from memory by the program's own loader, so the
// system knows no module handle for it: it uses no resources, registers no
// window class and needs no C runtime start-up. Its state is plain zeroed data.
#pragma once

#include <windows.h>

#include "skin/SkinScheme.h"

namespace lacquer {

// The skin in force, with one brush per background role (null when unused).
struct Skin {
  bool attached;
  SkinScheme scheme;
  HBRUSH brush[SKIN_ROLE_END];
};
extern Skin g_skin;

// Skins `root` and every window below it (subclassing each once) and repaints.
void SkinWindowTree(HWND root);
// Repaints every skinned top-level window (after the scheme changed).
void RepaintSkinnedWindows();
// Gives every subclassed window its own procedure back (on detach).
void RemoveAllSubclasses();

// A record of each call into the exported functions, for the program's tests.
// Arguments are kept pointer-sized, so addresses survive whole.
void RecordCall(DWORD function, DWORD_PTR a1, DWORD_PTR a2, DWORD_PTR a3 = 0, DWORD_PTR a4 = 0,
                DWORD_PTR a5 = 0, DWORD_PTR a6 = 0);
void ForgetCalls();

}  // namespace lacquer
