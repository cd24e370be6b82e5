// The real program, started as a process: every way out ends with code 0.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "WindowTestSupport.h"
#include "app/ControlIds.h"

using namespace windowtest;

namespace {

struct Program {
  PROCESS_INFORMATION process{};
  bool started = false;

  Program() {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string command = std::string("\"") + TUVALEN_EXE + "\"";
    started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &process);
  }
  ~Program() {
    if (!started) return;
    if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  HWND MainWindow() { return WaitForTopLevel("TuvalenMainWindow", 15000, process.dwProcessId); }
  DWORD ExitCode(DWORD timeoutMs = 15000) {
    if (WaitForSingleObject(process.hProcess, timeoutMs) != WAIT_OBJECT_0) return 0xDEAD;
    DWORD code = 0xDEAD;
    GetExitCodeProcess(process.hProcess, &code);
    return code;
  }
};

TEST(ProgramExit, ClosingTheWindowEndsWithCodeZero) {
  Program program;
  ASSERT_TRUE(program.started);
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

TEST(ProgramExit, MenuItemQuitEndsWithCodeZero) {
  Program program;
  ASSERT_TRUE(program.started);
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_COMMAND, MAKEWPARAM(ID_退出, 0), 0);
  EXPECT_EQ(program.ExitCode(), 0u);
}

}  // namespace
