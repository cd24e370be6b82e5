// The WinINet functions WebFetch calls, looked up by name in "wininet.dll".
// WebFetch goes through this table only, so a test can hand it a table of
// its own that records every call.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "win/UniqueHandle.h"

struct WinInetApi {
  HINTERNET(WINAPI* InternetOpenA)
  (LPCSTR agent, DWORD accessType, LPCSTR proxy, LPCSTR proxyBypass, DWORD flags) = nullptr;
  HINTERNET(WINAPI* InternetConnectA)
  (HINTERNET root, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password, DWORD service,
   DWORD flags, DWORD_PTR context) = nullptr;
  HINTERNET(WINAPI* HttpOpenRequestA)
  (HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version, LPCSTR referrer, LPCSTR* acceptTypes,
   DWORD flags, DWORD_PTR context) = nullptr;
  BOOL(WINAPI* InternetSetOptionA)(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) = nullptr;
  BOOL(WINAPI* HttpSendRequestA)
  (HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID body, DWORD bodyLength) = nullptr;
  BOOL(WINAPI* InternetReadFile)(HINTERNET handle, LPVOID buffer, DWORD toRead, LPDWORD read) = nullptr;
  BOOL(WINAPI* HttpQueryInfoA)
  (HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD length, LPDWORD index) = nullptr;
  BOOL(WINAPI* InternetCloseHandle)(HINTERNET handle) = nullptr;

  bool Complete() const;
};

// Closes a handle through the table it came from.
struct CloseThroughTable {
  const WinInetApi* api = nullptr;
  void operator()(HINTERNET handle) const { api->InternetCloseHandle(handle); }
};
// A handle opened through a table, owned until it is closed through it.
using WinInetHandle = win::UniqueHandle<HINTERNET, CloseThroughTable>;

// The system's table, filled once on first use and kept for the life of the
// process (wininet.dll stays loaded); nullptr when the library or one of the
// functions is missing.
const WinInetApi* SystemWinInet();
