// The program's side of the skinning library: two start-up steps, the release
// at exit, and SkinWindow, which each window runs from its creation event.
//
// Start-up order: SkinStartupCreate() before the exit routine is registered,
// SkinStartupLoad() after it; SkinRelease() from the exit routine. When the
// library did not load, SkinWindow makes no call and windows stay unskinned.
#pragma once

#include <windows.h>

#include "skin/MappedDll.h"

// The mapped skinning library; null before SkinStartupCreate and after SkinRelease.
extern MappedDll* g_skinModule;

// Creates g_skinModule, empty.
void SkinStartupCreate();
// Loads the embedded library into g_skinModule; the result is not examined.
void SkinStartupLoad();
// Destroys g_skinModule; the library stays mapped until the process ends.
void SkinRelease();
// Hands the embedded skin to the library (Lacquer_AttachRes), then sets the
// window's opacity through it (Lacquer_SetWindowAlpha). Exports are looked up
// anew on every call.
void SkinWindow(HWND window, int alpha = 255);
