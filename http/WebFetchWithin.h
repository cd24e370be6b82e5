// WebFetch with a bounded wait, for a caller that must not be held (the main
// thread, which fetches a pack's detail page).
//
// The fetch runs on a thread of its own (win/RunWithin.h) and the caller
// waits for it at most the given time. WebFetch's own receive timeout does
// not bound every wait under Wine: measured with Wine 8.0, a server that accepts the connection
// but never answers the TLS handshake, and a connection that is never
// accepted, hold the call with or without any timeout option. A fetch the
// caller stopped waiting for goes on alone, keeps what it needs, reads no
// further piece of the body, and ends when the server answers or closes. At
// most win::RUN_WITHIN_THREADS such fetches run at once; past that a fetch
// fails at once.
#pragma once

#include <cstdint>
#include <string>

#include "text/Text.h"

// The body of WebFetch(url), or empty when it did not come within `limitMs`
// (the caller's messages are dispatched meanwhile) or no thread could be
// started.
ByteSet WebFetchWithin(const std::string& url, std::uint32_t limitMs);
