// The directory check against real folders beside the test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win/DirectoryExists.h"
#include "win/RunDirectory.h"

namespace {

TEST(DirectoryExistsTest, OnlyDirectoriesOfExactlyThatNameCount) {
  // The root ends in a backslash, so names append directly, and the root itself is also checked
  // with that trailing separator.
  const std::wstring root = RunDirectory() + L"\\目录检查\\";
  CreateDirectoryW(root.c_str(), nullptr);
  CreateDirectoryW((root + L"子目录").c_str(), nullptr);
  CreateDirectoryW((root + L"Abc").c_str(), nullptr);
  // A plain file beside the folders, since existing is not enough: the path must be a directory.
  CloseHandle(CreateFileW((root + L"文件").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_TRUE(DirectoryExists(root + L"子目录"));
  EXPECT_TRUE(DirectoryExists(root + L"子目录\\"));
  EXPECT_TRUE(DirectoryExists(root));
  EXPECT_FALSE(DirectoryExists(root + L"文件"));
  // 子 is a prefix of 子目录, yet it must not match.
  EXPECT_FALSE(DirectoryExists(root + L"子"));
  EXPECT_TRUE(DirectoryExists(root + L"Abc"));
  EXPECT_FALSE(DirectoryExists(root + L"abc")) << "case matters";
  EXPECT_FALSE(DirectoryExists(root + L"没有"));
  EXPECT_FALSE(DirectoryExists(root + L"没有\\子目录"));
  // Contents go first because RemoveDirectoryW removes only empty folders, so the root is removed
  // last.
  DeleteFileW((root + L"文件").c_str());
  RemoveDirectoryW((root + L"子目录").c_str());
  RemoveDirectoryW((root + L"Abc").c_str());
  RemoveDirectoryW(root.c_str());
}

}  // namespace
