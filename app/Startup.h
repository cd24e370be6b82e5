// The process: start-up, the message loop and the one way out.
#pragma once

// Runs start-up in its fixed order, shows MainWindow and runs the message
// loop; returns 0 when the loop ends.
int RunProgram(int showCommand);

// The exit routine: registered during start-up, runs once, on the main thread.
void ReleaseGlobals();

// Runs ReleaseGlobals, then ends the process with `code`. Threads still
// running end with the process, without notice.
[[noreturn]] void EndProgram(int code);
