#include "app/ScreenReaderNames.h"

#include <oleacc.h>

#include "text/CodePage.h"
#include "win/AccessibleName.h"

ScreenReaderNames::ScreenReaderNames(const MainControls& controls) {
  packListAnnotated_ =
      annotations_.Annotate(controls.超级列表框1, text::GbkToWide(PACK_LIST_NAME), ROLE_SYSTEM_LIST);
  NamePageList(controls.组合框1, FIRST_PAGE_NAME);
  NamePageList(controls.组合框2, LAST_PAGE_NAME);
}

// A page list, and its edit field under the same name: the field is the
// window that has the focus, the one a screen reader asks first.
void ScreenReaderNames::NamePageList(HWND combo, const char* name) {
  const std::wstring wide = text::GbkToWide(name);
  const auto named = [&](HWND control, long role) {
    if (!annotations_.Annotate(control, wide, role)) win::NameForScreenReaders(control, wide, role);
  };
  named(combo, ROLE_SYSTEM_COMBOBOX);
  COMBOBOXINFO parts{};
  parts.cbSize = sizeof parts;
  if (GetComboBoxInfo(combo, &parts) && parts.hwndItem) named(parts.hwndItem, ROLE_SYSTEM_TEXT);
}

std::optional<LRESULT> ScreenReaderNames::AnswerForPackList(HWND list, WPARAM wParam,
                                                            LPARAM lParam) const noexcept {
  if (packListAnnotated_) return std::nullopt;
  try {
    static const std::wstring name = text::GbkToWide(PACK_LIST_NAME);
    return win::AnswerAccessibleObject(list, wParam, lParam, name, ROLE_SYSTEM_LIST);
  } catch (...) {
    return std::nullopt;
  }
}
