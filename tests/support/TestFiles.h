// Files and folders in tests, through the wide file functions.
#pragma once

#include <string>
#include <vector>

namespace testfiles {

bool PathExists(const std::wstring& path);
// The whole content of a file; empty when it cannot be opened.
std::string FileBytes(const std::wstring& path);
// Makes the file hold `bytes` (created, or emptied first); false when it
// cannot be written.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Every entry name of a directory given with its trailing backslash (files
// and folders, without "." and "..").
std::vector<std::wstring> EntriesOf(const std::wstring& directory);
// Removes a file, or a folder with all it holds; nothing when there is none.
void RemoveTree(const std::wstring& path);

// The same for a path given as a GBK text (converted with code page 936).
bool PathExists(const std::string& path);
std::string FileBytes(const std::string& path);
void RemoveTree(const std::string& path);

}  // namespace testfiles
