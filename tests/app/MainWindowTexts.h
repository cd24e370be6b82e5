// Where the main window's texts are drawn, to be read off the screen
// (ScreenText.h): the list's header and cells, the labels, the line buttons'
// texts, the page lists' numbers and the buttons' captions.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace windowtest {

struct TextArea {
  std::string name;
  RECT screen;  // inside the control, clear of its frame and marks
};

// Gives the list at least `rows` rows, each a collected pack's.
void FillListRows(int rows);
// The areas at `dpi`, with the list's first `rows` rows.
std::vector<TextArea> MainWindowTextAreas(UINT dpi, int rows);

}  // namespace windowtest
