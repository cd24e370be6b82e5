// The collect button of the real window, against the test site.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "app/MainWindow.h"
#include "http/AskAgain.h"
#include "site/SiteAddresses.h"
#include "support/TestSite.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"
#include "ui/ListColumns.h"

using namespace windowtest;

namespace {

class Collection : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ShowSharedMainWindow(); }
  void SetUp() override {
    ASSERT_TRUE(testsite::Available());
    testsite::ClearLog();
  }
  void TearDown() override { testsite::SetFixture(u8"{}"); }

  // Sets X and Y, clicks the collect button and waits for the summary.
  void Collect(const char* x, const char* y) {
    StartRun(x, y);
    ASSERT_TRUE(PumpUntil([&] { return Caption().starts_with(L"采集到"); }, 60000));
  }
  void StartRun(const char* x, const char* y) {
    controls::SetText(c.组合框1, x);
    controls::SetText(c.组合框2, y);
    controls::SetText(c.标签2, "");
    SendMessageW(c.按钮1, BM_CLICK, 0, 0);
  }
  std::vector<std::string> CataloguePaths() {
    std::vector<std::string> paths;
    for (const auto& r : testsite::LogOf("/tubiao/index")) paths.push_back(r.path);
    return paths;
  }
  int Rows() { return controls::RowCount(c.超级列表框1); }
  // Read back through the wide messages: the same characters whatever the
  // system's ANSI code page.
  std::wstring Cell(int row, int column) { return CellText(c.超级列表框1, row, column); }
  std::wstring Caption() { return WindowText(c.标签2); }
  static std::wstring Summary(int rows) { return L"采集到" + std::to_wstring(rows) + L"个压缩包"; }

  const MainControls& c = ui::Controls();
};

TEST_F(Collection, InitialTextsFetchPagesOneToNineInOrder) {
  testsite::SetFixture(u8R"({"packs": 2})");
  int before = Rows();
  Collect("1", "10");
  std::vector<std::string> expected{"/tubiao/index.html"};
  for (int p = 2; p <= 9; ++p) expected.push_back(CataloguePageAddress("", p).substr(8));
  EXPECT_EQ(CataloguePaths(), expected);
  ASSERT_EQ(Rows(), before + 18);
  // Page 1's packs come first, each row: number, id, name, "未下载".
  EXPECT_EQ(Cell(before, COLUMN_NUMBER), std::to_wstring(before + 1));
  EXPECT_EQ(Cell(before, COLUMN_PACK_ID), L"1001");
  EXPECT_EQ(Cell(before, COLUMN_PACK_NAME), L"风景图标1之1");
  EXPECT_EQ(Cell(before, COLUMN_STATUS), L"未下载");
  EXPECT_EQ(Cell(before + 17, COLUMN_PACK_ID), L"9002");
  EXPECT_EQ(Caption(), Summary(Rows()));
  EXPECT_EQ(g_rowBase, Rows());
}

TEST_F(Collection, RangeThreeToFiveFetchesPagesThreeAndFour) {
  testsite::SetFixture(u8R"({"packs": 1})");
  Collect("3", "5");
  EXPECT_EQ(CataloguePaths(), (std::vector<std::string>{"/tubiao/index_3.html", "/tubiao/index_4.html"}));
}

TEST_F(Collection, FullWidthDigitsCount) {
  testsite::SetFixture(u8R"({"packs": 1})");
  Collect("\xA3\xB2", "\xA3\xB4");  // ２ and ４
  EXPECT_EQ(CataloguePaths(), (std::vector<std::string>{"/tubiao/index_2.html", "/tubiao/index_3.html"}));
}

TEST_F(Collection, EmptyRangeFetchesNothingAndCountsTheRowsThere) {
  Collect("4", "4");
  EXPECT_TRUE(CataloguePaths().empty());
  EXPECT_EQ(Caption(), Summary(Rows()));
  Collect("abc", "");
  EXPECT_TRUE(CataloguePaths().empty());
}

TEST_F(Collection, TwoRunsNumberTheirRowsOnward) {
  testsite::SetFixture(u8R"({"packs": 20})");
  int before = Rows();
  Collect("1", "2");
  Collect("1", "2");
  ASSERT_EQ(Rows(), before + 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(Cell(before + i, COLUMN_NUMBER), std::to_wstring(before + i + 1));
    EXPECT_EQ(Cell(before + i, COLUMN_PACK_ID), std::to_wstring(1000 + i % 20 + 1));
  }
}

