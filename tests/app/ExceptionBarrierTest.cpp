// An exception that escapes a window procedure's handler or a thread's work
// fails that operation and nothing more: the program goes on and the same
// operation works again afterwards. The exception is a failed allocation,
// made to happen with this test program's own operator new.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "FailingAllocation.h"
#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "app/MainWindow.h"
#include "download/PackProgress.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"

using namespace windowtest;

namespace {

class ExceptionBarrier : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ShowSharedMainWindow(); }
  void SetUp() override {
    ASSERT_TRUE(testsite::Available());
    ASSERT_NE(ui::MainWindowHandle(), nullptr);
  }
  const MainControls& c = ui::Controls();
};

TEST_F(ExceptionBarrier, HandlerOfAWindowMessageFailsAloneAndTheWindowGoesOn) {
  const std::string caption = controls::Text(c.按钮5);
  failalloc::FailNextOn(GetCurrentThreadId());
  // Its first step makes the page's address, an allocation.
  SendMessageA(ui::MainWindowHandle(), WM_COMMAND, MAKEWPARAM(ID_打开网页, 0), 0);
  EXPECT_TRUE(failalloc::Fired());

  SendMessageA(c.按钮5, BM_CLICK, 0, 0);
  EXPECT_NE(controls::Text(c.按钮5), caption) << "the window goes on handling its events";
  SendMessageA(c.按钮5, BM_CLICK, 0, 0);
  EXPECT_EQ(controls::Text(c.按钮5), caption);
}

TEST_F(ExceptionBarrier, AboutBoxThatCannotHoldTheWindowsBackIsNotShown) {
  failalloc::FailNextOn(GetCurrentThreadId());
  // The box first lists the windows it is to disable, from inside the
  // system's enumeration: the list's first entry is an allocation.
  SendMessageA(c.按钮4, BM_CLICK, 0, 0);
  EXPECT_TRUE(failalloc::Fired());
  EXPECT_EQ(FindTopLevel("TuvalenAboutWindow", GetCurrentProcessId()), nullptr);
  EXPECT_TRUE(IsWindowEnabled(ui::MainWindowHandle()));
}

TEST_F(ExceptionBarrier, CollectionThreadThatFailsEndsItsRunAndTheNextRunWorks) {
  controls::SetText(c.组合框1, "1");
  controls::SetText(c.组合框2, "2");
  controls::SetText(c.标签2, "");
  const int rowsBefore = controls::RowCount(c.超级列表框1);
  failalloc::FailNextOffThread(GetCurrentThreadId());
  SendMessageA(c.按钮1, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([] { return failalloc::Fired(); }, 10000));
  PumpUntil([] { return false; }, 1500);  // the summary of a run that went on would come now
  EXPECT_FALSE(controls::Text(c.标签2).starts_with("采集到"));
  EXPECT_EQ(controls::RowCount(c.超级列表框1), rowsBefore);

  SendMessageA(c.按钮1, BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return controls::Text(c.标签2).starts_with("采集到"); }, 30000));
  EXPECT_EQ(controls::RowCount(c.超级列表框1), rowsBefore + 40);
}

// A failure report that throws still ends its transfer: the queue waits for
// exactly that end, and bindings left taken would make every later pack wait
// for ever for one to come free. A percent of six digits makes the wide
// status text longer than a string's inline buffer, so the report allocates,
// and that allocation fails.
TEST_F(ExceptionBarrier, PackReportsThatThrowStillEndTheirTransfers) {
  HWND list = c.超级列表框1;
  const int row = controls::AppendRow(list, "1");
  for (int transfer = 0; transfer < 6; ++transfer) {
    SCOPED_TRACE(transfer);
    PackTicket ticket;
    const ProgressCallback report = BindPackProgress(row, ticket);
    ASSERT_NE(report, nullptr) << "no binding came free";
    ASSERT_FALSE(PackTransferEnded(ticket));
    std::atomic<bool> threw{false};
    Helper transferThread([&] {
      failalloc::FailNextOn(GetCurrentThreadId());
      try {
        report(0, 5000, 123456, 0);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
    });
    ASSERT_TRUE(PumpUntil([&] { return transferThread.Join(0); }, 10000));
    EXPECT_TRUE(failalloc::Fired());
    EXPECT_TRUE(threw) << "the report goes on to the transfer as a failure";
    EXPECT_TRUE(PackTransferEnded(ticket));
    EXPECT_TRUE(AllPackTransfersEnded());
  }
  SendMessageW(list, LVM_DELETEITEM, row, 0);
}

}  // namespace
