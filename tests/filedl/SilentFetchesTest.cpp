// Servers that take the connection and never answer the TLS handshake: under
// Wine nothing ends such a request (neither a timeout option nor closing a
// handle), so each fetch the caller stopped waiting for leaves its thread
// behind until the server lets go. The threads left so cannot pile up, and
// they hold only that server's places.
#include <winsock2.h>
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string>

#include "DownloadProbe.h"
#include "filedl/ArchiveAnswer.h"
#include "filedl/FileDownloader.h"
#include "http/WebFetchWithin.h"
#include "support/TestSite.h"
#include "support/WaitUntil.h"
#include "filedl/ArchiveRequest.h"
#include "win/UniqueHandle.h"

namespace {

// A loopback listener that accepts nothing. The system completes the
// connections into its queue, so a client's TLS handshake is never answered;
// closing it resets them all.
class NeverAnswers {
 public:
  NeverAnswers() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return;
    started_ = true;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (socket_ == INVALID_SOCKET || bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(socket_, SOMAXCONN) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~NeverAnswers() {
    Close();
    if (started_) WSACleanup();
  }
  NeverAnswers(const NeverAnswers&) = delete;
  NeverAnswers& operator=(const NeverAnswers&) = delete;

  int Port() const { return port_; }
  void Close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  bool started_ = false;
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

int ThreadsOfThisProcess() {
  const win::KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  int count = 0;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry))
    if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
  return count;
}

// Twenty fetches of a server that never answers, detail pages and archive
// requests taking turns, each waited for only briefly (the product's limits,
// 30 s, work the same way): the threads left behind hold only that server's
// places, a few of the pages' and a few of the archives'; past them a fetch
// of that server fails at once, while a page and an archive of another
// server come at once. Once the server lets go they end, and fetching from
// it works again.
TEST(SilentFetches, AServerThatNeverAnswersHoldsOnlyItsOwnPlaces) {
  NeverAnswers server;
  ASSERT_NE(server.Port(), 0);
  const std::string host = "https://127.0.0.1:" + std::to_string(server.Port());
  const std::string dir = probe::ScratchDirectory();
  const std::string page = "https://" + testsite::HttpsHost() + "/tubiao/index.html";
  const std::string archive = probe::ArchiveUrl("/files/usual?bytes=1000");
  // The usual figure: with what WinINet keeps once it has fetched a page and
  // an archive.
  ASSERT_FALSE(WebFetchWithin(page, 30000).empty());
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record, archive, dir + "usual.rar"), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  ASSERT_TRUE(probe::WaitIdle());
  const int before = ThreadsOfThisProcess();
  ASSERT_EQ(PageFetchPlaces().Held(), 0);
  ASSERT_EQ(filedl::ArchiveAnswerPlaces().Held(), 0);

  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(WebFetchWithin(host + "/tubiao/" + std::to_string(i) + ".htm", 300).empty());
    probe::Reset();
    EXPECT_EQ(FileDownloader().Download(probe::Record, host + "/down/" + std::to_string(i) + ".rar",
                                        dir + std::to_string(i) + ".rar", 0, false,
                                        {.chunkSeconds = 1, .askAgainTimes = 0}),
              DownloadStart::FAILED);
  }
  const std::string silentServer = "127.0.0.1:" + std::to_string(server.Port());
  EXPECT_EQ(PageFetchPlaces().HeldBy(PageServer(host + "/")), PAGE_PLACES_PER_SERVER)
      << "the first ones still wait for the server";
  EXPECT_EQ(filedl::ArchiveAnswerPlaces().HeldBy(silentServer), ARCHIVE_PLACES_PER_SERVER);
  EXPECT_LE(ThreadsOfThisProcess(), before + PAGE_PLACES_PER_SERVER + ARCHIVE_PLACES_PER_SERVER);

  // Another server meanwhile: its page and its archive come at once.
  const ULONGLONG start = GetTickCount64();
  EXPECT_FALSE(WebFetchWithin(page, 30000).empty());
  probe::Reset();
  ASSERT_EQ(FileDownloader().Download(probe::Record, archive, dir + "meanwhile.rar"), DownloadStart::STARTED);
  ASSERT_TRUE(probe::WaitForEnd());
  EXPECT_EQ(probe::Reports().back().percent, 100);
  EXPECT_TRUE(probe::SameBytes(probe::FileBytes(dir + "meanwhile.rar"), probe::PlainFetch(archive)));
  EXPECT_LT(GetTickCount64() - start, 10000u);
  ASSERT_TRUE(probe::WaitIdle());

  server.Close();
  EXPECT_TRUE(testsupport::WaitUntil(
      [] { return PageFetchPlaces().Held() == 0 && filedl::ArchiveAnswerPlaces().Held() == 0; }, 30000))
      << "the threads left behind end";
  EXPECT_FALSE(WebFetchWithin(page, 30000).empty()) << "fetching works again";
}

}  // namespace
