// A WinINet handle closed by the system's InternetCloseHandle, for code that
// links wininet.dll directly (the file downloader). WebFetch closes its
// handles through its own table instead (http/WinInetApi.h).
#pragma once

#include <windows.h>
#include <wininet.h>

#include "win/UniqueHandle.h"

namespace win {

using InternetHandle = UniqueHandle<HINTERNET, CloseWith<InternetCloseHandle>>;

}  // namespace win
