#include "ui/MainControls.h"

#include "ui/ControlAccess.h"

namespace ui {

namespace {

HWND g_mainWindow = nullptr;
MainControls g_mainControls;

}  // namespace

HWND MainWindowHandle() { return g_mainWindow; }

const MainControls& Controls() { return g_mainControls; }

void RegisterMainWindow(HWND window) { g_mainWindow = window; }

void RegisterMainControls(const MainControls& controls) { g_mainControls = controls; }

void UnregisterMainWindow(HWND window) {
  if (g_mainWindow != window) return;
  g_mainWindow = nullptr;
  g_mainControls = {};
  controls::DropQueuedSteps();  // after the window is forgotten: no step is queued for it any more
}

}  // namespace ui
