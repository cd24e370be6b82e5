// The program's taskbar button as a test sees it. The shell never sends
// "TaskbarButtonCreated" under Wine, so the test posts it; the taskbar list
// the window then makes is a recorder of the test's own, registered as the
// taskbar list's class in the test's process while a ButtonRecorder lives
// (the program's code is unchanged). It may hand every call on to the
// system's own taskbar list and record its answers.
#pragma once

#include <windows.h>
#include <shobjidl.h>

#include <memory>
#include <vector>

namespace dltest {

// One call the program made on the taskbar list.
struct TaskbarCall {
  enum Kind { INIT, STATE, VALUE, OTHER } kind;
  HWND window = nullptr;
  TBPFLAG state = TBPF_NOPROGRESS;
  ULONGLONG completed = 0;
  ULONGLONG total = 0;
  HRESULT answer = S_OK;  // the system's list's, when calls are handed on
  ULONGLONG tick = 0;
};
using TaskbarCalls = std::vector<TaskbarCall>;

class RecorderFactory;

// Registers the recorder's class and posts the message, so the main window
// makes its taskbar list anew (a recorder), as after the shell made the
// button; Ready() once it did. The calls of every recorder it made go into
// one log, which outlives it (a recorder may still be the window's list).
class ButtonRecorder {
 public:
  explicit ButtonRecorder(bool handOnToTheSystem = false);
  ~ButtonRecorder();
  ButtonRecorder(const ButtonRecorder&) = delete;
  ButtonRecorder& operator=(const ButtonRecorder&) = delete;

  bool Ready() const { return ready_; }
  // Posts the message again (the shell restarted): a new recorder; true once
  // the window made it.
  bool PostTheMessage();
  const TaskbarCalls& Calls() const { return *calls_; }
  std::size_t Count(TaskbarCall::Kind kind) const;

 private:
  std::shared_ptr<TaskbarCalls> calls_;
  std::unique_ptr<RecorderFactory> factory_;
  bool ready_ = false;
};

// The states the calls set, in order, with each new list's initialisation as
// INIT; it also checks that every call is one the program makes, for the
// main window.
inline constexpr int INIT = -1;
std::vector<int> StatesOf(const TaskbarCalls& calls);
// Checks that between two initialisations the values never go down and
// every one is of `total`.
void ExpectValuesNeverGoDown(const TaskbarCalls& calls, ULONGLONG total);

}  // namespace dltest
