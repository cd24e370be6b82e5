// Another program that holds a file for a moment, as a virus scanner or an
// indexer does right after a file was written: it opens the file for reading
// without sharing its deletion, sets the named event once it holds it, and
// lets it go after the given time.
//
//     HoldFile.exe PATH MILLISECONDS EVENT_NAME
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments || count != 4) return 2;
  HANDLE file = CreateFileW(arguments[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  HANDLE held = OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[3]);
  if (!held) return 4;
  SetEvent(held);
  Sleep(static_cast<DWORD>(std::wcstoul(arguments[2], nullptr, 10)));
  CloseHandle(file);
  CloseHandle(held);
  LocalFree(arguments);
  return 0;
}
