// The chunk reader against real requests to the test site.
#include <gtest/gtest.h>

#include <atomic>
#include <span>
#include <string>

#include "DownloadProbe.h"
#include "filedl/ReadWithTimeout.h"
#include "support/WaitUntil.h"
#include "win/InternetHandle.h"

namespace {

struct OpenRequest {
  win::InternetHandle internet{InternetOpenA("reader test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
  HINTERNET request = nullptr;  // closed with the internet handle
  explicit OpenRequest(const std::string& path)
      : request(InternetOpenUrlA(internet.get(), probe::ArchiveUrl(path).c_str(), nullptr, 0,
                                 INTERNET_FLAG_RELOAD, 0)) {}
};

// The body read to its end; every chunk at most the size asked for, the
// first at most the first read's.
TEST(ChunkReader, ReadsChunksAndTheEndOfTheBody) {
  const std::string path = "/files/chunks?bytes=300000";
  const std::string expected = probe::PlainFetch(probe::ArchiveUrl(path));
  ASSERT_EQ(expected.size(), 300000u);
  for (const std::int32_t firstRead : {16384, 100}) {
    SCOPED_TRACE(firstRead);
    OpenRequest open(path);
    ASSERT_NE(open.request, nullptr);
    filedl::ChunkReader reader(open.request, firstRead, 16384, 30);
    std::string body;
    std::span<const unsigned char> chunk;
    for (int i = 0; i < 1000; ++i) {
      ASSERT_TRUE(reader.Next(chunk));
      ASSERT_LE(chunk.size(), i == 0 ? static_cast<std::size_t>(firstRead) : 16384u);
      if (chunk.empty()) break;
      body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
    EXPECT_TRUE(probe::SameBytes(body, expected));
  }
}

TEST(ChunkReader, ReaderRefusesAnyOtherTag) {
  const std::string tags[] = {"Velo-KRTX", "Velo-KR", "Velo-KRU", ""};
  for (const auto& tag : tags) {
    SCOPED_TRACE(tag);
    // A live request: a refusal is the tag's doing, not a failing read.
    OpenRequest open("/files/tags?bytes=100");
    ASSERT_NE(open.request, nullptr);
    const auto started = GetTickCount64();
    {
      filedl::ChunkReader reader(open.request, 256, 256, 30, tag);
      std::span<const unsigned char> chunk;
      EXPECT_FALSE(reader.Next(chunk));
      EXPECT_TRUE(chunk.empty());
    }
    EXPECT_LT(GetTickCount64() - started, 10000u) << "a refusing reader is not waited for until the limit";
    // The refusing reader read nothing: the whole body is still there.
    char buffer[256];
    DWORD n = 0;
    ASSERT_TRUE(InternetReadFile(open.request, buffer, sizeof buffer, &n));
    EXPECT_EQ(n, 100u);
  }
  OpenRequest open("/files/tags?bytes=100");
  filedl::ChunkReader reader(open.request, 256, 256, 30);
  std::span<const unsigned char> chunk;
  ASSERT_TRUE(reader.Next(chunk));
  EXPECT_EQ(chunk.size(), 100u);
}

// The reader takes over the reference to its record that its starter hands
// it, and gives it back however it ends (a refused record here): the record
// is not kept alive by the reader.
TEST(ChunkReader, TheReaderGivesBackItsRecord) {
  const auto record = WriteReadRequest(filedl::ReadRequest{}, "Velo-KRX");
  ASSERT_NE(record, nullptr);
  record->AddRef();  // the reader's, handed over as the starter does
  EXPECT_EQ(ReaderThread(record.Get()), READER_REFUSED);
  record->AddRef();
  EXPECT_EQ(record->Release(), 1u) << "the reader kept its reference";
}

// The stalls here last only a few seconds past the limit: the site logs a
// request when it ends, and a later test counts the requests it was asked.
TEST(ChunkReader, StalledReadFailsAtTheLimitAndNothingAfter) {
  OpenRequest open("/files/stalled?bytes=1000&mode=stall&after=0&stall=5");
  ASSERT_NE(open.request, nullptr);
  filedl::ChunkReader reader(open.request, 16384, 16384, 1);
  std::span<const unsigned char> chunk;
  const auto started = GetTickCount64();
  EXPECT_FALSE(reader.Next(chunk));
  const auto elapsed = GetTickCount64() - started;
  EXPECT_TRUE(chunk.empty());
  EXPECT_GE(elapsed, 950u);
  EXPECT_LT(elapsed, 5000u);
  EXPECT_FALSE(reader.Next(chunk)) << "a body that failed stays failed";
  // Handed over as the downloader does: the read still waits for the server.
  reader.Stop(open.internet);
  EXPECT_FALSE(open.internet);
}

std::atomic<ULONGLONG> g_requestClosedAt{0};

void CALLBACK NoteClosing(HINTERNET, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  if (status == INTERNET_STATUS_HANDLE_CLOSING && context == 1) g_requestClosedAt = GetTickCount64();
}

// The handle a reader takes over while inside its read is closed by the
// reader once that read returns (the server closes 6 s after the request),
// and not before.
TEST(ChunkReader, AHandedOverHandleIsClosedOnceTheReadReturns) {
  win::InternetHandle internet(InternetOpenA("reader test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0));
  ASSERT_TRUE(internet);
  InternetSetStatusCallbackA(internet.get(), NoteClosing);
  g_requestClosedAt = 0;
  const ULONGLONG asked = GetTickCount64();
  // Context 1: the request tells of its closing.
  HINTERNET request = InternetOpenUrlA(
      internet.get(), probe::ArchiveUrl("/files/handed?bytes=1000&mode=stall&after=0&stall=6").c_str(),
      nullptr, 0, INTERNET_FLAG_RELOAD, 1);
  ASSERT_NE(request, nullptr);
  filedl::ChunkReader reader(request, 16384, 16384, 1);
  std::span<const unsigned char> chunk;
  EXPECT_FALSE(reader.Next(chunk));
  reader.Stop(internet);
  ASSERT_FALSE(internet) << "a reader inside its read takes the handle over";
  EXPECT_EQ(g_requestClosedAt.load(), 0u) << "closed while its read still ran";
  ASSERT_TRUE(testsupport::WaitUntil([] { return g_requestClosedAt.load() != 0; }, 10000))
      << "the handle handed over was never closed";
  EXPECT_GE(g_requestClosedAt.load() - asked, 5900u) << "closed before the read returned";
}

// The second chunk comes two seconds after the first, past its limit of
// one: the read fails at the limit, the reader still inside it takes the
// internet handle over, and what that read brings late is never given out.
TEST(ChunkReader, AChunkPastItsLimitIsNeverGivenOut) {
  OpenRequest open("/files/late?bytes=65536&mode=slow&piece=16384&delay=2");
  ASSERT_NE(open.request, nullptr);
  filedl::ChunkReader reader(open.request, 16384, 16384, 1);
  std::span<const unsigned char> chunk;
  ASSERT_TRUE(reader.Next(chunk));
  EXPECT_EQ(chunk.size(), 16384u);
  const auto started = GetTickCount64();
  EXPECT_FALSE(reader.Next(chunk));
  EXPECT_LT(GetTickCount64() - started, 1900u) << "the late chunk was waited for";
  reader.Stop(open.internet);
  EXPECT_FALSE(open.internet) << "a reader inside its read takes the handle over";
  Sleep(2500);  // the late chunk has come by now
  EXPECT_FALSE(reader.Next(chunk));
  EXPECT_TRUE(chunk.empty());
}

std::atomic<int> g_dispatched{0};

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP) {
    ++g_dispatched;
    return 0;
  }
  return DefWindowProcA(window, message, w, l);
}

struct Poster {
  HWND window;
  int count;
  DWORD intervalMs;
};

DWORD WINAPI PostMessages(LPVOID parameter) {
  const auto* poster = static_cast<Poster*>(parameter);
  for (int i = 0; i < poster->count; ++i) {
    Sleep(poster->intervalMs);
    PostMessageA(poster->window, WM_APP, 0, 0);
  }
  return 0;
}

TEST(ChunkReader, PostedMessagesAreDispatchedAndRestartTheLimit) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ReaderTestWindow";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowA("ReaderTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  OpenRequest open("/files/pumped?bytes=1000&mode=stall&after=0&stall=8");
  ASSERT_NE(open.request, nullptr);
  // Six messages, 400 ms apart, against a limit of one second: the wait
  // outlasts them all only because each one starts the limit anew.
  Poster poster{window, 6, 400};
  g_dispatched = 0;
  win::KernelHandle thread(CreateThread(nullptr, 0, PostMessages, &poster, 0, nullptr));
  ASSERT_TRUE(thread);
  filedl::ChunkReader reader(open.request, 16384, 16384, 1);
  std::span<const unsigned char> chunk;
  const auto started = GetTickCount64();
  EXPECT_FALSE(reader.Next(chunk));
  const auto elapsed = GetTickCount64() - started;
  EXPECT_EQ(WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(g_dispatched.load(), 6);
  EXPECT_GE(elapsed, 2400u + 950u);
  EXPECT_LT(elapsed, 20000u);
  reader.Stop(open.internet);  // as the downloader hands it over
  EXPECT_FALSE(open.internet);
  DestroyWindow(window);
}

}  // namespace
