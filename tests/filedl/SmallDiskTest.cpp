// The archive goes into place by a rename in its own folder, which needs no
// room for a second copy and cannot stop halfway. The folder here is a small
// file system of its own (tools/with-small-disk.sh) with room for the ".tmp"
// file but not for a copy of it beside it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "DownloadProbe.h"
#include "filedl/FileDownloader.h"
#include "support/TestSite.h"
#include "win/UniqueHandle.h"

namespace {

// 512 KiB of disk (CMakeLists.txt): a 300,000-byte archive and its ".tmp"
// file do not fit side by side, not even when an archive of 100,000 bytes
// stood there before and made way for the copy.
constexpr int ARCHIVE_BYTES = 300000;
const std::string OLD_ARCHIVE(100000, 'o');

class SmallDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* disk = std::getenv("TUVALEN_SMALL_DISK");
    if (disk == nullptr || *disk == '\0') {
      const char* why = std::getenv("TUVALEN_SMALL_DISK_UNAVAILABLE");
      GTEST_SKIP() << "no small disk to download onto: "
                   << (why ? why : "the test is not run through tools/with-small-disk.sh");
    }
    ASSERT_TRUE(testsite::Available());
    dir_ = std::string(disk) + "\\";
    Empty();
  }
  void TearDown() override {
    EXPECT_TRUE(probe::WaitIdle());
    if (!dir_.empty()) Empty();
  }
  void Empty() {
    for (const char* name : {"archive.rar", "archive.rar.tmp"}) DeleteFileA((dir_ + name).c_str());
  }
  // Downloads `path` of the site into archive.rar; the last report.
  probe::Report DownloadToEnd(const std::string& path) {
    probe::Reset();
    EXPECT_EQ(FileDownloader().Download(probe::Record, probe::ArchiveUrl(path), Target()),
              DownloadStart::STARTED);
    EXPECT_TRUE(probe::WaitForEnd());
    EXPECT_TRUE(probe::WaitIdle());
    const auto reports = probe::Reports();
    return reports.empty() ? probe::Report{-1, -1, -1, -1} : reports.back();
  }
  std::string Target() const { return dir_ + "archive.rar"; }
  std::string dir_;
};

TEST_F(SmallDisk, ArchiveWithNoRoomForACopyGoesIntoPlaceWhole) {
  for (const bool archiveBefore : {false, true}) {
    SCOPED_TRACE(archiveBefore ? "replacing an archive of the same name" : "a new archive");
    Empty();
    if (archiveBefore) probe::WriteFileBytes(Target(), OLD_ARCHIVE);
    const std::string path = "/files/small-disk-" + std::to_string(archiveBefore);
    const std::string archive = probe::PlainFetch(probe::ArchiveUrl(path + "?bytes=300000"));
    ASSERT_EQ(archive.size(), static_cast<std::size_t>(ARCHIVE_BYTES));

    const auto last = DownloadToEnd(path + "?bytes=300000");
    EXPECT_EQ(last.total, ARCHIVE_BYTES);
    EXPECT_EQ(last.percent, 100);
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(Target()), archive));
    EXPECT_FALSE(probe::FileExists(Target() + ".tmp"));
  }
}

// An archive already there goes only for a whole new one: a download that
// fails leaves it as it was, and so does one whose archive cannot take its
// place (here: the old one is held open by another program).
TEST_F(SmallDisk, ArchiveAlreadyThereStaysWhenTheNewOneDoesNotArriveWhole) {
  const std::string path = "/files/small-disk-kept";
  const std::string archive = probe::PlainFetch(probe::ArchiveUrl(path + "?bytes=300000"));
  struct Case {
    const char* what;
    std::string query;
    bool heldOpen;
    std::size_t tmpBytes;  // what the ".tmp" file keeps for a resume
  };
  const Case cases[] = {
      {"the connection drops", "?bytes=300000&mode=drop&after=100000", false, 100000},
      {"the old archive is held open", "?bytes=300000", true, ARCHIVE_BYTES},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Empty();
    probe::WriteFileBytes(Target(), OLD_ARCHIVE);
    win::KernelHandle held;
    if (c.heldOpen)
      held = win::OwnFile(CreateFileA(Target().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_EQ(static_cast<bool>(held), c.heldOpen);

    const auto last = DownloadToEnd(path + c.query);
    held.reset();
    EXPECT_EQ(last.total, 0) << "a failure report";
    EXPECT_EQ(probe::FileBytes(Target()), OLD_ARCHIVE);
    EXPECT_TRUE(probe::SameBytes(probe::FileBytes(Target() + ".tmp"), archive.substr(0, c.tmpBytes)));
  }
}

}  // namespace
