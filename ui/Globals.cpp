#include "ui/Globals.h"

std::uintptr_t g_gdiplusToken1 = 0;
std::uintptr_t g_gdiplusToken2 = 0;
std::int32_t g_rowBase = 0;
std::int32_t g_currentRow = 0;
std::int32_t g_paused = 0;
