/*
 * Fills the table of WinINet functions once by looking each name up in wininet.dll, and hands it
 * out only when every slot was found.
 */
#include "http/WinInetApi.h"

namespace {

template <typename Function>
bool Resolve(HMODULE library, const char* name, Function& slot) {
  // The slot takes the lookup's result even when it is null, so Complete() later sees which name
  // was missing.
  slot = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return slot != nullptr;
}

WinInetApi LoadSystemWinInet() {
  WinInetApi api;
  // Never freed: the table's functions must stay valid for every later call.
  HMODULE library = LoadLibraryA("wininet.dll");
  // Without the library every slot stays null and SystemWinInet gives nullptr.
  if (library == nullptr) return api;
  Resolve(library, "InternetOpenA", api.InternetOpenA);
  Resolve(library, "InternetConnectA", api.InternetConnectA);
  Resolve(library, "HttpOpenRequestA", api.HttpOpenRequestA);
  Resolve(library, "InternetSetOptionA", api.InternetSetOptionA);
  Resolve(library, "HttpSendRequestA", api.HttpSendRequestA);
  Resolve(library, "InternetReadFile", api.InternetReadFile);
  Resolve(library, "HttpQueryInfoA", api.HttpQueryInfoA);
  Resolve(library, "InternetCloseHandle", api.InternetCloseHandle);
  return api;
}

}  // namespace

bool WinInetApi::Complete() const {
  return InternetOpenA && InternetConnectA && HttpOpenRequestA && InternetSetOptionA && HttpSendRequestA &&
         InternetReadFile && HttpQueryInfoA && InternetCloseHandle;
}

const WinInetApi* SystemWinInet() {
  // Built once, thread-safely, then only read: an immutable table, not state.
  static const WinInetApi api = LoadSystemWinInet();
  // The table is built only once, so an incomplete one gives nullptr on every call for the life of
  // the process.
  return api.Complete() ? &api : nullptr;
}
