// Tuvalen.exe: harvests icon packs from the icon site.
#include <windows.h>

#include "app/Startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int showCommand) {
  try {
    return RunProgram(showCommand);
  } catch (...) {
    // Only start-up can get here: every window procedure stops its own.
    return STARTUP_FAILED;
  }
}
