#include "app/ProgramExit.h"

#include <windows.h>

#include "filedl/FileDownloader.h"
#include "skin/SkinAttach.h"

namespace {

bool g_globalsReleased = false;

}  // namespace

void ReleaseGlobals() {
  if (g_globalsReleased) return;
  g_globalsReleased = true;
  SkinRelease();  // the library's image stays mapped until the process ends
  ReleaseDownloadTarget();
}

void EndProgram(int code) {
  ReleaseGlobals();
  ExitProcess(static_cast<UINT>(code));
}
