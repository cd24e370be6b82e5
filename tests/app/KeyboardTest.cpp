// Every action from the keyboard: real key presses (SendInput) reach the real
// program, a process of its own with the test site, through its message
// loop, the about box's modal loop and the download-all queue's waits. And
// what a screen reader hears at each stop, asked from this process.
#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramProcess.h"
#include "SiteProgram.h"
#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "support/TestSite.h"
#include "ui/ListColumns.h"
#include "win/ComScope.h"

using namespace windowtest;

namespace {

constexpr int MAIN_ITSELF = -1;  // the focus on the main window, not on a control
constexpr int NO_FOCUS = 0;

INPUT Key(WORD key, DWORD flags) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
  // The arrow keys and the menu key of a real keyboard are extended keys.
  if (key == VK_UP || key == VK_DOWN || key == VK_LEFT || key == VK_RIGHT || key == VK_APPS)
    flags |= KEYEVENTF_EXTENDEDKEY;
  input.ki.dwFlags = flags;
  return input;
}

// One chord: the keys go down in order and come up in reverse order.
void Press(const std::vector<WORD>& chord) {
  std::vector<INPUT> inputs;
  for (WORD key : chord) inputs.push_back(Key(key, 0));
  for (auto key = chord.rbegin(); key != chord.rend(); ++key) inputs.push_back(Key(*key, KEYEVENTF_KEYUP));
  ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

const std::vector<WORD> TAB{VK_TAB}, SHIFT_TAB{VK_SHIFT, VK_TAB}, DOWN{VK_DOWN}, UP{VK_UP}, ENTER{VK_RETURN},
    SPACE{VK_SPACE}, ESC{VK_ESCAPE}, MENU_KEY{VK_APPS}, SHIFT_F10{VK_SHIFT, VK_F10};

// The identifier of the control that has the keyboard focus in the program
// (a page list when its edit field has it).
int Focused(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info) || !info.hwndFocus) return NO_FOCUS;
  HWND focus = info.hwndFocus;
  if (focus == main) return MAIN_ITSELF;
  if (ClassName(GetParent(focus)) == "ComboBox") focus = GetParent(focus);
  return GetDlgCtrlID(focus);
}

// The window that has the keyboard focus in the program.
HWND FocusWindow(HWND main) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

// What a screen reader hears of a window: its accessible object for the
// client area, asked for from this process as on a focus event.
struct Heard {
  std::wstring name;
  long role = 0;
  std::wstring value;
};

std::wstring Taken(BSTR text) {
  std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : L"";
  SysFreeString(text);
  return taken;
}

Heard Hear(HWND window) {
  Heard heard;
  Microsoft::WRL::ComPtr<IAccessible> object;
  // The interface id written out: in a static link the import library's
  // IID_IAccessible is a jump into the DLL.
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(object.GetAddressOf()))) ||
      !object)
    return heard;
  VARIANT self{};
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  BSTR text = nullptr;
  if (SUCCEEDED(object->get_accName(self, &text))) heard.name = Taken(text);
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(self, &role) == S_OK && V_VT(&role) == VT_I4) heard.role = V_I4(&role);
  VariantClear(&role);
  text = nullptr;
  if (SUCCEEDED(object->get_accValue(self, &text))) heard.value = Taken(text);
  return heard;
}

bool FocusLandsOn(HWND main, int id) {
  return PumpUntil([&] { return Focused(main) == id; }, 5000);
}

// Presses Tab (or Shift+Tab) until the focus is on `id`, each press waited for.
bool TabTo(HWND main, int id, const std::vector<WORD>& chord = TAB) {
  for (int presses = 0; presses < 12 && Focused(main) != id; ++presses) {
    const int before = Focused(main);
    Press(chord);
    if (!PumpUntil([&] { return Focused(main) != before; }, 5000)) return false;
  }
  return Focused(main) == id;
}

