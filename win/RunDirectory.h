// The run directory: the directory that holds the program file, without a
// trailing backslash. It is also the process's current directory from
// start-up on; the download directory and the downloader's default paths are
// built from it.
#pragma once

#include <string>

std::string RunDirectory();
