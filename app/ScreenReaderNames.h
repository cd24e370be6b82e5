// What a screen reader announces for the main window's controls whose own
// text does not say what they are: the pack list (it has no text) and the two
// page lists (their text is the page number). Every other control that takes
// the focus is announced by its caption. Nothing visible changes.
#pragma once

#include <windows.h>

#include <optional>

#include "ui/MainControls.h"

inline constexpr const char* PACK_LIST_NAME = "图标包列表";
inline constexpr const char* FIRST_PAGE_NAME = "起始页";  // 组合框1
inline constexpr const char* LAST_PAGE_NAME = "结束页";   // 组合框2

// Names the two page lists and the edit field inside each, which holds the
// focus while the page list has it. Main thread, once the controls exist.
void NamePageListsForScreenReaders(const MainControls& controls);

// The pack list's answer to WM_GETOBJECT, for its own (hand-made) subclass
// procedure; nothing when the message is to go on to the list view. Throws
// nothing.
std::optional<LRESULT> AnswerForPackList(HWND list, WPARAM wParam, LPARAM lParam) noexcept;
