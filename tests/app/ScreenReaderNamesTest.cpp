// The main window's names for screen readers where the system has its
// annotation service: a recorder of the test's own stands in for it
// (support/AnnotationRecorder.h), registered before the window is made. The
// controls are named by annotation and keep their own accessible objects:
// the program does not answer WM_GETOBJECT for them. Where the service is
// missing (Wine's own), the controls answer for themselves; the names heard
// over Tab from another process are KeyboardTest.cpp's.
#include <windows.h>
#include <commctrl.h>
#include <ole2.h>
#include <oleacc.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SharedMainWindow.h"
#include "app/ScreenReaderNames.h"
#include "support/AnnotationRecorder.h"
#include "ui/MainControls.h"
#include "win/AccessibleAnnotation.h"
#include "win/AccessibleIds.h"

namespace {

using Microsoft::WRL::ComPtr;
using testsupport::AnnotationCall;
using testsupport::AnnotationRecorder;

// What a screen reader hears of a window's client object: its name, and its
// role.
struct Heard {
  std::wstring name;
  long role = 0;
};
Heard Hear(HWND window) {
  Heard heard;
  ComPtr<IAccessible> object;
  if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, __uuidof(IAccessible),
                                        reinterpret_cast<void**>(object.GetAddressOf()))) ||
      !object)
    return heard;
  VARIANT self{};
  V_VT(&self) = VT_I4;
  V_I4(&self) = CHILDID_SELF;
  BSTR name = nullptr;
  if (SUCCEEDED(object->get_accName(self, &name)) && name) heard.name.assign(name, SysStringLen(name));
  SysFreeString(name);
  VARIANT role;
  VariantInit(&role);
  if (object->get_accRole(self, &role) == S_OK && V_VT(&role) == VT_I4) heard.role = V_I4(&role);
  VariantClear(&role);
  return heard;
}

HWND EditOf(HWND combo) {
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  return GetComboBoxInfo(combo, &parts) ? parts.hwndItem : nullptr;
}

// Whether the system's own annotation service takes a name (Wine 8.0's is
// made, and refuses every annotation).
bool SystemServiceTakesNames(HWND window) {
  ComPtr<IAccPropServices> service;
  if (FAILED(CoCreateInstance(win::ACC_PROP_SERVICES_CLSID, nullptr, CLSCTX_INPROC_SERVER,
                              win::ACC_PROP_SERVICES_IID, reinterpret_cast<void**>(service.GetAddressOf()))))
    return false;
  const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
  const bool takes =
      SUCCEEDED(service->SetHwndPropStr(window, client, CHILDID_SELF, win::ACC_NAME_PROPERTY, L"试"));
  const MSAAPROPID name = win::ACC_NAME_PROPERTY;
  service->ClearHwndProps(window, client, CHILDID_SELF, &name, 1);
  return takes;
}

struct Named {
  const char* what;
  HWND control;
  const wchar_t* name;
  long role;
};

// The five controls a screen reader needs a name for.
std::vector<Named> NamedControls(const MainControls& c) {
  return {{"pack list", c.超级列表框1, L"图标包列表", ROLE_SYSTEM_LIST},
          {"first page list", c.组合框1, L"起始页", ROLE_SYSTEM_COMBOBOX},
          {"its edit field", EditOf(c.组合框1), L"起始页", ROLE_SYSTEM_TEXT},
          {"last page list", c.组合框2, L"结束页", ROLE_SYSTEM_COMBOBOX},
          {"its edit field", EditOf(c.组合框2), L"结束页", ROLE_SYSTEM_TEXT}};
}

// The calls that annotated `control`: its name, then its role when its own
// is another.
void ExpectAnnotated(const std::vector<AnnotationCall>& calls, const Named& named) {
  SCOPED_TRACE(named.what);
  std::vector<AnnotationCall> mine;
  for (const AnnotationCall& call : calls)
    if (call.control == named.control) mine.push_back(call);
  const bool roleWrong = win::StandardRole(named.control) != named.role;
  ASSERT_EQ(mine.size(), roleWrong ? 2u : 1u);
  EXPECT_EQ(mine[0].kind, AnnotationCall::SET_TEXT);
  EXPECT_TRUE(mine[0].property == win::ACC_NAME_PROPERTY);
  EXPECT_EQ(mine[0].object, static_cast<DWORD>(OBJID_CLIENT));
  EXPECT_EQ(mine[0].child, static_cast<DWORD>(CHILDID_SELF));
  EXPECT_EQ(mine[0].text, named.name);
  if (roleWrong) {
    EXPECT_EQ(mine[1].kind, AnnotationCall::SET_VALUE);
    EXPECT_TRUE(mine[1].property == win::ACC_ROLE_PROPERTY);
    EXPECT_EQ(mine[1].number, named.role);
  }
}

