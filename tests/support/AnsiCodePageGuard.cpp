// Linked into every test program that has a second run under another ANSI
// code page: when TUVALEN_ANSI_CODE_PAGE names the code page the run is for
// and the system's is another, the program fails before any test, so the
// second run can never quietly repeat the first.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class AnsiCodePageGuard : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* wanted = std::getenv("TUVALEN_ANSI_CODE_PAGE");
    if (!wanted) return;
    ASSERT_EQ(GetACP(), static_cast<UINT>(std::atoi(wanted)))
        << "this run is meant for ANSI code page " << wanted << " (TUVALEN_ANSI_CODE_PAGE)";
  }
};

const auto* const g_guard = ::testing::AddGlobalTestEnvironment(new AnsiCodePageGuard);

}  // namespace
