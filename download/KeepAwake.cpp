#include "download/KeepAwake.h"

#include <windows.h>

#include "download/TransferSlots.h"
#include "ui/ControlAccess.h"
#include "ui/Globals.h"

namespace {

// Main thread only.
struct Request {
  int runs = 0;
  int starts = 0;
  bool asked = false;  // the system was last asked to stay awake
};
Request g_request;

bool AwakeWanted() {
  const Request& r = g_request;
  return r.starts > 0 || (r.runs > 0 && g_paused != 1) || !AllPackTransfersEnded();
}

}  // namespace

KeepAwakeWhile::KeepAwakeWhile(Work work) : work_(work) {
  ++(work_ == Work::RUN ? g_request.runs : g_request.starts);
  KeepAwakeRefresh();
}

KeepAwakeWhile::~KeepAwakeWhile() {
  --(work_ == Work::RUN ? g_request.runs : g_request.starts);
  KeepAwakeRefresh();
}

void KeepAwakeRefresh() {
  const bool wanted = AwakeWanted();
  if (wanted == g_request.asked) return;
  // Refused (0): the state stays as it was, and the next change asks again.
  const EXECUTION_STATE flags = wanted ? ES_CONTINUOUS | ES_SYSTEM_REQUIRED : ES_CONTINUOUS;
  if (SetThreadExecutionState(flags) != 0) g_request.asked = wanted;
}

void KeepAwakeTransferEnded() noexcept {
  try {
    controls::PostToMainThread([] { KeepAwakeRefresh(); });
  } catch (...) {
    // No memory for the step: the next change works the request out.
  }
}
