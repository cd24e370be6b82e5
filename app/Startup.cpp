#include "app/Startup.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>  // PROPID, which the lean Windows headers leave out
#include <gdiplus.h>

#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/ProgramExit.h"
#include "skin/SkinAttach.h"
#include "win/ComScope.h"
#include "win/MessagePump.h"
#include "win/RunDirectory.h"

std::uintptr_t g_gdiplusToken1 = 0;
std::uintptr_t g_gdiplusToken2 = 0;

namespace {

void RegisterControlClasses() {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
}

void EnterRunDirectory() {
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

// A start-up that cannot show its window gives back what it took (OLE goes
// with its guard, last).
void ReleaseStartup() {
  StopGdiplus(g_gdiplusToken2);
  StopGdiplus(g_gdiplusToken1);
  ReleaseGlobals();
}

}  // namespace

int RunProgram(int showCommand) {
  RegisterControlClasses();
  const win::OleScope ole;  // OLE for the main thread, as long as the program runs
  EnterRunDirectory();
  SkinStartupCreate();
  std::atexit(ExitRoutine);
  SkinStartupLoad();  // a library that does not load leaves the windows unskinned
  // GDI+ is started twice, each start-up with a token of its own, as the
  // program always has: GDI+ counts its start-ups, so the second only raises
  // the count, and each token is given back by a shutdown of its own. Nothing
  // draws with GDI+ today (the picture is decoded by WIC); both are kept so
  // that the process holds the same state whichever one a later use relies on.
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
