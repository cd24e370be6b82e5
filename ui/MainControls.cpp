#include "ui/MainControls.h"

#include <atomic>

#include "ui/ControlAccess.h"

namespace ui {

namespace {

const MainControls NO_CONTROLS{};

// Written by the main thread with release, read by any thread with acquire.
std::atomic<HWND> g_mainWindow{nullptr};
// An immutable set published whole, never freed: a reader may still hold it (one set per main window).
std::atomic<const MainControls*> g_mainControls{&NO_CONTROLS};

}  // namespace

HWND MainWindowHandle() { return g_mainWindow.load(std::memory_order_acquire); }

const MainControls& Controls() { return *g_mainControls.load(std::memory_order_acquire); }

void RegisterMainWindow(HWND window) { g_mainWindow.store(window, std::memory_order_release); }

void RegisterMainControls(const MainControls& controls) {
  g_mainControls.store(new MainControls(controls), std::memory_order_release);
}

void UnregisterMainWindow(HWND window) {
  if (g_mainWindow.load(std::memory_order_relaxed) != window) return;
  g_mainWindow.store(nullptr, std::memory_order_release);
  g_mainControls.store(&NO_CONTROLS, std::memory_order_release);
  controls::DropQueuedSteps();  // after the window is forgotten: no step is queued for it any more
}

}  // namespace ui
