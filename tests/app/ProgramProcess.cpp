/*
 * Starts the program as a process of its own, waits for its main window and reads its exit code.
 * It also reads the program's list view from this process. Program owns the process and thread
 * handles; if the process still runs at destruction, it is terminated with code 99. RemoteCellText
 * and RemoteRowRect allocate a RemoteBlock in the program's address space and write the message's
 * structure there. They then send the list message with a 5 s timeout and read the answer back,
 * because a list view reads and writes through that pointer in its own process.
 */
#include "ProgramProcess.h"

#include <commctrl.h>

#include "WindowTestSupport.h"
#include "app/ControlIds.h"
#include "text/CodePage.h"

namespace windowtest {

Program::Program(const std::wstring& path) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // The path is quoted so that spaces in it do not split it into arguments, and it is passed
  // through a mutable buffer because CreateProcessW may write to its command line.
  std::wstring command = L"\"" + path + L"\"";
  started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process_);
}

Program::Program(const std::string& path) : Program(text::GbkToWide(path)) {}

Program::~Program() {
  if (!started_) return;
  if (Running()) {
    TerminateProcess(process_.hProcess, 99);
    // Waits up to 5 s for the termination to finish before the handles are closed.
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
  // A wait that times out or fails gives 0xDEAD, the same value as an unread code.
  if (WaitForSingleObject(process_.hProcess, timeoutMs) != WAIT_OBJECT_0) return 0xDEAD;
  DWORD code = 0xDEAD;
  GetExitCodeProcess(process_.hProcess, &code);
  return code;
}

HWND MainControl(HWND main, int id) {
  if (HWND control = GetDlgItem(main, id)) return control;
  // Controls not found directly under the main window are looked for under its group box.
  return GetDlgItem(GetDlgItem(main, ID_分组框1), id);
}

std::wstring ControlText(HWND control) {
  wchar_t text[512] = {};
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000,
                           &copied))
    return {};
  // `copied` counts characters without the terminating null; a count of 512 or more gives an empty
  // string.
  return std::wstring(text, copied < 512 ? copied : 0);
}

namespace {

// A block of memory in another process, freed with it.
class RemoteBlock {
 public:
  RemoteBlock(HANDLE process, SIZE_T size)
      : process_(process), address_(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE)) {}
  ~RemoteBlock() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;
  char* Address() const { return static_cast<char*>(address_); }
  bool Write(SIZE_T offset, const void* bytes, SIZE_T size) const {
    return address_ && WriteProcessMemory(process_, Address() + offset, bytes, size, nullptr);
  }
  bool Read(SIZE_T offset, void* bytes, SIZE_T size) const {
    return address_ && ReadProcessMemory(process_, Address() + offset, bytes, size, nullptr);
  }

 private:
  HANDLE process_;
  void* address_;
};

}  // namespace

std::wstring RemoteCellText(const Program& program, HWND list, int row, int column) {
  constexpr int CHARS = 512;
  // Layout in the program: the LVITEMW at offset 0, then room for 512 wide characters right after
  // it, which is where pszText points.
  RemoteBlock block(program.Process(), sizeof(LVITEMW) + CHARS * sizeof(wchar_t));
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = reinterpret_cast<wchar_t*>(block.Address() + sizeof item);
  item.cchTextMax = CHARS;
  if (!block.Write(0, &item, sizeof item)) return {};
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(block.Address()),
                           SMTO_NORMAL, 5000, &length) ||
      length >= CHARS)
    return {};
  std::wstring text(length, L'\0');
  // An empty cell skips the read and returns an empty string.
  if (length && !block.Read(sizeof item, text.data(), length * sizeof(wchar_t))) return {};
  return text;
}

RECT RemoteRowRect(const Program& program, HWND list, int row) {
  RemoteBlock block(program.Process(), sizeof(RECT));
  RECT rect{};
  // LVIR_BOUNDS in `left` asks for the whole row; any failure or a zero answer returns an all-zero
  // RECT.
  rect.left = LVIR_BOUNDS;
  DWORD_PTR got = 0;
  if (!block.Write(0, &rect, sizeof rect) ||
      !SendMessageTimeoutW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.Address()), SMTO_NORMAL,
                           5000, &got) ||
      !got || !block.Read(0, &rect, sizeof rect))
    return {};
  return rect;
}

}  // namespace windowtest
