// Reading files back in tests.
#pragma once

#include <string>

namespace testfiles {

bool PathExists(const std::string& path);
// The whole content of a file; empty when it cannot be opened.
std::string FileBytes(const std::string& path);

}  // namespace testfiles
