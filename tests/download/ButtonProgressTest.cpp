// What the taskbar button shows of the downloads, from the facts at one moment.
#include <gtest/gtest.h>

#include "download/ButtonProgress.h"

namespace {

using download::ButtonShow;
using download::ButtonState;
using download::DownloadFacts;

// A run with a positive count shows its own progress over total = count × 100, ignoring any single
// download. For example, 3 packs with 1 ended and 60% gives 160 of 300, PAUSED. Ended counts are
// clamped to the count and percents to 100. Without a run, a single download shows its percent of
// 100 as NORMAL even when paused. A gave-up flag alone shows IN_ERROR at 100 of 100.
TEST(ButtonProgress, RunBeforeSingleDownloadBeforeErrorBeforeNothing) {
  // Each case pairs the facts at one moment with the state, completed and total they must yield;
  // {} expects the default-constructed ButtonShow.
  struct Case {
    const char* what;
    DownloadFacts facts;
    ButtonShow shown;
  };
  // Fields: run count, ended, run percent, paused, other percent, gave up.
  const Case cases[] = {
      {"nothing runs", {}, {}},
      {"a run starts", {3, 0, -1, false, -1, false}, {ButtonState::NORMAL, 0, 300}},
      {"its first pack at 40%", {3, 0, 40, false, -1, false}, {ButtonState::NORMAL, 40, 300}},
      {"the first pack ended, the second not begun",
       {3, 1, -1, false, -1, false},
       {ButtonState::NORMAL, 100, 300}},
      {"paused during the second", {3, 1, 60, true, -1, false}, {ButtonState::PAUSED, 160, 300}},
      {"its last pack at 100% before the run sees it",
       {3, 2, 100, false, -1, false},
       {ButtonState::NORMAL, 300, 300}},
      {"every pack ended", {3, 3, -1, false, -1, false}, {ButtonState::NORMAL, 300, 300}},
      {"a single download inside a run does not show",
       {3, 1, -1, false, 70, false},
       {ButtonState::NORMAL, 100, 300}},
      {"a single download outside a run", {0, 0, -1, true, 37, false}, {ButtonState::NORMAL, 37, 100}},
      {"a single download after a run that gave up a pack",
       {0, 0, -1, false, 5, true},
       {ButtonState::NORMAL, 5, 100}},
      {"a run that gave up a pack ended", {0, 0, -1, false, -1, true}, {ButtonState::IN_ERROR, 100, 100}},
      {"the pause alone shows nothing", {0, 0, -1, true, -1, false}, {}},
      // Out of range: counted within the run, never beyond it.
      {"more ended than counted", {2, 5, 50, false, -1, false}, {ButtonState::NORMAL, 200, 200}},
      {"a percent above 100", {2, 0, 250, false, -1, false}, {ButtonState::NORMAL, 100, 200}},
      {"a negative count is no run", {-1, 0, 50, false, -1, false}, {}},
  };
  // The three fields are compared separately, each tagged with the case's description so that a
  // failure names its moment.
  for (const auto& c : cases) {
    const ButtonShow shown = download::WhatTheButtonShows(c.facts);
    EXPECT_EQ(shown.state, c.shown.state) << c.what;
    EXPECT_EQ(shown.completed, c.shown.completed) << c.what;
    EXPECT_EQ(shown.total, c.shown.total) << c.what;
  }
}

}  // namespace
