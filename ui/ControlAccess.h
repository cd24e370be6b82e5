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

#include <functional>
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

// Rows added in a batch: drawing the list after every row costs far more
// than adding it. HoldListDrawing turns the list's drawing off;
// DrawListSoon has it turned on and the list drawn once, at most
// REDRAW_DELAY_MS later, however many batches come meanwhile (by a timer on
// the list; at once when no timer can be had). Main thread only.
inline constexpr UINT REDRAW_DELAY_MS = 200;
void HoldListDrawing(HWND list);
void DrawListSoon(HWND list);

// Steps of several control calls go to the main thread through one queue
// (MainThreadQueue.cpp), which the main thread runs in the order they were
// queued. The main window (as registered in MainControls.h) is woken for them
// with a message that carries nothing (WM_APP_RUN_ON_MAIN_THREAD). Without a
// main window nothing runs.

// Runs `work(context)` on the main thread and returns when it is done: for a
// step of several control calls that no other thread may come between. It
// runs after the steps queued before it. On the main thread it runs at once.
void RunOnMainThread(void (*work)(void*), void* context);

// Queues `step` and returns at once; the window is woken by a posted message,
// and the step runs no later than where that message comes among the
// window's others (a wake served earlier may run it sooner). The
// queue owns the step, and what it holds, until the step has run: without a
// main window it is dropped unrun, and so are the steps still queued when the
// main window goes.
void PostToMainThread(std::function<void()> step);

// The main window's answer to WM_APP_RUN_ON_MAIN_THREAD, whoever sent or
// posted it: runs the steps this process's threads had queued when it comes,
// in their order, and nothing else.
void ServeQueuedRequests();

// For the main window when it goes (ui::UnregisterMainWindow): drops the
// posted steps still queued. A thread waiting in RunOnMainThread takes its
// request back itself.
void DropQueuedSteps();

}  // namespace controls
