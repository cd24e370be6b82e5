// RegexObject on threads of their own: the COM apartment it opens for the
// thread is closed again, and a thread whose apartment was set up otherwise
// is left as it was.
#include "regex/RegexObject.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

enum class Apartment { None, AlreadySingleThreaded, AlreadyMultithreaded };

struct Outcome {
  Apartment apartment = Apartment::None;
  int matchCount = -1;
  std::string group;
  HRESULT afterwards = E_UNEXPECTED;  // CoInitializeEx(MTA) once the object is gone
};

DWORD WINAPI UseOnThread(void* parameter) {
  auto* outcome = static_cast<Outcome*>(parameter);
  HRESULT own = S_FALSE;
  if (outcome->apartment == Apartment::AlreadySingleThreaded) own = CoInitialize(nullptr);
  if (outcome->apartment == Apartment::AlreadyMultithreaded)
    own = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  {
    RegexObject re;
    if (re.Search("<p>(.*?)</p>", "<p>图标</p>")) {
      outcome->matchCount = re.MatchCount();
      outcome->group = re.SubMatchText(1, 1);
    }
  }
  if (outcome->apartment == Apartment::AlreadySingleThreaded && SUCCEEDED(own)) CoUninitialize();
  // S_OK: the thread had no apartment left; S_FALSE: it is still in the MTA;
  // RPC_E_CHANGED_MODE: a single-threaded apartment was left open.
  outcome->afterwards = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  if (SUCCEEDED(outcome->afterwards)) CoUninitialize();
  if (outcome->apartment == Apartment::AlreadyMultithreaded && SUCCEEDED(own)) CoUninitialize();
  return 0;
}

TEST(RegexObjectThread, WorksOnAWorkerThreadAndBalancesCom) {
  const struct {
    Apartment apartment;
    HRESULT afterwards;
  } cases[] = {
      {Apartment::None, S_OK},
      {Apartment::AlreadySingleThreaded, S_OK},    // its S_FALSE was balanced too
      {Apartment::AlreadyMultithreaded, S_FALSE},  // the thread's MTA untouched
  };
  for (const auto& c : cases) {
    Outcome outcome;
    outcome.apartment = c.apartment;
    HANDLE thread = CreateThread(nullptr, 0, UseOnThread, &outcome, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 20000), WAIT_OBJECT_0);
    CloseHandle(thread);
    SCOPED_TRACE(static_cast<int>(c.apartment));
    EXPECT_EQ(outcome.matchCount, 1);
    EXPECT_EQ(outcome.group, "图标");
    EXPECT_EQ(outcome.afterwards, c.afterwards);
  }
}

}  // namespace