// The main window made while the service is there: each control is
// annotated with its name, nothing else is, and WM_GETOBJECT goes on to the
// control (the recorder annotates nothing really, so what is heard is the
// control's own object, without the name).
TEST(ScreenReaderNames, MainWindowNamesItsControlsByAnnotationAndLeavesTheirObjects) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  ASSERT_EQ(ui::MainWindowHandle(), nullptr) << "the window must be made in this test";
  const AnnotationRecorder recorder;  // the window keeps the service it made, not the class
  ASSERT_TRUE(recorder.Registered());
  windowtest::ShowSharedMainWindow();
  ASSERT_NE(ui::MainWindowHandle(), nullptr);

  const std::vector<Named> controls = NamedControls(ui::Controls());
  std::size_t annotations = 0;
  for (const Named& named : controls) {
    ASSERT_NE(named.control, nullptr) << named.what;
    ExpectAnnotated(recorder.Calls(), named);
    annotations += win::StandardRole(named.control) != named.role ? 2 : 1;
  }
  EXPECT_EQ(recorder.Calls().size(), annotations) << "calls for other controls, or of other kinds";
  for (const Named& named : controls)
    EXPECT_NE(Hear(named.control).name, named.name) << named.what << " answered WM_GETOBJECT itself";
}

// The names' owner over controls of a window of its own: with the service,
// the pack list's WM_GETOBJECT is the list view's and every annotation is
// cleared when the owner goes; where the system's service takes no names
// (Wine's), the pack list and the page lists answer with their names.
TEST(ScreenReaderNames, OwnerClearsItsAnnotationsOrAnswersWhereThereIsNoService) {
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&classes);
  HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr,
                                nullptr, nullptr);
  MainControls c;
  c.超级列表框1 = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 200, 100, parent,
                                  nullptr, nullptr, nullptr);
  c.组合框1 = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 0, 120, 60, 200, parent, nullptr,
                              nullptr, nullptr);
  c.组合框2 = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | CBS_DROPDOWN, 80, 120, 60, 200, parent, nullptr,
                              nullptr, nullptr);
  const std::vector<Named> controls = NamedControls(c);
  for (const Named& named : controls) ASSERT_NE(named.control, nullptr) << named.what;
  const LPARAM client = static_cast<LPARAM>(OBJID_CLIENT);
  {
    AnnotationRecorder recorder;
    ASSERT_TRUE(recorder.Registered());
    {
      const ScreenReaderNames names(c);
      EXPECT_FALSE(names.AnswerForPackList(c.超级列表框1, 0, client))
          << "the list view's own object is hidden";
      recorder.Forget();
    }
    ASSERT_EQ(recorder.Calls().size(), controls.size());
    for (std::size_t i = 0; i < controls.size(); ++i) {
      SCOPED_TRACE(controls[i].what);
      const AnnotationCall& call = recorder.Calls()[i];
      EXPECT_EQ(call.kind, AnnotationCall::CLEAR);
      EXPECT_EQ(call.control, controls[i].control);
      EXPECT_EQ(call.cleared, (std::vector<GUID>{win::ACC_NAME_PROPERTY, win::ACC_ROLE_PROPERTY}));
    }
  }
  if (SystemServiceTakesNames(parent)) {
    DestroyWindow(parent);
    GTEST_SKIP() << "the system's service takes names: no control answers for itself";
  }
  const ScreenReaderNames names(c);
  const auto answer = names.AnswerForPackList(c.超级列表框1, 0, client);
  ASSERT_TRUE(answer.has_value());
  ComPtr<IAccessible> list;
  ASSERT_TRUE(SUCCEEDED(
      ObjectFromLresult(*answer, __uuidof(IAccessible), 0, reinterpret_cast<void**>(list.GetAddressOf()))));
  // The page lists and their fields are subclassed to answer for themselves.
  for (const Named& named : controls) {
    if (named.control == c.超级列表框1) continue;
    const Heard heard = Hear(named.control);
    EXPECT_EQ(heard.name, named.name) << named.what;
    EXPECT_EQ(heard.role, named.role) << named.what;
  }
  DestroyWindow(parent);
}

}  // namespace
