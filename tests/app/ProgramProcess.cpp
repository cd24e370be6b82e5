#include "ProgramProcess.h"

#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "text/CodePage.h"

namespace windowtest {

Program::Program(const std::wstring& path) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring command = L"\"" + path + L"\"";
  started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_);
}

Program::Program(const std::string& path) : Program(text::GbkToWide(path)) {}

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

std::wstring ControlText(HWND control) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                           &copied))
    return {};
  return std::wstring(text, copied < 512 ? copied : 0);
}

}  // namespace windowtest