LRESULT Ask(HWND control, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(control, message, wParam, lParam, SMTO_NORMAL, 5000, &result);
  return static_cast<LRESULT>(result);
}

int SelectedRow(HWND list) {
  return static_cast<int>(Ask(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int CheckedLine(HWND main) {
  if (Ask(MainControl(main, ID_单选框电信), BM_GETCHECK) == BST_CHECKED) return ID_单选框电信;
  if (Ask(MainControl(main, ID_单选框联通), BM_GETCHECK) == BST_CHECKED) return ID_单选框联通;
  return 0;
}

// The program's popup menu, when it shows within `timeoutMs`.
HWND WaitForMenu(const Program& program, DWORD timeoutMs) {
  return WaitForTopLevel("#32768", timeoutMs, program.Id());
}

bool MenuGone(const Program& program) {
  return PumpUntil([&] { return FindTopLevel("#32768", program.Id()) == nullptr; }, 5000);
}

// The program started, its main window in front for the keyboard.
class KeyboardProgram : public ProgramWithSite {
 protected:
  void Start() {
    program_ = std::make_unique<Program>(SiteProgram());
    ASSERT_TRUE(program_->Started());
    main = program_->MainWindow();
    ASSERT_NE(main, nullptr);
    SetForegroundWindow(main);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == main; }, 5000));
    // Activated, the window hands the focus on to a control a moment later.
    // Until then TabTo would take that move for the one its Tab made, and
    // its last Tab would land one stop further than it reports.
    ASSERT_TRUE(PumpUntil([&] { return Focused(main) > 0; }, 5000)) << "no control has the focus at start";
    list = MainControl(main, ID_超级列表框1);
  }
  void TearDown() override {
    program_.reset();
    ProgramWithSite::TearDown();
  }
  Program& program() { return *program_; }
  std::wstring Status(int row) { return RemoteCellText(*program_, list, row, COLUMN_STATUS); }
  std::wstring Caption(int id) { return ControlText(MainControl(main, id)); }
  bool CaptionBecomes(int id, const std::wstring& text) {
    return PumpUntil([&] { return Caption(id) == text; }, 10000);
  }
  // Which window the keys go to, for a failure's message.
  std::string Front() {
    HWND front = GetForegroundWindow();
    if (!front) return "no window is in front";
    DWORD process = 0;
    GetWindowThreadProcessId(front, &process);
    return "in front: " + ClassName(front) +
           (process == program_->Id() ? " of the program" : " of another process");
  }

  HWND main = nullptr;
  HWND list = nullptr;

 private:
  std::unique_ptr<Program> program_;
};

using Keyboard = KeyboardProgram;

// Tab and Shift+Tab go round the controls in the order they are seen, into
// the group box and out of it; the two line buttons are one stop, with the
// arrow keys between them, and Tab comes back on the checked one. The labels
// and the picture are never stops.
TEST_F(Keyboard, TabAndShiftTabGoRoundTheControlsInOrder) {
  Start();
  EXPECT_TRUE(FocusLandsOn(main, ID_按钮1))
      << "the collect button has the focus at start; it is on " << Focused(main);
  struct Step {
    const std::vector<WORD>& keys;
    int focus;
    int checkedLine;
  };
  const Step steps[] = {
      {TAB, ID_按钮3, ID_单选框电信},
      {TAB, ID_按钮5, ID_单选框电信},
      {TAB, ID_按钮4, ID_单选框电信},
      {TAB, ID_超级列表框1, ID_单选框电信},  // out of the group box, round to the first stop
      {TAB, ID_单选框电信, ID_单选框电信},
      {DOWN, ID_单选框联通, ID_单选框联通},
      {DOWN, ID_单选框电信, ID_单选框电信},  // the arrows stay within the pair
      {UP, ID_单选框联通, ID_单选框联通},
      {TAB, ID_组合框1, ID_单选框联通},
      {TAB, ID_组合框2, ID_单选框联通},
      {TAB, ID_按钮1, ID_单选框联通},
      {SHIFT_TAB, ID_组合框2, ID_单选框联通},
      {SHIFT_TAB, ID_组合框1, ID_单选框联通},
      {SHIFT_TAB, ID_单选框联通, ID_单选框联通},  // back on the checked line
      {SHIFT_TAB, ID_超级列表框1, ID_单选框联通},
      {SHIFT_TAB, ID_按钮4, ID_单选框联通},  // round the start backwards
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    Press(steps[i].keys);
    EXPECT_TRUE(FocusLandsOn(main, steps[i].focus)) << "the focus is on " << Focused(main);
    EXPECT_EQ(CheckedLine(main), steps[i].checkedLine);
  }
  // A page list the focus has left keeps no marked text that would look like
  // a second focus.
  for (int id : {ID_组合框1, ID_组合框2}) {
    const auto marked = static_cast<DWORD>(Ask(MainControl(main, id), CB_GETEDITSEL));
    EXPECT_EQ(LOWORD(marked), HIWORD(marked)) << "page list " << id;
  }
}

