/*
 * Reports the process's peak working set from GetProcessMemoryInfo, or 0 when the call fails.
 */
#include "PeakMemory.h"

#include <windows.h>
#include <psapi.h>

std::uint64_t PeakWorkingSet() {
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakWorkingSetSize
                                                                               : 0;
}
