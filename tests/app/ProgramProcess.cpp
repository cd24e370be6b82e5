#include "ProgramProcess.h"

#include "WindowTestSupport.h"
#include "app/ControlIds.h"

namespace windowtest {

Program::Program(const std::string& path) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string command = "\"" + path + "\"";
  started_ = CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_);
}

Program::~Program() {
  if (!started_) return;
  if (Running()) {
    TerminateProcess(process_.hProcess, 99);
    WaitForSingleObject(process_.hProcess, 5000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool Program::Running() const {
  return started_ && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

HWND Program::MainWindow() { return WaitForTopLevel("TuvalenMainWindow", 15000, process_.dwProcessId); }

DWORD Program::ExitCode(DWORD timeoutMs) {
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return 0xDEAD;
  DWORD code = 0xDEAD;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

HWND MainControl(HWND main, int id) {
  if (HWND control = GetDlgItem(main, id)) return control;
  return GetDlgItem(GetDlgItem(main, ID_分组框1), id);
}

std::string ControlText(HWND control) {
  char text[512] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL,
                           5000, &copied))
    return {};
  return std::string(text, copied < sizeof text ? copied : 0);
}

}  // namespace windowtest
