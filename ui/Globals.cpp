/*
 * Defines the shared row and pause variables, each starting at zero.
 */
#include "ui/Globals.h"

std::int32_t g_rowBase = 0;
std::int32_t g_currentRow = 0;
std::int32_t g_paused = 0;
