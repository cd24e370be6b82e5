// WebFetch with a bounded wait, for a caller that must not be held (the main
// thread, which fetches a pack's detail page).
//
// The fetch runs on a thread of its own (win/RunWithin.h) and the caller
// waits for it at most the given time. WebFetch's own receive timeout does
// not bound every wait under Wine: measured with Wine 8.0, a server that accepts the connection
// but never answers the TLS handshake, and a connection that is never
// accepted, hold the call with or without any timeout option. A fetch the
// caller stopped waiting for goes on alone, keeps what it needs, reads no
// further piece of the body, and ends when the server answers or closes.
// Such fetches hold places of their own (PageFetchPlaces), never those of
// the archives' answers: at most PAGE_PLACES_PER_SERVER for one server and
// PAGE_PLACES in all run at once; past that a fetch of that server fails at
// once, and a fetch of any other server still runs.
#pragma once

#include <cstdint>
#include <string>

#include "http/PageAnswer.h"
#include "text/Text.h"
#include "win/RunWithin.h"

inline constexpr int PAGE_PLACES_PER_SERVER = 2;
inline constexpr int PAGE_PLACES = 16;

// The places the page fetches run in, keyed by the server a URL names.
win::WorkPlaces& PageFetchPlaces();
// The server a page's URL connects to, as its places are keyed: "host:port".
std::string PageServer(const std::string& url);

// The body of WebFetch(url), or empty when it did not come within `limitMs`
// (the caller's messages are dispatched meanwhile), its server holds all its
// places, or no thread could be started.
ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs);
// The same as WebFetchAnswer gives it back (the body, the header block, the
// status, how the body's reading ended); an empty answer (no status, no
// header block) when none came within the limit.
PageAnswer WebFetchAnswerWithin(const std::string& url, std::uint32_t limitMs);
