// When a server's answer means "not now", and how long to wait before asking
// again: one rule for the catalogue pages, the detail pages and the archives.
//
// A busy or rate-limited server answers 408, 429, 500, 502, 503 or 504, or
// not at all, or drops the connection; asked again a little later it serves.
// Such a request is asked again at most ASK_AGAIN_TIMES more times, after
// the pause its answer's Retry-After names (seconds, or an HTTP date), else
// after ASK_AGAIN_PAUSES_MS. A server that asks for more than
// LONGEST_WAIT_MS is not waited for: that request fails at once. Every other
// answer is final.
//
// No Windows headers: built and tested natively too.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// How many more times a request is made after its first, at most.
inline constexpr int ASK_AGAIN_TIMES = 3;
// The pause before each of those requests when the answer names none.
inline constexpr std::uint32_t ASK_AGAIN_PAUSES_MS[ASK_AGAIN_TIMES] = {1000, 2000, 4000};
// The longest pause a server may ask for.
inline constexpr std::uint32_t LONGEST_WAIT_MS = 60000;

// True for the statuses that mean "not now": 408, 429, 500, 502, 503, 504.
bool IsNotNowStatus(int status);

// How long an answer asks to be left alone, in milliseconds, from its
// Retry-After value: a number of seconds, or an HTTP date less the answer's
// own Date (the server's clock) or, when it gives none that can be read,
// less `clockSeconds` (seconds since 1970, the local clock); a date that has
// passed asks for 0. Nothing when `retryAfter` is missing or is neither.
std::optional<std::uint64_t> AskedWaitMs(std::optional<std::string_view> retryAfter,
                                         std::optional<std::string_view> date, std::int64_t clockSeconds);

// The pause before asking again when `tried` requests were made again
// already: the one the answer asked for (`askedMs`), else
// ASK_AGAIN_PAUSES_MS[tried]. Nothing when no try is left (`tried` is
// ASK_AGAIN_TIMES or more) or the answer asked for more than
// LONGEST_WAIT_MS: the request has failed then.
std::optional<std::uint32_t> PauseBeforeAskingAgain(int tried, std::optional<std::uint64_t> askedMs);
