// This test program's own operator new, which can be told to fail once with
// std::bad_alloc, as an allocation may in any handler or thread. The program
// under test is unchanged; only this test program's allocator is.
#pragma once

#include <windows.h>

namespace failalloc {

// The next allocation made on `thread` fails.
void FailNextOn(DWORD thread);
// The next allocation made on any thread but `thread` fails.
void FailNextOffThread(DWORD thread);
// Whether the failure that was asked for has happened (and is used up).
bool Fired();

}  // namespace failalloc