// Tab goes round every stop; at each, the window that has the focus is
// announced by what it is: the buttons and the line by their captions, the
// pack list and the two page lists by names of their own, in the roles the
// program gives them. A page list's focus is on its edit field, which carries
// the name too and tells the page number as its value; the page lists still
// show only their numbers.
TEST_F(Keyboard, EveryStopIsAnnouncedByWhatItIs) {
  const win::ComScope com;
  Start();
  ASSERT_TRUE(FocusLandsOn(main, ID_按钮1));
  struct Stop {
    int id;
    const wchar_t* name;
    long role;              // 0: the system's, not the program's to give
    const wchar_t* number;  // a page list's
  };
  const Stop stops[] = {
      {ID_按钮3, L"全部下载到目录", 0, nullptr},
      {ID_按钮5, L"暂停下载", 0, nullptr},
      {ID_按钮4, L"关于", 0, nullptr},
      {ID_超级列表框1, L"图标包列表", ROLE_SYSTEM_LIST, nullptr},
      {ID_单选框电信, L"电信线路", 0, nullptr},
      {ID_组合框1, L"起始页", ROLE_SYSTEM_COMBOBOX, L"1"},
      {ID_组合框2, L"结束页", ROLE_SYSTEM_COMBOBOX, L"10"},
      {ID_按钮1, L"采集X到Y页内容", 0, nullptr},
  };
  for (const Stop& stop : stops) {
    SCOPED_TRACE("control " + std::to_string(stop.id));
    Press(TAB);
    ASSERT_TRUE(FocusLandsOn(main, stop.id)) << "the focus is on " << Focused(main);
    // A page list takes the focus and hands it on to its edit field: the
    // program may be seen between the two.
    if (stop.role == ROLE_SYSTEM_COMBOBOX) {
      EXPECT_TRUE(PumpUntil([&] { return ClassName(FocusWindow(main)) == "Edit"; }, 5000))
          << "the focus stays on " << ClassName(FocusWindow(main));
    }
    HWND focus = FocusWindow(main);
    const Heard heard = Hear(focus);
    EXPECT_EQ(heard.name, stop.name);
    if (!stop.number) {
      if (stop.role) {
        EXPECT_EQ(heard.role, stop.role);
      }
      continue;
    }
    EXPECT_EQ(ClassName(focus), "Edit");
    EXPECT_EQ(heard.role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(heard.value, stop.number);
    const Heard box = Hear(GetParent(focus));
    EXPECT_EQ(box.name, stop.name);
    EXPECT_EQ(box.role, stop.role);
    EXPECT_EQ(ControlText(MainControl(main, stop.id)), stop.number);
  }
}

// Enter and Space press the focused button; the about box closes on Esc and
// on Enter, and the focus is back on the button that opened it.
TEST_F(Keyboard, EnterAndSpacePressTheFocusedButtonAndCloseTheAboutBox) {
  Start();
  ASSERT_TRUE(TabTo(main, ID_按钮5));
  const std::pair<const std::vector<WORD>&, const wchar_t*> toggles[] = {{ENTER, L"继续下载"},
                                                                         {SPACE, L"暂停下载"}};
  for (const auto& [key, caption] : toggles) {
    Press(key);
    EXPECT_TRUE(CaptionBecomes(ID_按钮5, caption))
        << "the caption is " << Caption(ID_按钮5) << "; " << Front();
  }

  ASSERT_TRUE(TabTo(main, ID_按钮4)) << "the focus is on " << Focused(main) << "; " << Front();
  const std::pair<const std::vector<WORD>&, const std::vector<WORD>&> showings[] = {{SPACE, ESC},
                                                                                    {ENTER, ENTER}};
  for (const auto& [open, close] : showings) {
    SCOPED_TRACE(open == SPACE ? "opened with Space" : "opened with Enter");
    Press(open);
    HWND about = WaitForTopLevel("TuvalenAboutWindow", 5000, program().Id());
    ASSERT_NE(about, nullptr);
    EXPECT_FALSE(IsWindowEnabled(main));
    Press(close);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(about); }, 5000)) << "the about box stays open";
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_TRUE(FocusLandsOn(main, ID_按钮4)) << "the focus is on " << Focused(main);
  }
}

