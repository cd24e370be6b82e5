// The limits of a file download: how much a chunk holds, how long a chunk
// and an answer are waited for, how many threads a silent archive server may
// hold, and the limits a transfer is given (TransferLimits). How often a
// request is asked again after a "not now" is the rule of all requests,
// http/AskAgain.h.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "http/AskAgain.h"

inline constexpr std::int32_t CHUNK_BYTES = 16384;
// 3000 seconds, fifty minutes, for each chunk.
inline constexpr std::int32_t CHUNK_TIME_LIMIT_SECONDS = 3000;
// The longest wait for the server's answer (connecting, sending, the response
// headers), all attempts of a request together; never longer than a chunk's
// limit.
inline constexpr std::int32_t ANSWER_TIME_LIMIT_SECONDS = 30;
// The places for the threads that wait for archives' answers (ArchiveRequest.h):
// a server that leaves its requests unanswered holds at most so many of them,
// and past that its requests get no answer at once, while those of other
// servers, and the page fetches (places of their own), go on.
inline constexpr int ARCHIVE_PLACES_PER_SERVER = 2;
inline constexpr int ARCHIVE_PLACES = 16;

// The limits of a transfer. The program keeps these; only tests pass others
// (a stall then fails in seconds, a "not now" or a transfer cut short fails
// at once).
struct TransferLimits {
  std::int32_t chunkSeconds = CHUNK_TIME_LIMIT_SECONDS;  // for each chunk
  // How many more times the file is asked for: after a "not now" and for
  // the rest of a body cut short together; at most ASK_AGAIN_TIMES.
  std::int32_t askAgainTimes = ASK_AGAIN_TIMES;
};

// The pause before the file is asked for again when it was asked for again
// `tried` times already (for both reasons), the last answer having asked for
// `askedWaitMs`: PauseBeforeAskingAgain within the limits' tries. Nothing
// when no try is left or the wait asked for is too long.
inline std::optional<std::uint32_t> PauseBeforeAskingForTheFileAgain(
    const TransferLimits& limits, int tried, std::optional<std::uint64_t> askedWaitMs) {
  if (tried >= std::clamp(limits.askAgainTimes, 0, ASK_AGAIN_TIMES)) return std::nullopt;
  return PauseBeforeAskingAgain(tried, askedWaitMs);
}
