// A body fetched apart from the code under test, with the plain WinINet
// calls, to hold the downloads' files against.
#pragma once

#include <string>

namespace testsupport {

// The whole body of `url`, a file of the test site (InternetOpenUrlA, reads
// until the end); empty when it cannot be opened. It returns once the site
// has logged the request: the site logs a request when it has answered it,
// which can be after the body is in, and a log cleared right after the fetch
// must not take it in later.
std::string PlainFetch(const std::string& url);

}  // namespace testsupport
