// What the program's taskbar button shows of the downloads: plain
// computation, no Windows headers, built and tested natively too. The
// taskbar side is in TaskbarProgress.h.
#pragma once

#include <cstdint>

namespace download {

// The button's progress states, as the taskbar knows them.
enum class ButtonState { NO_PROGRESS, NORMAL, PAUSED, IN_ERROR };

struct ButtonShow {
  ButtonState state = ButtonState::NO_PROGRESS;
  std::uint64_t completed = 0;  // of total; both 0 with NO_PROGRESS
  std::uint64_t total = 0;
  friend bool operator==(const ButtonShow&, const ButtonShow&) = default;
};

// What the button reflects at one moment.
struct DownloadFacts {
  int runCount = 0;        // packs of the outermost download-all run; 0: no run
  int runEnded = 0;        // of them, those whose wait is over (given up or complete)
  int runPercent = -1;     // the last percent of the run's current transfer; -1: none yet
  bool paused = false;     // the pause toggle reads "继续下载"
  int otherPercent = -1;   // a transfer outside any run (a single download); -1: none runs
  bool runGaveUp = false;  // the last run gave up a pack and the window was not brought forward since
};

// A run shows the packs ended of its count, its current pack's percent
// within the next one, paused while the toggle says so; outside a run a
// transfer shows its percent; else a run that gave up a pack leaves the error
// state (full); else nothing.
ButtonShow WhatTheButtonShows(const DownloadFacts& facts);

}  // namespace download
