/*
 * Replaces this test program's operator new so that one chosen allocation throws std::bad_alloc.
 * Arm records which thread and which side of it, and each allocation asks ShouldFail. The first
 * match clears the mode by compare-exchange, so only one allocation fails, and it sets the fired
 * flag.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace failalloc {
namespace {

enum Mode : int { OFF, ON_THREAD, OFF_THREAD };

std::atomic<int> g_mode{OFF};
std::atomic<DWORD> g_thread{0};
std::atomic<bool> g_fired{false};

// The mode is stored last, so a thread that sees it armed also sees the new thread and a cleared
// flag.
void Arm(Mode mode, DWORD thread) {
  g_fired = false;
  g_thread = thread;
  g_mode = mode;
}

}  // namespace

void FailNextOn(DWORD thread) { Arm(ON_THREAD, thread); }
void FailNextOffThread(DWORD thread) { Arm(OFF_THREAD, thread); }
bool Fired() { return g_fired.load(); }

bool ShouldFail() {
  const int mode = g_mode.load();
  if (mode == OFF) return false;
  const bool here = GetCurrentThreadId() == g_thread.load();
  if ((mode == ON_THREAD) != here) return false;
  int expected = mode;
  if (!g_mode.compare_exchange_strong(expected, OFF)) return false;  // another thread took it
  g_fired = true;
  return true;
}

}  // namespace failalloc

void* operator new(std::size_t size) {
  if (failalloc::ShouldFail()) throw std::bad_alloc();
  // A zero-size request asks malloc for one byte, so it still gets memory rather than a possible
  // null.
  if (void* memory = std::malloc(size ? size : 1)) return memory;
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
