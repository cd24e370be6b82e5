// The program-wide variables the features share, all zero when the process
// starts. They are plain aligned 32-bit values read and written without
// locks: collection threads touch g_rowBase only through the main thread
// (see ControlAccess); g_currentRow and g_paused are read and written on the
// main thread only (a transfer reports into the row it was bound to when it
// started, download/PackProgress.h).
#pragma once

#include <cstdint>

extern std::int32_t g_rowBase;     // rows added by all collection runs so far
extern std::int32_t g_currentRow;  // row whose status cell receives download progress
extern std::int32_t g_paused;      // 1 while the download-all queue is to hold
