// Whether a GBK text may be used as a file name inside a given folder. Plain
// computation, no Windows headers: built, tested and fuzzed natively too.
#pragma once

#include <string_view>

namespace text {

// True when `fileName`, put behind a folder, names a file in that folder and
// nowhere else, and the very name asked for: no path separator, drive or
// stream colon, no "." or ".." component, no device name (CON, NUL, COM1,
// LPT1, ... with or without an extension), no trailing dot or blank (which
// Windows strips, so the file would get another name). Characters Windows
// refuses in file names and control bytes count as unsafe too. GBK-aware: a
// trail byte that happens to be 5C or 7C is part of its character, not a
// separator or a bar. Unusual but harmless names are safe.
bool IsSafeFileName(std::string_view fileName);

}  // namespace text