// In the pack list the arrow keys move the selection; the menu key and
// Shift+F10 show the right button's menu under the selected row and nothing
// without one; Esc closes it, the arrows and Enter choose: "下载单个"
// downloads the selected row, "退出" ends the program.
TEST_F(Keyboard, MenuKeyAndShiftF10ShowTheListMenuAtTheSelectedRow) {
  testsite::SetFixture(u8R"({"pages": {"1": [["7101", "键盘一"], ["7102", "键盘二"], ["7103", "键盘三"]]}})");
  Start();
  ASSERT_TRUE(FocusLandsOn(main, ID_按钮1));
  SetPageRange(main, L"1", L"2");
  Press(ENTER);
  ASSERT_EQ(WaitForSummary(main), L"采集到3个压缩包");
  ASSERT_TRUE(TabTo(main, ID_超级列表框1));

  for (const auto& chord : {MENU_KEY, SHIFT_F10}) {
    Press(chord);
    EXPECT_EQ(WaitForMenu(program(), 1000), nullptr) << "a menu without a selected row";
  }

  const std::pair<const std::vector<WORD>&, int> moves[] = {{DOWN, 0}, {DOWN, 1}, {DOWN, 2}, {UP, 1}};
  for (const auto& [key, row] : moves) {
    Press(key);
    EXPECT_TRUE(PumpUntil([&] { return SelectedRow(list) == row; }, 5000))
        << "selected: " << SelectedRow(list);
  }

  RECT row = RemoteRowRect(program(), list, 1);
  POINT below{std::max(row.left, 0L), row.bottom};
  ClientToScreen(list, &below);
  for (const auto& chord : {MENU_KEY, SHIFT_F10}) {
    SCOPED_TRACE(chord == MENU_KEY ? "menu key" : "Shift+F10");
    Press(chord);
    HWND menu = WaitForMenu(program(), 5000);
    ASSERT_NE(menu, nullptr);
    RECT shown{};
    GetWindowRect(menu, &shown);
    EXPECT_NEAR(shown.left, below.x, 2);
    EXPECT_NEAR(shown.top, below.y, 2);
    Press(ESC);
    EXPECT_TRUE(MenuGone(program()));
    EXPECT_TRUE(FocusLandsOn(main, ID_超级列表框1));
  }
  for (int r = 0; r < 3; ++r) EXPECT_EQ(Status(r), L"未下载") << "closing the menu chose nothing";

  Press(SHIFT_F10);
  ASSERT_NE(WaitForMenu(program(), 5000), nullptr);
  Press(DOWN);
  Press(ENTER);  // "下载单个"
  EXPECT_TRUE(PumpUntil([&] { return Status(1) == L"下载完成"; }, 20000)) << "row 1 reads " << Status(1);
  EXPECT_EQ(FileSize(DownloadsBeside(ProgramDirectory()) + L"键盘二.rar"), 65536);
  EXPECT_EQ(Status(0), L"未下载");
  EXPECT_EQ(Status(2), L"未下载");
  ASSERT_EQ(testsite::LogOf("/down/").size(), 1u);
  EXPECT_NE(testsite::LogOf("/down/")[0].path.find("7102"), std::string::npos);

  Press(MENU_KEY);
  ASSERT_NE(WaitForMenu(program(), 5000), nullptr);
  for (const auto& key : {DOWN, DOWN, ENTER}) Press(key);  // "退出"
  EXPECT_EQ(program().ExitCode(), 0u);
}

