#include "support/TestSite.h"

#include <winsock2.h>
#include <windows.h>

#include <cstdlib>

#include "support/WaitUntil.h"

namespace testsite {
namespace {

std::string Env(const char* name) {
  char value[256] = {};
  DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
  return (n > 0 && n < sizeof value) ? std::string(value, n) : std::string();
}

std::string DecodeBase64(std::string_view in) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : in) {
    auto p = alphabet.find(c);
    if (p == std::string::npos) continue;
    value = (value << 6) | static_cast<unsigned>(p);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// One HTTP/1.0 exchange with the site's plain port; returns the body.
std::string Exchange(const std::string& method, const std::string& path, std::string_view body) {
  static bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!started) return {};
  std::string host = HttpHost();
  auto colon = host.find(':');
  if (colon == std::string::npos) return {};
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(std::atoi(host.c_str() + colon + 1)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string response;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = method + " " + path + " HTTP/1.0\r\nHost: " + host +
                          "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    request.append(body);
    send(s, request.data(), static_cast<int>(request.size()), 0);
    char buffer[16384];
    for (int n; (n = recv(s, buffer, sizeof buffer, 0)) > 0;) response.append(buffer, n);
  }
  closesocket(s);
  auto end = response.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : response.substr(end + 4);
}

}  // namespace

bool Available() { return !HttpsHost().empty() && !HttpHost().empty(); }
std::string HttpsHost() { return Env("TUVALEN_TEST_SITE_HTTPS"); }
std::string HttpHost() { return Env("TUVALEN_TEST_SITE_HTTP"); }
std::string SilentHost() { return Env("TUVALEN_TEST_SITE_SILENT"); }

std::string Request::Header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (k == name) return v;
  return {};
}

void SetFixture(std::u8string_view json) {
  Exchange("POST", "/_control/fixture",
           std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
}

void ClearLog() { Exchange("POST", "/_control/clear-log", {}); }

int HeldRequests() { return std::atoi(Exchange("GET", "/_control/held", {}).c_str()); }

void ReleaseHeldPages() { Exchange("POST", "/_control/release", {}); }

std::vector<Request> Log() {
  std::vector<Request> requests;
  std::string text = Exchange("GET", "/_control/log", {});
  std::size_t pos = 0;
  while (pos < text.size()) {
    auto lineEnd = text.find("\r\n", pos);
    if (lineEnd == std::string::npos) break;
    std::string first = text.substr(pos, lineEnd - pos);
    pos = lineEnd + 2;
    Request r;
    char method[32], path[2048], scheme[16], body[8192];
    if (std::sscanf(first.c_str(), "%31s %2047s %lld %lld %15s %8191s", method, path, &r.startMs, &r.endMs,
                    scheme, body) != 6)
      break;
    r.method = method;
    r.path = path;
    r.scheme = scheme;
    r.body = std::string(body) == "-" ? std::string() : DecodeBase64(body);
    while ((lineEnd = text.find("\r\n", pos)) != std::string::npos && lineEnd != pos) {
      std::string line = text.substr(pos, lineEnd - pos);
      auto colon = line.find(": ");
      if (colon != std::string::npos) r.headers.emplace_back(line.substr(0, colon), line.substr(colon + 2));
      pos = lineEnd + 2;
    }
    pos += 2;
    requests.push_back(std::move(r));
  }
  return requests;
}

std::vector<Request> LogOf(std::string_view prefix) {
  std::vector<Request> out;
  for (auto& r : Log())
    if (r.path.compare(0, prefix.size(), prefix) == 0) out.push_back(std::move(r));
  return out;
}

std::vector<Request> LoggedOf(std::string_view prefix, std::size_t count, unsigned timeoutMs) {
  std::vector<Request> logged;
  testsupport::WaitUntil([&] { return (logged = LogOf(prefix)).size() >= count; }, timeoutMs);
  return logged;
}

}  // namespace testsite
