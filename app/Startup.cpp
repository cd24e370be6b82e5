#include "app/Startup.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>  // PROPID, which the lean Windows headers leave out
#include <gdiplus.h>
#include <ole2.h>

#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramExit.h"
#include "skin/SkinAttach.h"
#include "ui/Globals.h"
#include "win/MessagePump.h"
#include "win/RunDirectory.h"

namespace {

void InitialiseRuntime() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  OleInitialize(nullptr);
  const std::wstring runDirectory = RunDirectory();
  if (!runDirectory.empty()) SetCurrentDirectoryW(runDirectory.c_str());
}

void StartGdiplus(std::uintptr_t& token) {
  if (token != 0) return;
  Gdiplus::GdiplusStartupInput input;
  input.GdiplusVersion = 1;
  input.DebugEventCallback = nullptr;
  input.SuppressBackgroundThread = FALSE;
  input.SuppressExternalCodecs = FALSE;
  ULONG_PTR started = 0;
  Gdiplus::GdiplusStartup(&started, &input, nullptr);
  token = started;
}

void StopGdiplus(std::uintptr_t& token) {
  if (token == 0) return;
  Gdiplus::GdiplusShutdown(token);
  token = 0;
}

void ExitRoutine() { ReleaseGlobals(); }

// A start-up that cannot show its window gives back what it took.
void ReleaseStartup() {
  StopGdiplus(g_gdiplusToken2);
  StopGdiplus(g_gdiplusToken1);
  ReleaseGlobals();
  OleUninitialize();
}

}  // namespace

int RunProgram(int showCommand) {
  InitialiseRuntime();
  SkinStartupCreate();
  std::atexit(ExitRoutine);
  SkinStartupLoad();  // a library that does not load leaves the windows unskinned
  StartGdiplus(g_gdiplusToken1);
  StartGdiplus(g_gdiplusToken2);

  static MainWindow mainWindow;  // lives until the process ends
  if (!mainWindow.Create(showCommand)) {
    // Without its window nobody could use or end the program.
    ReleaseStartup();
    return STARTUP_FAILED;
  }

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) win::DeliverMessage(message);
  return 0;
}
