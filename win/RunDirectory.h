// The run directory: the directory that holds the program file, without a
// trailing backslash. It is also the process's current directory from
// start-up on; the download directory and the downloader's default paths are
// built from it.
//
// It stays wide (UTF-16): it is only ever handed back to Windows, inside
// paths, and a folder whose name has characters GBK lacks (a Korean user
// name, an emoji) works like any other.
#pragma once

#include <string>

std::wstring RunDirectory();
