#pragma once

#include <cstdint>

// The process's peak working set in bytes.
std::uint64_t PeakWorkingSet();
