// The chunk reader against real requests to the test site.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "DownloadProbe.h"
#include "filedl/ReadWithTimeout.h"
#include "win/InternetHandle.h"

namespace {

struct OpenRequest {
  win::InternetHandle internet{InternetOpenA("reader test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
  HINTERNET request = nullptr;  // ReadWithTimeout closes it at its limit
  explicit OpenRequest(const std::string& path)
      : request(InternetOpenUrlA(internet.get(), probe::ArchiveUrl(path).c_str(), nullptr, 0,
                                 INTERNET_FLAG_RELOAD, 0)) {}
};

TEST(ReadWithTimeout, ReadsChunksAndTheEndOfTheBody) {
  OpenRequest open("/files/chunks?bytes=40000");
  ASSERT_NE(open.request, nullptr);
  std::string body;
  char buffer[16384];
  for (int i = 0; i < 100; ++i) {
    std::int32_t n = -1;
    ASSERT_TRUE(ReadWithTimeout(open.request, buffer, sizeof buffer, n, 30));
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 16384);
    if (n == 0) break;
    body.append(buffer, n);
  }
  EXPECT_TRUE(probe::SameBytes(body, probe::PlainFetch(probe::ArchiveUrl("/files/chunks?bytes=40000"))));
}

TEST(ReadWithTimeout, ReaderRefusesAnyOtherTag) {
  struct Case {
    std::string tag;
    DWORD exitCode;
  };
  const Case cases[] = {{"Velo-KRT", 1}, {"Velo-KRTX", 0}, {"Velo-KR", 0}, {"Velo-KRU", 0}, {"", 0}};
  for (const auto& c : cases) {
    // A live request: a refusal is the tag's doing, not a failing read.
    OpenRequest open("/files/tags?bytes=100");
    ASSERT_NE(open.request, nullptr);
    char buffer[256];
    std::memset(buffer, 0xAB, sizeof buffer);
    DWORD bytesRead = 12345;
    filedl::ReadRequest record;
    record.request = reinterpret_cast<std::uintptr_t>(open.request);
    record.buffer = reinterpret_cast<std::uintptr_t>(buffer);
    record.capacity = sizeof buffer;
    record.bytesRead = reinterpret_cast<std::uintptr_t>(&bytesRead);
    Microsoft::WRL::ComPtr<IStream> stream = WriteReadRequest(record, c.tag);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(ReaderThread(stream.Detach()), c.exitCode) << c.tag;
    if (c.exitCode == 1) {
      EXPECT_EQ(bytesRead, 100u);
    } else {
      EXPECT_EQ(bytesRead, 12345u) << c.tag;
      EXPECT_EQ(static_cast<unsigned char>(buffer[0]), 0xAB) << c.tag;
    }
    InternetCloseHandle(open.request);
  }
}

TEST(ReadWithTimeout, StalledReadFailsAtTheLimit) {
  OpenRequest open("/files/stalled?bytes=1000&mode=stall&after=0&stall=30");
  ASSERT_NE(open.request, nullptr);
  char buffer[16384];
  std::int32_t n = -1;
  const auto started = GetTickCount64();
  EXPECT_FALSE(ReadWithTimeout(open.request, buffer, sizeof buffer, n, 1));
  const auto elapsed = GetTickCount64() - started;
  EXPECT_EQ(n, 0);
  EXPECT_GE(elapsed, 950u);
  EXPECT_LT(elapsed, 15000u);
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

TEST(ReadWithTimeout, PostedMessagesAreDispatchedAndRestartTheLimit) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = CountingProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "ReaderTestWindow";
  RegisterClassA(&windowClass);
  const HWND window = CreateWindowA("ReaderTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    windowClass.hInstance, nullptr);
  ASSERT_NE(window, nullptr);

  OpenRequest open("/files/pumped?bytes=1000&mode=stall&after=0&stall=30");
  ASSERT_NE(open.request, nullptr);
  // Six messages, 400 ms apart, against a limit of one second: the wait
  // outlasts them all only because each one starts the limit anew.
  Poster poster{window, 6, 400};
  g_dispatched = 0;
  win::KernelHandle thread(CreateThread(nullptr, 0, PostMessages, &poster, 0, nullptr));
  ASSERT_TRUE(thread);
  char buffer[16384];
  std::int32_t n = -1;
  const auto started = GetTickCount64();
  EXPECT_FALSE(ReadWithTimeout(open.request, buffer, sizeof buffer, n, 1));
  const auto elapsed = GetTickCount64() - started;
  EXPECT_EQ(WaitForSingleObject(thread.get(), 10000), WAIT_OBJECT_0);
  EXPECT_EQ(g_dispatched.load(), 6);
  EXPECT_GE(elapsed, 2400u + 950u);
  EXPECT_LT(elapsed, 20000u);
  DestroyWindow(window);
}

}  // namespace
