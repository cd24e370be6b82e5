#include "download/DownloadWaits.h"

#include <windows.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "ui/MainControls.h"
#include "ui/PrivateMessages.h"

namespace download {

namespace {

int g_starting = 0;  // starts in progress: one, as none begins inside another
int g_runs = 0;
std::deque<Command> g_waiting;
bool g_drainAsked = false;  // a WM_APP_RUN_WAITING_COMMANDS is on its way

// The commands run from the next dispatch, never from inside the code that
// returns from a start: that is still a step of whoever started it.
void AskForDrain() {
  if (g_drainAsked || g_waiting.empty()) return;
  g_drainAsked = PostMessageW(ui::MainWindowHandle(), WM_APP_RUN_WAITING_COMMANDS, 0, 0) != FALSE;
}

bool DownloadBeingStarted() { return g_starting > 0; }

int WaitingRuns() {
  return static_cast<int>(
      std::count_if(g_waiting.begin(), g_waiting.end(), [](const Command& c) { return c.startsRun; }));
}

}  // namespace

DownloadStarting::DownloadStarting() { ++g_starting; }

DownloadStarting::~DownloadStarting() {
  if (--g_starting == 0) AskForDrain();
}

RunInProgress::RunInProgress() : counted_(g_runs < MAX_RUNS) {
  if (counted_) ++g_runs;
}

RunInProgress::~RunInProgress() {
  if (counted_) --g_runs;
}

void RunOrKeep(Command command) {
  if (command.startsRun && g_runs + WaitingRuns() >= MAX_RUNS) return;
  if (!DownloadBeingStarted() && g_waiting.empty()) {
    command.run();
    return;
  }
  // Behind the ones that wait already: in the order given.
  if (static_cast<int>(g_waiting.size()) >= MAX_WAITING_COMMANDS) return;
  g_waiting.push_back(std::move(command));
  if (!DownloadBeingStarted()) AskForDrain();
}

void RunWaitingCommands() {
  g_drainAsked = false;
  while (!DownloadBeingStarted() && !g_waiting.empty()) {
    Command next = std::move(g_waiting.front());
    g_waiting.pop_front();
    try {
      next.run();
    } catch (...) {
      // The window's handler ends here; the commands behind this one run
      // from the next dispatch.
      AskForDrain();
      throw;
    }
  }
}

int WaitingCommands() { return static_cast<int>(g_waiting.size()); }

}  // namespace download
