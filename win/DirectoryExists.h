// Whether a directory of a given name exists, by listing its parent.
#pragma once

#include <string>

// True when the parent of `path` lists a directory whose name equals the
// last part of `path` exactly (case matters). A trailing backslash is
// ignored; a path without a backslash is looked for in the current directory.
// A file of that name does not count.
bool DirectoryExists(const std::wstring& path);