TEST_F(Collection, MissingPagesAndPagesWithoutPacksAddNothing) {
  testsite::SetFixture(u8R"({"packs": 3, "pages": {"2": 404, "3": "<html><body>no packs</body></html>"}})");
  int before = Rows();
  Collect("2", "5");
  EXPECT_EQ(CataloguePaths().size(), 3u);
  ASSERT_EQ(Rows(), before + 3);  // page 4 only
  EXPECT_EQ(Cell(before, COLUMN_PACK_ID), L"4001");
}

// The requests for one catalogue page, in the order they came, once the
// site has logged `count` of them.
std::vector<testsite::Request> RequestsFor(int page, std::size_t count) {
  const std::string path = page == 1 ? "/tubiao/index.html" : CataloguePageAddress("", page).substr(8);
  auto requests = testsite::LoggedOf(path, count);
  std::erase_if(requests, [&](const testsite::Request& r) { return r.path != path; });
  return requests;
}

// A busy site's "not now" (408, 429, 500, 502, 503, 504, a body cut short)
// is asked again after a pause, and the page is listed whole, once, in its
// place among the others; the caption is the plain summary.
TEST_F(Collection, PagesAnsweredNotNowAreAskedAgainAndListedInOrder) {
  testsite::SetFixture(
      u8R"({"packs": 2, "refuse": {
      "/tubiao/index.html": [408], "/tubiao/index_2.html": [429], "/tubiao/index_3.html": [500],
      "/tubiao/index_4.html": [502], "/tubiao/index_5.html": [503], "/tubiao/index_6.html": [504],
      "/tubiao/index_7.html": [{"cut": true}]}})");
  const int before = Rows();
  Collect("1", "9");
  ASSERT_EQ(Rows(), before + 16);
  for (int page = 1; page <= 8; ++page) {
    SCOPED_TRACE(page);
    for (int k = 1; k <= 2; ++k)
      EXPECT_EQ(Cell(before + (page - 1) * 2 + k - 1, COLUMN_PACK_ID), std::to_wstring(page * 1000 + k));
    const auto requests = RequestsFor(page, page == 8 ? 1 : 2);
    ASSERT_EQ(requests.size(), page == 8 ? 1u : 2u);
    if (page < 8) {
      EXPECT_GE(requests[1].startMs - requests[0].endMs, ASK_AGAIN_PAUSES_MS[0] - 100)
          << "asked again at once";
    }
  }
  EXPECT_EQ(Caption(), Summary(Rows()));
  EXPECT_EQ(g_rowBase, Rows());
}

// The pause a Retry-After names, in seconds or as a date, is waited before
// asking again; one longer than a minute is not: that page fails at once,
// the run goes on, and the caption names it.
TEST_F(Collection, RetryAfterIsWaitedAndAnHourIsNot) {
  testsite::SetFixture(
      u8R"({"packs": 1, "refuse": {
      "/tubiao/index_2.html": [{"status": 429, "retry_after": "2"}],
      "/tubiao/index_3.html": [{"status": 503, "retry_after_in": 3}],
      "/tubiao/index_4.html": [{"status": 503, "retry_after": "3600"}]}})");
  const int before = Rows();
  const ULONGLONG started = GetTickCount64();
  Collect("2", "6");
  EXPECT_LT(GetTickCount64() - started, 30000u) << "an hour's wait was not refused";
  ASSERT_EQ(Rows(), before + 3);
  EXPECT_EQ(Cell(before, COLUMN_PACK_ID), L"2001");
  EXPECT_EQ(Cell(before + 1, COLUMN_PACK_ID), L"3001");
  EXPECT_EQ(Cell(before + 2, COLUMN_PACK_ID), L"5001");
  const auto seconds = RequestsFor(2, 2), date = RequestsFor(3, 2), hour = RequestsFor(4, 1);
  ASSERT_EQ(seconds.size(), 2u);
  EXPECT_GE(seconds[1].startMs - seconds[0].endMs, 2000 - 100);
  ASSERT_EQ(date.size(), 2u);
  // The date is whole seconds: 3 s after the answer, cut to its second.
  EXPECT_GE(date[1].startMs, (date[0].startMs / 1000 + 3) * 1000);
  EXPECT_EQ(hour.size(), 1u);
  EXPECT_EQ(Caption(), Summary(Rows()) + L"，第4页未取到");
}

