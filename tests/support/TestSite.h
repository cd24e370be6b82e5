// The test site as the Windows test programs see it. tools/with-site.sh starts
// it on free loopback ports and names them in the environment; a test sets a
// fixture (a JSON text in UTF-8) and reads the request log over a plain HTTP
// control path.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsite {

bool Available();
std::string HttpsHost();   // "127.0.0.1:PORT" of the HTTPS pages
std::string HttpHost();    // "127.0.0.1:PORT" of the plain-HTTP archives
std::string SilentHost();  // "127.0.0.1:PORT" of the server that never answers

struct Request {
  std::string method, path, scheme;
  long long startMs = 0, endMs = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string Header(std::string_view name) const;  // first value, "" when absent
};

// Replaces the site's fixture (see tools/site/site.py); "{}" restores the
// generated site.
void SetFixture(std::u8string_view json);
void ClearLog();
// Requests for the catalogue pages the fixture holds ("hold") that wait, and
// letting them be served.
int HeldRequests();
void ReleaseHeldPages();
std::vector<Request> Log();
// Requests whose path starts with `prefix`, in the order served.
std::vector<Request> LogOf(std::string_view prefix);
// The same, once at least `count` of them are logged or `timeoutMs` has
// passed: the site logs a request when it has answered it, which can be after
// the client has seen the answer's end.
std::vector<Request> LoggedOf(std::string_view prefix, std::size_t count, unsigned timeoutMs = 10000);

}  // namespace testsite
