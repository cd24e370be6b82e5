// Pages fetched whole or not at all, asked for again after a "not now"
// (http/PageAnswer.h, http/AskAgain.h), through WebFetch.
#pragma once

#include <cstdint>
#include <string>

#include "http/PageAnswer.h"

// For a thread that may sleep (a collection run): each request is WebFetch's
// own, and the thread sleeps through the pauses between them.
FetchedPage FetchPage(const std::string& url);

// For the main thread, which must keep answering: each request is waited for
// at most `limitMs` (WebFetchWithin.h), and the pauses between them dispatch
// the thread's messages (any handler may run inside the call).
FetchedPage FetchPageWithin(const std::string& url, std::uint32_t limitMs);
