#include "app/ScreenReaderNames.h"

#include <oleacc.h>

#include "text/CodePage.h"
#include "win/AccessibleName.h"

namespace {

// A page list, and its edit field under the same name: the field is the
// window that has the focus, the one a screen reader asks first.
void NamePageList(HWND combo, const char* name) {
  const std::wstring wide = text::GbkToWide(name);
  win::NameForScreenReaders(combo, wide, ROLE_SYSTEM_COMBOBOX);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  if (GetComboBoxInfo(combo, &parts) && parts.hwndItem)
    win::NameForScreenReaders(parts.hwndItem, wide, ROLE_SYSTEM_TEXT);
}

}  // namespace

void NamePageListsForScreenReaders(const MainControls& controls) {
  NamePageList(controls.组合框1, FIRST_PAGE_NAME);
  NamePageList(controls.组合框2, LAST_PAGE_NAME);
}

std::optional<LRESULT> AnswerForPackList(HWND list, WPARAM wParam, LPARAM lParam) noexcept {
  try {
    static const std::wstring name = text::GbkToWide(PACK_LIST_NAME);
    return win::AnswerAccessibleObject(list, wParam, lParam, name, ROLE_SYSTEM_LIST);
  } catch (...) {
    return std::nullopt;
  }
}
