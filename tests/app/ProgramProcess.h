// The real program started as a process of its own, driven from this one
// through window messages, as another program on the desktop would.
#pragma once

#include <windows.h>

#include <string>

namespace windowtest {

class Program {
 public:
  explicit Program(const std::wstring& path);
  explicit Program(const std::string& path);  // a GBK path
  ~Program();                                 // ends the program if it still runs
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool Started() const { return started_; }
  DWORD Id() const { return process_.dwProcessId; }
  HANDLE Process() const { return process_.hProcess; }
  HANDLE MainThread() const { return process_.hThread; }  // its first thread, which owns its windows
  bool Running() const;
  // The main window, waited for up to 15 s; null when it did not appear.
  HWND MainWindow();
  // The exit code once the program ended, waited for up to `timeoutMs`;
  // 0xDEAD when it is still running.
  DWORD ExitCode(DWORD timeoutMs = 15000);

 private:
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

// A control of the main window by its identifier (group box children included).
HWND MainControl(HWND main, int id);
// A control's text, read through the wide message (as another process may).
std::wstring ControlText(HWND control);

// The program's list view read from this process: the messages that carry a
// pointer get memory in the program's own address space.
std::wstring RemoteCellText(const Program& program, HWND list, int row, int column);
// A row's whole rectangle, in the list's client coordinates.
RECT RemoteRowRect(const Program& program, HWND list, int row);

}  // namespace windowtest
