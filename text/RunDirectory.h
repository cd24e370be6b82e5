// The run directory: the directory that holds the program file, without a
// trailing backslash. It is also the process's current directory from
// start-up on. Windows only.
#pragma once

#include <string>

std::string RunDirectory();
