// A body fetched apart from the code under test, with the plain WinINet
// calls, to hold the downloads' files against.
#pragma once

#include <string>

namespace testsupport {

// The whole body of `url` (InternetOpenUrlA, reads until the end); empty
// when it cannot be opened.
std::string PlainFetch(const std::string& url);

}  // namespace testsupport
