// The system stays awake while the program downloads or is about to: from the
// start of a download-all run or of a single download until no run is left
// and every transfer has ended (completed, failed or stopped). A run held by
// the pause toggle between packs lets the system sleep. Only the system is
// kept awake, never the display.
//
// One owner of the request: everything below runs on the main thread, whose
// execution state the request is (SetThreadExecutionState with ES_CONTINUOUS
// belongs to the thread that asks; it ends with the thread, so also when the
// program exits). The request is worked out anew from the facts at each
// change (runs and starts in progress, the pause flag, transfers not ended)
// and the system is asked only when the answer differs from the last one.
#pragma once

// A download-all run, or the start of a single download, for its lifetime:
// the system stays awake (a run: while it is not paused). Main thread.
class KeepAwakeWhile {
 public:
  enum class Work { RUN, START };
  explicit KeepAwakeWhile(Work work);
  ~KeepAwakeWhile();
  KeepAwakeWhile(const KeepAwakeWhile&) = delete;
  KeepAwakeWhile& operator=(const KeepAwakeWhile&) = delete;

 private:
  Work work_;
};

// Works the request out anew: the pause toggle changed g_paused, a transfer
// was bound or given back. Main thread.
void KeepAwakeRefresh();
// A transfer's ending report was made (any thread): the request is worked out
// anew soon, on the main thread. Throws nothing.
void KeepAwakeTransferEnded() noexcept;