// While the download-all queue holds in its wait (paused before it started,
// so it holds after its first pack), the keys work as in the message loop:
// Tab, the arrows, the menu key and "下载单个", and Enter on "继续下载" lets
// the queue go on.
TEST_F(Keyboard, KeysWorkWhileTheDownloadAllQueueWaits) {
  testsite::SetFixture(u8R"({"pages": {"1": [["7201", "队列键一"], ["7202", "队列键二"]]}})");
  Start();
  ASSERT_EQ(Collect(main, L"1", L"2"), L"采集到2个压缩包");
  ASSERT_TRUE(TabTo(main, ID_按钮5));
  Press(SPACE);
  ASSERT_TRUE(CaptionBecomes(ID_按钮5, L"继续下载"));
  ASSERT_TRUE(TabTo(main, ID_按钮3, SHIFT_TAB));
  Press(ENTER);
  ASSERT_TRUE(PumpUntil([&] { return Status(0) == L"下载完成"; }, 20000)) << "row 0 reads " << Status(0);
  ASSERT_EQ(Caption(ID_标签2), L"全部下载1/2");

  // Only the queue's wait hands these keys on now.
  for (const auto& [keys, focus] :
       std::initializer_list<std::pair<std::vector<WORD>, int>>{{TAB, ID_按钮5},
                                                                {TAB, ID_按钮4},
                                                                {TAB, ID_超级列表框1},
                                                                {SHIFT_TAB, ID_按钮4},
                                                                {TAB, ID_超级列表框1}}) {
    Press(keys);
    EXPECT_TRUE(FocusLandsOn(main, focus)) << "the focus is on " << Focused(main);
  }
  Press(DOWN);
  Press(DOWN);
  ASSERT_TRUE(PumpUntil([&] { return SelectedRow(list) == 1; }, 5000)) << "selected: " << SelectedRow(list);
  Press(MENU_KEY);
  ASSERT_NE(WaitForMenu(program(), 5000), nullptr);
  Press(DOWN);
  Press(ENTER);  // "下载单个"
  EXPECT_TRUE(
      PumpUntil([&] { return testsite::LogOf("/down/").size() == 2 && Status(1) == L"下载完成"; }, 20000))
      << "row 1 reads " << Status(1);
  EXPECT_NE(Caption(ID_标签2), L"全部下载2/2") << "the queue still holds";
  EXPECT_EQ(Caption(ID_按钮5), L"继续下载");

  ASSERT_TRUE(TabTo(main, ID_按钮5, SHIFT_TAB));
  Press(ENTER);
  EXPECT_TRUE(CaptionBecomes(ID_标签2, L"全部下载2/2")) << "the queue went on";
  EXPECT_TRUE(
      PumpUntil([&] { return testsite::LogOf("/down/").size() == 3 && Status(1) == L"下载完成"; }, 20000));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program().ExitCode(), 0u);
}

}  // namespace
