// The program-wide variables, all zero when the process starts. They are plain
// aligned 32-bit values read and written without locks: collection threads
// touch g_rowBase only through the main thread (see ControlAccess), the
// transfer thread reads g_currentRow, the main thread owns g_paused.
#pragma once

#include <cstdint>

extern std::uintptr_t g_gdiplusToken1;  // token of the first GDI+ start-up
extern std::uintptr_t g_gdiplusToken2;  // token of the second GDI+ start-up
extern std::int32_t g_rowBase;          // rows added by all collection runs so far
extern std::int32_t g_currentRow;       // row whose status cell receives download progress
extern std::int32_t g_paused;           // 1 while the download-all queue is to hold
