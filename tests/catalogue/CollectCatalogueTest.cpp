// The collect button of the real window, against the test site.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedMainWindow.h"
#include "WindowTestSupport.h"
#include "app/MainWindow.h"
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
