#include "win/StartThread.h"

win::KernelHandle StartThread(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD* threadId) {
  DWORD id = 0;
  win::KernelHandle thread(CreateThread(nullptr, 0, routine, parameter, 0, &id));
  if (threadId) *threadId = id;
  return thread;
}
