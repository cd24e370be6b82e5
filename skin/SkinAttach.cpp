/*
 * Keeps the one mapped skinning library in g_skinModule and calls its exports by address for each
 * window. Every function returns quietly on a null g_skinModule, and FindExport gives 0 on an
 * empty mapping.
 */
#include "skin/SkinAttach.h"

#include "skin/CallAddress.h"
#include "skin/SkinImage.h"

MappedDll* g_skinModule = nullptr;

void SkinStartupCreate() { g_skinModule = new MappedDll(); }

void SkinStartupLoad() {
  if (g_skinModule) g_skinModule->Load({SKIN_LIBRARY_IMAGE, SKIN_LIBRARY_IMAGE_SIZE});
}

void SkinRelease() {
  delete g_skinModule;  // leaves the image mapped: the destructor does not touch it
  g_skinModule = nullptr;
}

void SkinWindow(HWND window, int alpha) {
  if (!g_skinModule) return;
  if (const std::uintptr_t attach = g_skinModule->FindExport("Lacquer_AttachRes")) {
    // AttachRes takes six arguments; only data and length are given.
    CallAddress(attach, reinterpret_cast<std::uintptr_t>(SKIN_DATA), SKIN_DATA_SIZE, 0, 0, 0, 0);
  }
  if (const std::uintptr_t setAlpha = g_skinModule->FindExport("Lacquer_SetWindowAlpha")) {
    CallAddress(setAlpha, reinterpret_cast<std::uintptr_t>(window), static_cast<std::uint32_t>(alpha));
  }
}
