// The function table of a PE32+ image (its exception directory): how the
// system unwinds the image's code on x86-64. One 12-byte entry per function:
// BeginAddress, EndAddress and the address of its unwind data, all relative to
// the image's base. The system follows those addresses without checking them
// whenever an exception or a stack walk passes through the image, so every one
// is checked against the block before the table is handed over.
#pragma once

#include <cstdint>
#include <optional>

#include "skin/PeBytes.h"

namespace pe {

inline constexpr std::uint32_t FUNCTION_ENTRY_SIZE = 12;

// The number of entries of a non-empty exception directory when it and the
// unwind data of every entry (with its chained entries) lie in `block`;
// nullopt when they do not. The entries' order is not checked: it decides
// only whether a lookup finds an entry, never what the system reads.
std::optional<std::uint32_t> FunctionTableEntries(const ByteRange& block, Directory exceptions);

}  // namespace pe
