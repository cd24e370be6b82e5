// The main thread's waits during downloads, and what may run inside each.
//
// Every wait of the main thread that can last more than a moment dispatches
// its messages, so the window answers at once; the window's handlers then run
// inside the wait, on the same stack, above the code that waits. So what a
// handler may start there is ruled here (docs/design.md shows the same
// table, "The rule of the waits"):
//
// clang-format off
// | The wait               | Whose            | What may run inside it       | What waits until it returns  |
// |------------------------|------------------|------------------------------|------------------------------|
// | the queue's own waits: | a download-all   | every handler: the pause     | nothing                      |
// | the status poll, the   | run              | toggle, a collection, the    |                              |
// | pause, the gap between | (DownloadAll)    | line buttons, the about      |                              |
// | packs (DelayPumping)   |                  | window, a single download, a |                              |
// |                        |                  | second run (at most MAX_RUNS |                              |
// |                        |                  | runs at once; a run asked    |                              |
// |                        |                  | for past that is dropped)    |                              |
// |------------------------|------------------|------------------------------|------------------------------|
// | a download's start:    | DownloadPack,    | every handler but the two    | those two: each is kept, in  |
// | its detail page, then  | for a single     | download commands            | the order given (at most     |
// | its archive's answer   | download or a    | ("下载单个",                 | MAX_WAITING_COMMANDS), and   |
// | (win::RunWithin, each  | run's pack       | "全部下载到目录")            | runs from the main thread's  |
// | request at most the    |                  |                              | next dispatch once the start |
// | answer's limit), and   |                  |                              | has returned (the message    |
// | the pauses before      |                  |                              | loop, or the queue's wait    |
// | asking either again    |                  |                              | the start ran in)            |
// |------------------------|------------------|------------------------------|------------------------------|
// | a chunk of a transfer; | the transfer     | that thread's own messages   | nothing                      |
// | the pause before it    | thread           | only (no handler of the      |                              |
// | asks for the rest of a |                  | window)                      |                              |
// | body cut short (or     |                  |                              |                              |
// | again after a "not     |                  |                              |                              |
// | now"), and that answer |                  |                              |                              |
// |------------------------|------------------|------------------------------|------------------------------|
// clang-format on
//
// Why: a start holds what its download needs across its waits (the
// downloader's running claim while the archive's answer is awaited, and
// through the pauses before asking for it again), and a
// command run inside it would be a run waiting, with its own pumping waits,
// for a downloader that the start beneath it can give back only once that
// run has returned: for ever. A run nests only inside the queue's waits,
// where nothing is held: the transfer it may wait for runs on its own thread.
//
// Main thread only.
#pragma once

#include <functional>

namespace download {

// The most download-all runs at once: one, and one more started inside its
// waits.
inline constexpr int MAX_RUNS = 2;
// The most commands kept while a download is being started; one asked for
// past that is dropped (a key held down repeats its command).
inline constexpr int MAX_WAITING_COMMANDS = 8;

// A download's start, for its lifetime (DownloadPack).
class DownloadStarting {
 public:
  DownloadStarting();
  ~DownloadStarting();
  DownloadStarting(const DownloadStarting&) = delete;
  DownloadStarting& operator=(const DownloadStarting&) = delete;
};

// A download-all run, for its lifetime (DownloadAll); empty, and counting
// for nothing, when MAX_RUNS run already.
class RunInProgress {
 public:
  RunInProgress();
  ~RunInProgress();
  RunInProgress(const RunInProgress&) = delete;
  RunInProgress& operator=(const RunInProgress&) = delete;
  explicit operator bool() const { return counted_; }

 private:
  bool counted_;
};

// What a command does, and whether it starts a run.
struct Command {
  std::function<void()> run;
  bool startsRun = false;
};
// Runs `command` now when no download is being started and none waits;
// else keeps it for later. A command that starts a run is dropped when the
// runs in progress and those kept come to MAX_RUNS, and any command when
// MAX_WAITING_COMMANDS wait.
void RunOrKeep(Command command);
// Runs the commands kept, in order, for as long as no download is being
// started. The main window calls it when asked (WM_APP_RUN_WAITING_COMMANDS,
// posted when a start returns and commands wait).
void RunWaitingCommands();
// How many commands wait.
int WaitingCommands();

}  // namespace download
