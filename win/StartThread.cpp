#include "win/StartThread.h"

HANDLE StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD* threadId) {
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, routine, parameter, 0, &id);
  if (threadId) *threadId = id;
  return thread;
}
