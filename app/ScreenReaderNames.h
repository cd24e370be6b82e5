// What a screen reader announces for the main window's controls whose own
// text does not say what they are: the pack list (it has no text) and the two
// page lists (their text is the page number), with the edit field inside
// each. Every other control that takes the focus is announced by its
// caption. Nothing visible changes.
//
// Where the system's annotation service takes them (Windows), the names are
// annotations and every control keeps its own accessible object; elsewhere
// (Wine, whose service refuses them) each control answers WM_GETOBJECT with a
// named wrapper of its standard object (win/AccessibleName.h).
#pragma once

#include <windows.h>

#include <optional>

#include "ui/MainControls.h"
#include "win/AccessibleAnnotation.h"

inline constexpr const char* PACK_LIST_NAME = "图标包列表";
inline constexpr const char* FIRST_PAGE_NAME = "起始页";  // 组合框1
inline constexpr const char* LAST_PAGE_NAME = "结束页";   // 组合框2

class ScreenReaderNames {
 public:
  // Names the controls. Main thread, once they exist.
  explicit ScreenReaderNames(const MainControls& controls);
  // Takes the annotations off: before the controls are destroyed.
  ~ScreenReaderNames() = default;
  ScreenReaderNames(const ScreenReaderNames&) = delete;
  ScreenReaderNames& operator=(const ScreenReaderNames&) = delete;

  // The pack list's answer to WM_GETOBJECT, for its own (hand-made) subclass
  // procedure; nothing when the message is to go on to the list view (it
  // then carries its name by annotation). Throws nothing.
  std::optional<LRESULT> AnswerForPackList(HWND list, WPARAM wParam, LPARAM lParam) const noexcept;

 private:
  void NamePageList(HWND combo, const char* name);

  win::AccessibleAnnotations annotations_;
  bool packListAnnotated_ = false;
};
