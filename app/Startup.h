// The process: start-up and the message loop. The one way out is in
// ProgramExit.h.
#pragma once

// The exit code of a start-up whose main window could not be created.
inline constexpr int STARTUP_FAILED = 1;

// Runs start-up in its fixed order, shows MainWindow and runs the message
// loop; returns 0 when the loop ends. When the main window cannot be created
// it gives back what start-up took and returns STARTUP_FAILED at once.
int RunProgram(int showCommand);
