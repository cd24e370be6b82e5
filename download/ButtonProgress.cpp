#include "download/ButtonProgress.h"

#include <algorithm>

namespace download {

ButtonShow WhatTheButtonShows(const DownloadFacts& facts) {
  constexpr std::uint64_t WHOLE = 100;  // a pack, in percent
  if (facts.runCount > 0) {
    const std::uint64_t count = static_cast<std::uint64_t>(facts.runCount);
    const std::uint64_t ended = static_cast<std::uint64_t>(std::clamp(facts.runEnded, 0, facts.runCount));
    // The last pack has no next one to be part of.
    const std::uint64_t current =
        ended < count ? static_cast<std::uint64_t>(std::clamp(facts.runPercent, 0, 100)) : 0;
    return {facts.paused ? ButtonState::PAUSED : ButtonState::NORMAL, ended * WHOLE + current, count * WHOLE};
  }
  if (facts.otherPercent >= 0)
    return {ButtonState::NORMAL, static_cast<std::uint64_t>(std::min(facts.otherPercent, 100)), WHOLE};
  if (facts.runGaveUp) return {ButtonState::IN_ERROR, WHOLE, WHOLE};
  return {};
}

}  // namespace download
