// WebFetch with the real WinINet against the local test site. The site's
// certificate is self-signed and issued for 127.0.0.1, so every HTTPS request
// here relies on the security flags WebFetch sets.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "http/WebFetch.h"
#include "http/WebFetchWithin.h"
#include "support/TestSite.h"

namespace {

std::string AsText(const ByteSet& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::string Bytes(std::u8string_view utf8) {
  return std::string(reinterpret_cast<const char*>(utf8.data()), utf8.size());
}

std::string Https(const std::string& path) { return "https://" + testsite::HttpsHost() + path; }

class WebFetchSite : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsite::Available()) << "run through tools/with-site.sh";
    testsite::SetFixture(u8"{}");
    testsite::ClearLog();
  }
};

TEST_F(WebFetchSite, APageComesBackByteForByteWithTheSystemsHeaders) {
  // UTF-8 text as the site sends it; the caller decodes it, WebFetch must not.
  testsite::SetFixture(u8R"({"pages": {"5": "<html>\u56fe\u6807 \u7b2c5\u9875 \r\n\u0000</html>"}})");
  const std::string url = Https("/tubiao/index_5.html");
  EXPECT_EQ(AsText(WebFetch(url)), Bytes(u8"<html>图标 第5页 \r\n") + '\0' + "</html>");

  const auto log = testsite::LogOf("/tubiao/index_5.html");
  ASSERT_EQ(log.size(), 1u);
  const auto& request = log[0];
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.scheme, "https");
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(request.Header("Cookie"), "");
  // Our three lines, in order and unchanged; the rest is what WinINet adds.
  std::vector<std::pair<std::string, std::string>> ours;
  for (const auto& [name, value] : request.headers) {
    if (name == "Accept" || name == "Referer" || name == "Accept-Language") {
      ours.emplace_back(name, value);
    } else {
      EXPECT_TRUE(name == "Host" || name == "User-Agent" || name == "Pragma" || name == "Cache-Control" ||
                  name == "Connection")
          << name << ": " << value;
    }
  }
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Accept", "*/*"}, {"Referer", url}, {"Accept-Language", "zh-cn"}};
  EXPECT_EQ(ours, expected);
}

TEST_F(WebFetchSite, ALargeBodyArrivesWholeAndInOrder) {
  // The site repeats a block of 65521 bytes (a prime), so a piece lost,
  // doubled or swapped anywhere breaks the period.
  const std::size_t size = 1572864 + 333;
  const ByteSet body = WebFetch(Https("/big?bytes=" + std::to_string(size)));
  ASSERT_EQ(body.size(), size);
  EXPECT_EQ(std::string(body.begin(), body.begin() + 7), std::string("Rar!\x1a\x07\x00", 7));
  std::size_t mismatches = 0;
  for (std::size_t i = 65521; i < size; ++i) mismatches += body[i] != body[i - 65521];
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(WebFetchSite, ErrorStatusAndRedirects) {
  std::string headers;
  WebFetchOptions options;
  options.responseHeaders = &headers;
  EXPECT_EQ(AsText(WebFetch(Https("/status/404"), options)), "<html>status 404</html>");
  EXPECT_EQ(headers.rfind("HTTP/1.1 404", 0), 0u) << headers;
  EXPECT_TRUE(headers.ends_with("\r\n\r\n")) << headers;

  EXPECT_EQ(AsText(WebFetch(Https("/redirect?to=/status/201"), options)), "<html>status 201</html>");
  EXPECT_EQ(headers.rfind("HTTP/1.1 201", 0), 0u) << headers;

  options.noRedirect = true;
  EXPECT_EQ(AsText(WebFetch(Https("/redirect?to=/status/201"), options)), "moved");
  EXPECT_EQ(headers.rfind("HTTP/1.1 302", 0), 0u) << headers;
  EXPECT_NE(headers.find("\r\nLocation: /status/201\r\n"), std::string::npos) << headers;
}

TEST_F(WebFetchSite, SetCookieLinesBecomeTheCallersCookies) {
  std::string cookies = "a=1; old=5; sid=zzz; b=2;", newCookies;
  WebFetchOptions options;
  options.cookies = &cookies;
  options.newCookies = &newCookies;
  EXPECT_EQ(AsText(WebFetch(Https("/setcookie"), options)), "cookies");
  EXPECT_EQ(newCookies, "sid=abc; lang=zh; a=1; b=2");
  EXPECT_EQ(cookies, "sid=abc; lang=zh; a=1; b=2");

  // A supplied empty text: no Cookie line, and afterwards only this response's
  // cookies, less the deleted one.
  std::string fresh;
  options.cookies = &fresh;
  WebFetch(Https("/setcookie"), options);
  EXPECT_EQ(fresh, "sid=abc; lang=zh");
  EXPECT_EQ(newCookies, "sid=abc; lang=zh");

  // The merged text goes out with the next request.
  WebFetch(Https("/echo"), options);
  const auto log = testsite::LogOf("/");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].Header("Cookie"), "a=1; old=5; sid=zzz; b=2;");
  EXPECT_EQ(log[1].Header("Cookie"), "");
  EXPECT_EQ(log[2].Header("Cookie"), "sid=abc; lang=zh");
}

TEST_F(WebFetchSite, HeadAndPostThroughTheRealStack) {
  std::string headers;
  WebFetchOptions options;
  options.method = 2;
  options.responseHeaders = &headers;
  EXPECT_TRUE(WebFetch(Https("/tubiao/index.html"), options).empty());
  EXPECT_EQ(headers.rfind("HTTP/1.1 200", 0), 0u) << headers;
  EXPECT_NE(headers.find("Content-Length: "), std::string::npos) << headers;

  ByteSet postBytes;
  options = {};
  options.method = 1;
  options.postText = "q=\xD6\xD0&n=1";
  options.postBytes = &postBytes;
  WebFetch("http://" + testsite::HttpHost() + "/echo", options);
  const auto log = testsite::LogOf("/echo");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "POST");
  EXPECT_EQ(log[0].scheme, "http");
  EXPECT_EQ(log[0].body, "q=\xD6\xD0&n=1");
  EXPECT_EQ(log[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(AsText(postBytes), "q=\xD6\xD0&n=1");
}

// A TCP socket bound to a free loopback port, and that port.
struct LoopbackSocket {
  SOCKET socket;
  int port;
};

LoopbackSocket BindLoopback() {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  return {s, ntohs(address.sin_port)};
}

// A loopback port with nothing listening on it.
int ClosedPort() {
  const LoopbackSocket bound = BindLoopback();
  closesocket(bound.socket);
  return bound.port;
}

TEST_F(WebFetchSite, AnUnreachableServerGivesAnEmptyBodyAndBlankHeaders) {
  std::string headers = "old", newCookies = "old";
  WebFetchOptions options;
  options.responseHeaders = &headers;
  options.newCookies = &newCookies;
  EXPECT_TRUE(WebFetch("https://127.0.0.1:" + std::to_string(ClosedPort()) + "/", options).empty());
  // Windows fails the header query of a request that got no response, which
  // leaves the 5000 blanks; Wine's WinINet answers it with an empty block.
  EXPECT_TRUE(headers == std::string(5000, ' ') || headers == "\r\n") << '[' << headers << ']';
  EXPECT_EQ(newCookies, "");
}

// A server that takes the connection and never says a word (here: a
// listener that never accepts, so not even the TLS handshake is answered)
// holds WebFetch; WebFetchWithin leaves it at its limit. A page that comes in
// time comes whole.
TEST_F(WebFetchSite, WithinItsLimitNoServerHoldsTheCaller) {
  EXPECT_EQ(AsText(WebFetchWithin(Https("/status/200"), 10000)), "<html>status 200</html>");

  const LoopbackSocket listener = BindLoopback();
  ASSERT_NE(listener.port, 0);
  ASSERT_EQ(listen(listener.socket, 4), 0);
  const ULONGLONG start = GetTickCount64();
  EXPECT_TRUE(WebFetchWithin("https://127.0.0.1:" + std::to_string(listener.port) + "/", 1500).empty());
  const ULONGLONG took = GetTickCount64() - start;
  EXPECT_GE(took, 1400u);
  EXPECT_LT(took, 5000u);
  closesocket(listener.socket);  // ends the fetch that was left behind
}

TEST_F(WebFetchSite, CallsOnSeveralThreadsAtOnce) {
  std::vector<std::string> bodies(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back(
        [&bodies, i] { bodies[i] = AsText(WebFetch(Https("/status/" + std::to_string(200 + i)))); });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bodies[i], "<html>status " + std::to_string(200 + i) + "</html>");
}

}  // namespace
