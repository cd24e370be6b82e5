#include "app/ProgramExit.h"

#include <windows.h>

#include "skin/SkinAttach.h"

namespace {

bool g_globalsReleased = false;

}  // namespace

void ReleaseGlobals() {
  if (g_globalsReleased) return;
  g_globalsReleased = true;
  // The library's image stays mapped until the process ends. The
  // downloader keeps nothing beyond a download: a transfer still running
  // ends with the process.
  SkinRelease();
}

void EndProgram(int code) {
  ReleaseGlobals();
  ExitProcess(static_cast<UINT>(code));
}
