// The process: start-up and the message loop. The one way out is in
// ProgramExit.h.
#pragma once

#include <cstdint>

// The exit code of a start-up whose main window could not be created.
inline constexpr int STARTUP_FAILED = 1;

// The tokens of the two GDI+ start-ups; 0 until started, and again once a
// start-up that failed has shut GDI+ down. Start-up alone writes them.
extern std::uintptr_t g_gdiplusToken1;
extern std::uintptr_t g_gdiplusToken2;

// Runs start-up in its fixed order, shows MainWindow and runs the message
// loop; returns 0 when the loop ends. When the main window cannot be created
// it gives back what start-up took and returns STARTUP_FAILED at once.
int RunProgram(int showCommand);
