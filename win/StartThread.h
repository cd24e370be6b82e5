// Starting a thread that runs at once.
#pragma once

#include <windows.h>

#include "win/UniqueHandle.h"

// CreateThread with no security attributes and the default stack; the
// thread id is written only when `threadId` is given. Returns the owner of
// the thread's handle (empty when no thread could be made); letting it go
// closes the handle and leaves the thread running.
win::KernelHandle StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr,
                              DWORD* threadId = nullptr);
