// The directory check against real folders beside the test program.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "win/DirectoryExists.h"
#include "win/RunDirectory.h"

namespace {

TEST(DirectoryExistsTest, OnlyDirectoriesOfExactlyThatNameCount) {
  const std::string root = RunDirectory() + "\\目录检查\\";
  CreateDirectoryA(root.c_str(), nullptr);
  CreateDirectoryA((root + "子目录").c_str(), nullptr);
  CreateDirectoryA((root + "Abc").c_str(), nullptr);
  CloseHandle(CreateFileA((root + "文件").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  EXPECT_TRUE(DirectoryExists(root + "子目录"));
  EXPECT_TRUE(DirectoryExists(root + "子目录\\"));
  EXPECT_TRUE(DirectoryExists(root));
  EXPECT_FALSE(DirectoryExists(root + "文件"));
  EXPECT_FALSE(DirectoryExists(root + "子"));
  EXPECT_TRUE(DirectoryExists(root + "Abc"));
  EXPECT_FALSE(DirectoryExists(root + "abc")) << "case matters";
  EXPECT_FALSE(DirectoryExists(root + "没有"));
  EXPECT_FALSE(DirectoryExists(root + "没有\\子目录"));
  DeleteFileA((root + "文件").c_str());
  RemoveDirectoryA((root + "子目录").c_str());
  RemoveDirectoryA((root + "Abc").c_str());
  RemoveDirectoryA(root.c_str());
}

}  // namespace
