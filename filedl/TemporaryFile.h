// The ".tmp" file a download writes beside its target until the file is
// whole.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "win/UniqueHandle.h"

namespace filedl {

// The ".tmp" file beside `target`, opened for writing alone: emptied, or with
// `resume` kept (made when missing) with its length in `offset` and the write
// position at its end. Empty when it cannot be opened.
win::KernelHandle OpenTemporaryFile(const std::wstring& target, bool resume, std::int64_t& offset);

// Empties the open file and moves its write position to its start, for a
// file that starts over; false when that failed.
bool EmptyFile(HANDLE file);

}  // namespace filedl
