// The one way out of the process.
#pragma once

// The exit routine: registered during start-up, runs once, on the main thread.
void ReleaseGlobals();

// Runs ReleaseGlobals, then ends the process with `code`. Threads still
// running end with the process, without notice.
[[noreturn]] void EndProgram(int code);