// A page refused on every request is asked four times, after pauses of 1, 2
// and 4 s, then given up; a page refused with a final status (403) is asked
// once. Both are named; a page that does not exist (404, 410) is asked once
// and not named, and no page's refusal adds rows.
TEST_F(Collection, PagesThatCannotBeFetchedAreGivenUpAndNamed) {
  testsite::SetFixture(
      u8R"({"packs": 1, "pages": {"3": 403, "4": 404, "5": 410},
      "refuse": {"/tubiao/index_2.html": [{"status": 503, "times": 10}]}})");
  const int before = Rows();
  Collect("2", "7");
  ASSERT_EQ(Rows(), before + 1);
  EXPECT_EQ(Cell(before, COLUMN_PACK_ID), L"6001");
  const auto refused = RequestsFor(2, 4);
  ASSERT_EQ(refused.size(), 4u);
  for (std::size_t i = 1; i < refused.size(); ++i)
    EXPECT_GE(refused[i].startMs - refused[i - 1].endMs, ASK_AGAIN_PAUSES_MS[i - 1] - 100) << i;
  for (int page : {3, 4, 5}) EXPECT_EQ(RequestsFor(page, 1).size(), 1u) << page;
  EXPECT_EQ(Caption(), Summary(Rows()) + L"，2页未取到：第2、3页");
}

TEST_F(Collection, NameOutsideGbkShowsTheDefaultCharacter) {
  testsite::SetFixture(u8R"({"packs": 1, "names": {"1001": "泰文ก图标"}})");
  int before = Rows();
  Collect("1", "2");
  ASSERT_EQ(Rows(), before + 1);
  EXPECT_EQ(Cell(before, COLUMN_PACK_NAME), L"泰文?图标");
}

TEST_F(Collection, OverlappingRunsKeepEachRowWholeAndCountEveryRow) {
  testsite::SetFixture(u8R"({"packs": 15, "page_delay": 0.05})");
  int before = Rows();
  StartRun("1", "5");
  StartRun("2", "6");  // both runs at once, on their own threads
  const int expected = before + 4 * 15 * 2;
  ASSERT_TRUE(PumpUntil([&] { return Rows() == expected && CataloguePaths().size() == 8; }, 60000));
  ASSERT_TRUE(PumpUntil([&] { return Caption() == Summary(expected); }, 20000));
  EXPECT_EQ(g_rowBase, expected);
  for (int row = before; row < expected; ++row) {
    EXPECT_EQ(Cell(row, COLUMN_NUMBER), std::to_wstring(row + 1));
    const int number = std::stoi(Cell(row, COLUMN_PACK_ID));
    // The name belongs to the id: "风景图标" page "之" k.
    const std::wstring name =
        L"风景图标" + std::to_wstring(number / 1000) + L"之" + std::to_wstring(number % 1000);
    EXPECT_EQ(Cell(row, COLUMN_PACK_NAME), name);
    EXPECT_EQ(Cell(row, COLUMN_STATUS), L"未下载");
  }
}

TEST_F(Collection, WindowAnswersWhileAPageIsFetched) {
  testsite::SetFixture(u8R"({"packs": 1, "page_delay": 1.0})");
  StartRun("1", "4");
  DWORD_PTR answer = 0;
  ULONGLONG slowest = 0;
  Helper prober([&] {
    for (int i = 0; i < 10; ++i) {
      ULONGLONG start = GetTickCount64();
      SendMessageTimeoutW(ui::MainWindowHandle(), WM_NULL, 0, 0, SMTO_BLOCK, 5000, &answer);
      slowest = std::max(slowest, GetTickCount64() - start);
      Sleep(150);
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return prober.Join(0); }, 20000));
  EXPECT_LT(slowest, 1000u);  // a generous bound: the fetch itself takes a second
  ASSERT_TRUE(PumpUntil([&] { return Caption().starts_with(L"采集到"); }, 30000));
}

}  // namespace
