// The one path by which any thread reads or writes a control.
//
// Only the main thread owns controls. Every call here is a single synchronous
// window message to the control (SendMessage), so from a collection thread or
// the transfer thread it waits until the main thread serves it in its message
// loop or inside a pumping wait; on the main thread it is a plain call. Texts
// are GBK here and UTF-16 in the controls: every message is the wide one,
// whatever the system's ANSI code page.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace controls {

std::string Text(HWND control);
void SetText(HWND control, std::string_view text);
bool IsChecked(HWND button);

int RowCount(HWND list);
int SelectedRow(HWND list);     // first selected row, -1 when none
int AppendEmptyRow(HWND list);  // index of the new row at the end, -1 on failure
// A new row at the end with `firstCell` in column 0 (one message, not two).
int AppendRow(HWND list, std::string_view firstCell);
std::string CellText(HWND list, int row, int column);
void SetCellText(HWND list, int row, int column, std::string_view text);

// Runs `work(context)` on the main thread and returns when it is done: for a
// step of several control writes that no other thread may come between. The
// request is queued in this process and the main window (as registered in
// MainControls.h) is woken with a message that carries nothing
// (WM_APP_RUN_ON_MAIN_THREAD). Without a main window nothing runs.
void RunOnMainThread(void (*work)(void*), void* context);

// The main window's answer to WM_APP_RUN_ON_MAIN_THREAD, whoever sent it: runs
// the requests this process's threads queued, and nothing else.
void ServeQueuedRequests();

}  // namespace controls
