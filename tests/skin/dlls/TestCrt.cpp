// A test DLL with mingw's own C runtime start-up, a constructor run by it and
// the ordinary DllMain: shows whether that start-up copes with the null
// module handle the loader passes.
#include <windows.h>

#include <string>

namespace {

struct Greeting {
  std::string text;
  Greeting() : text("constructed") {}
};
Greeting g_greeting;
DWORD g_mainCalls;

}  // namespace

extern "C" DWORD WINAPI GreetingLength() { return static_cast<DWORD>(g_greeting.text.size()); }
extern "C" DWORD WINAPI MainCalls() { return g_mainCalls; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) ++g_mainCalls;
  return TRUE;
}
