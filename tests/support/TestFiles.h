// Reading files back in tests, through the wide file functions.
#pragma once

#include <string>

namespace testfiles {

bool PathExists(const std::wstring& path);
// The whole content of a file; empty when it cannot be opened.
std::string FileBytes(const std::wstring& path);

// The same for a path given as a GBK text (converted with code page 936).
bool PathExists(const std::string& path);
std::string FileBytes(const std::string& path);

}  // namespace testfiles
