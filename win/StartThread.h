// Starting a thread that runs at once.
#pragma once

#include <windows.h>

// CreateThread with no security attributes and the default stack; the
// thread id is written only when `threadId` is given. Returns the handle
// (null when no thread could be made); the caller closes it.
HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter = nullptr, DWORD* threadId = nullptr);
