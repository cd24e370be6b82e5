// WebFetch's WinINet calls, checked through a table of recording functions:
// the order, every argument, the handle nesting and what reaches the caller.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "http/WebFetch.h"
#include "http/WinInetApi.h"

namespace {

const HINTERNET ROOT = reinterpret_cast<HINTERNET>(0x1000);
const HINTERNET CONNECTION = reinterpret_cast<HINTERNET>(0x2000);
const HINTERNET REQUEST = reinterpret_cast<HINTERNET>(0x3000);

std::string Text(LPCSTR s) { return s != nullptr ? s : "(null)"; }

// What the fake WinINet was asked, and how it answers.
struct Recorder {
  // Answers.
  bool openFails = false, connectFails = false, requestFails = false, sendFails = false;
  std::string body;
  std::size_t endless = 0;      // when set: a body of this many bytes of 'x' in place of `body`
  std::size_t readFailsAt = 0;  // when set: a read fails once the body has given so many bytes
  std::string headers = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";

  // Calls, in order, and their arguments.
  std::vector<std::string> calls;
  std::string agent, proxy, proxyBypass;
  DWORD access = 0, openFlags = ~0u;
  std::string server, user, password;
  INTERNET_PORT port = 0;
  DWORD service = 0, connectFlags = ~0u;
  DWORD_PTR connectContext = 1;
  std::string verb, object, version;
  bool referrerNull = false, acceptTypesNull = false;
  DWORD requestFlags = 0;
  DWORD_PTR requestContext = 1;
  DWORD option = 0, optionLength = 0, optionValue = 0;  // of the last option set
  std::vector<std::pair<DWORD, DWORD>> options;         // every option and value, in order
  std::string sentHeaders;
  std::string sentBody;
  bool sentBodyNull = false;
  std::vector<DWORD> readSizes;
  std::size_t bodyPos = 0;
  DWORD queryLevel = 0, queryLength = 0;
  bool queryIndexNull = false;
};

Recorder* g_recorder = nullptr;

HINTERNET WINAPI FakeOpen(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) {
  Recorder& r = *g_recorder;
  r.calls.push_back("InternetOpenA");
  r.agent = Text(agent), r.access = access, r.proxy = Text(proxy), r.proxyBypass = Text(bypass);
  r.openFlags = flags;
  return r.openFails ? nullptr : ROOT;
}

HINTERNET WINAPI FakeConnect(HINTERNET root, LPCSTR server, INTERNET_PORT port, LPCSTR user, LPCSTR password,
                             DWORD service, DWORD flags, DWORD_PTR context) {
  Recorder& r = *g_recorder;
  r.calls.push_back(root == ROOT ? "InternetConnectA" : "InternetConnectA(wrong handle)");
  r.server = Text(server), r.port = port, r.user = Text(user), r.password = Text(password);
  r.service = service, r.connectFlags = flags, r.connectContext = context;
  return r.connectFails ? nullptr : CONNECTION;
}

HINTERNET WINAPI FakeOpenRequest(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version,
                                 LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
  Recorder& r = *g_recorder;
  r.calls.push_back(connection == CONNECTION ? "HttpOpenRequestA" : "HttpOpenRequestA(wrong handle)");
  r.verb = Text(verb), r.object = Text(object), r.version = Text(version);
  r.referrerNull = referrer == nullptr, r.acceptTypesNull = acceptTypes == nullptr;
  r.requestFlags = flags, r.requestContext = context;
  return r.requestFails ? nullptr : REQUEST;
}

BOOL WINAPI FakeSetOption(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  Recorder& r = *g_recorder;
  r.calls.push_back(handle == REQUEST ? "InternetSetOptionA" : "InternetSetOptionA(wrong handle)");
  r.option = option, r.optionLength = length;
  if (length == sizeof(DWORD)) r.optionValue = *static_cast<DWORD*>(buffer);
  r.options.emplace_back(option, r.optionValue);
  return TRUE;
}

BOOL WINAPI FakeSend(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID body, DWORD bodyLength) {
  Recorder& r = *g_recorder;
  r.calls.push_back(request == REQUEST ? "HttpSendRequestA" : "HttpSendRequestA(wrong handle)");
  r.sentHeaders.assign(headers, headersLength);
  r.sentBodyNull = body == nullptr;
  if (body != nullptr) r.sentBody.assign(static_cast<const char*>(body), bodyLength);
  return r.sendFails ? FALSE : TRUE;
}

BOOL WINAPI FakeRead(HINTERNET handle, LPVOID buffer, DWORD toRead, LPDWORD read) {
  Recorder& r = *g_recorder;
  r.calls.push_back(handle == REQUEST ? "InternetReadFile" : "InternetReadFile(wrong handle)");
  r.readSizes.push_back(toRead);
  if (r.sendFails) return FALSE;  // leaves *read alone, as a failing call may
  if (r.readFailsAt != 0 && r.bodyPos >= r.readFailsAt) return FALSE;
  // Uneven pieces, as the network delivers them.
  const std::size_t size = r.endless ? r.endless : r.body.size();
  DWORD n = static_cast<DWORD>(std::min<std::size_t>({toRead, 700, size - r.bodyPos}));
  if (r.endless)
    std::fill_n(static_cast<char*>(buffer), n, 'x');
  else
    std::copy_n(r.body.data() + r.bodyPos, n, static_cast<char*>(buffer));
  r.bodyPos += n;
  *read = n;
  return TRUE;
}

BOOL WINAPI FakeQuery(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  Recorder& r = *g_recorder;
  r.calls.push_back(request == REQUEST ? "HttpQueryInfoA" : "HttpQueryInfoA(wrong handle)");
  if (r.sendFails) return FALSE;
  if (level == (HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER)) {
    // The status line's code, which needs no room for the whole block.
    *static_cast<DWORD*>(buffer) = static_cast<DWORD>(std::atoi(r.headers.c_str() + r.headers.find(' ')));
    return TRUE;
  }
  r.queryLevel = level, r.queryLength = *length, r.queryIndexNull = index == nullptr;
  // Like WinINet: a block that does not fit with its NUL is not written.
  if (r.headers.size() + 1 > *length) {
    *length = static_cast<DWORD>(r.headers.size() + 1);
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::copy_n(r.headers.c_str(), r.headers.size() + 1, static_cast<char*>(buffer));
  *length = static_cast<DWORD>(r.headers.size());
  return TRUE;
}

BOOL WINAPI FakeClose(HINTERNET handle) {
  const char* name = handle == REQUEST      ? "close request"
                     : handle == CONNECTION ? "close connection"
                     : handle == ROOT       ? "close root"
                                            : "close (unknown)";
  g_recorder->calls.push_back(name);
  return TRUE;
}

class WebFetchCalls : public ::testing::Test {
 protected:
  void SetUp() override {
    g_recorder = &r;
    api.InternetOpenA = FakeOpen;
    api.InternetConnectA = FakeConnect;
    api.HttpOpenRequestA = FakeOpenRequest;
    api.InternetSetOptionA = FakeSetOption;
    api.HttpSendRequestA = FakeSend;
    api.InternetReadFile = FakeRead;
    api.HttpQueryInfoA = FakeQuery;
    api.InternetCloseHandle = FakeClose;
  }
  void TearDown() override { g_recorder = nullptr; }

  std::string Fetch(const std::string& url, const WebFetchOptions& options = {}) {
    ByteSet body = WebFetch(url, options, api);
    return std::string(body.begin(), body.end());
  }
  // The calls with the repeated reads folded into one.
  std::vector<std::string> CallsFolded() const {
    std::vector<std::string> folded;
    for (const auto& c : r.calls)
      if (folded.empty() || c != folded.back() || c != "InternetReadFile") folded.push_back(c);
    return folded;
  }

  Recorder r;
  WinInetApi api;
};

const std::vector<std::string> FULL_SEQUENCE = {
    "InternetOpenA",      "InternetConnectA", "HttpOpenRequestA", "InternetSetOptionA",
    "InternetSetOptionA", "HttpSendRequestA", "InternetReadFile", "HttpQueryInfoA",
    "close request",      "close connection", "close root"};

TEST_F(WebFetchCalls, TheSystemsOwnCall) {
  const std::string url = "https://Icons.Example/tubiao/index_2.html";
  for (int i = 0; i < 2500; ++i) r.body += static_cast<char>(i * 7 + 3);
  r.body[100] = '\0';

  EXPECT_EQ(Fetch(url), r.body);

  EXPECT_EQ(CallsFolded(), FULL_SEQUENCE);
  // 700-byte pieces: four with data, then the one that reports 0.
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "InternetReadFile"), 5);
  EXPECT_TRUE(std::all_of(r.readSizes.begin(), r.readSizes.end(), [](DWORD n) { return n == 1024; }));

  EXPECT_EQ(r.agent, "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(r.access, 1u);
  EXPECT_EQ(r.proxy, "");
  EXPECT_EQ(r.proxyBypass, "");
  EXPECT_EQ(r.openFlags, 0u);

  EXPECT_EQ(r.server, "icons.example");
  EXPECT_EQ(r.port, 443);
  EXPECT_EQ(r.user, "");
  EXPECT_EQ(r.password, "");
  EXPECT_EQ(r.service, 3u);
  EXPECT_EQ(r.connectFlags, 0u);
  EXPECT_EQ(r.connectContext, 0u);

  EXPECT_EQ(r.verb, "GET");
  EXPECT_EQ(r.object, "/tubiao/index_2.html");
  EXPECT_EQ(r.version, "HTTP/1.1");
  EXPECT_TRUE(r.referrerNull);
  EXPECT_TRUE(r.acceptTypesNull);
  EXPECT_EQ(r.requestFlags, 0x80800010u);
  EXPECT_EQ(r.requestContext, 0u);

  EXPECT_EQ(r.option, 31u);
  EXPECT_EQ(r.optionLength, 4u);
  EXPECT_EQ(r.optionValue, 0x1F380u);
  // Before the send: a receive timeout of 30 s (a server that never answers
  // holds the call no longer), then the certificate flags.
  EXPECT_EQ(r.options, (std::vector<std::pair<DWORD, DWORD>>{{INTERNET_OPTION_RECEIVE_TIMEOUT, 30000},
                                                             {INTERNET_OPTION_SECURITY_FLAGS, 0x1F380}}));

  EXPECT_EQ(r.sentHeaders, "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn");
  EXPECT_TRUE(r.sentBodyNull);

  EXPECT_EQ(r.queryLevel, 22u);
  EXPECT_EQ(r.queryLength, 5000u);
  EXPECT_TRUE(r.queryIndexNull);
}

TEST_F(WebFetchCalls, ProxyTextAndSchemeFlags) {
  struct Case {
    const char* url;
    const char* proxy;
    DWORD access;
    const char* proxyText;
    DWORD flags;
    INTERNET_PORT port;
  } cases[] = {
      {"https://h/a", "", 1, "", 0x80800010, 443},
      {"https://h/a", "10.0.0.1:3128", 3, "10.0.0.1:3128", 0x80800010, 443},
      {"HTTPS://h/a", "p:1", 3, "p:1", 0x80800010, 443},
      {"http://h/a", "10.0.0.1:3128", 3, "http=10.0.0.1:3128", 0x80004010, 80},
      {"http://h:8080/a", "", 1, "", 0x80004010, 8080},
      // Port 443 from the five letters, but no TLS request.
      {"httpsHost/a", "p:1", 3, "http=p:1", 0x80004010, 443},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.url) + " via " + c.proxy);
    r = Recorder();
    WebFetchOptions options;
    options.proxy = c.proxy;
    Fetch(c.url, options);
    EXPECT_EQ(r.access, c.access);
    EXPECT_EQ(r.proxy, c.proxyText);
    EXPECT_EQ(r.proxyBypass, "");
    EXPECT_EQ(r.requestFlags, c.flags);
    EXPECT_EQ(r.port, c.port);
    EXPECT_EQ(r.optionValue, 0x1F380u);  // secure or not
  }
}

TEST_F(WebFetchCalls, CookieAndRedirectFlags) {
  std::string cookies;
  WebFetchOptions options;
  options.cookies = &cookies;  // supplied, though empty
  Fetch("https://h/", options);
  EXPECT_EQ(r.requestFlags, 0x80880010u);
  EXPECT_EQ(r.sentHeaders.find("Cookie"), std::string::npos);

  r = Recorder();
  options = {};
  options.noRedirect = true;
  Fetch("http://h/", options);
  EXPECT_EQ(r.requestFlags, 0x80204010u);
}

TEST_F(WebFetchCalls, MethodNumbersOutsideTheTableSendGet) {
  struct Case {
    int method;
    const char* verb;
  } cases[] = {{-1, "GET"},   {0, "GET"},   {1, "POST"},    {2, "HEAD"}, {3, "PUT"},   {4, "OPTIONS"},
               {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"}, {8, "GET"},  {1000, "GET"}};
  for (const auto& c : cases) {
    r = Recorder();
    WebFetchOptions options;
    options.method = c.method;
    options.postText = "x=1";
    Fetch("https://h/", options);
    EXPECT_EQ(r.verb, c.verb) << c.method;
    // A clamped number gets no body either.
    EXPECT_EQ(r.sentBodyNull, std::string(c.verb) == "GET") << c.method;
  }
}

TEST_F(WebFetchCalls, GetIgnoresBothBodies) {
  ByteSet postBytes = {1, 2, 3};
  WebFetchOptions options;
  options.postText = "a=1";
  options.postBytes = &postBytes;
  Fetch("https://h/", options);
  EXPECT_TRUE(r.sentBodyNull);
  EXPECT_EQ(postBytes, (ByteSet{1, 2, 3}));

  ByteSet empty;
  options.postBytes = &empty;
  Fetch("https://h/", options);
  EXPECT_TRUE(empty.empty());
}

TEST_F(WebFetchCalls, PostTextMovesIntoPostBytes) {
  ByteSet postBytes;
  WebFetchOptions options;
  options.method = 1;
  options.postText = "a=1&b=\xD6\xD0";
  options.postBytes = &postBytes;
  Fetch("https://h/form", options);
  EXPECT_EQ(r.sentBody, "a=1&b=\xD6\xD0");
  EXPECT_EQ(std::string(postBytes.begin(), postBytes.end()), "a=1&b=\xD6\xD0");
  EXPECT_EQ(r.sentHeaders,
            "Accept: */*\r\nReferer: https://h/form\r\nAccept-Language: zh-cn\r\n"
            "Content-Type: application/x-www-form-urlencoded");

  // Bytes given win over the text and stay as they were.
  r = Recorder();
  postBytes = {'x', 0, 'y'};
  Fetch("https://h/form", options);
  EXPECT_EQ(r.sentBody, std::string("x\0y", 3));
  EXPECT_EQ(postBytes, (ByteSet{'x', 0, 'y'}));

  // Other verbs send a given body just as POST does, without a Content-Type.
  r = Recorder();
  options.method = 2;
  options.postBytes = nullptr;
  Fetch("https://h/form", options);
  EXPECT_EQ(r.sentBody, "a=1&b=\xD6\xD0");
  EXPECT_EQ(r.sentHeaders.find("Content-Type"), std::string::npos);

  // Nothing to send: no body, length 0.
  r = Recorder();
  options.postText.clear();
  Fetch("https://h/form", options);
  EXPECT_TRUE(r.sentBodyNull);
}

TEST_F(WebFetchCalls, CallersHeadersAndCookiesShapeTheBlock) {
  std::string cookies = "a=1; old=5; sid=zzz; b=2;";
  WebFetchOptions options;
  options.extraHeaders = "user-agent: Tester/1.0\r\naccept-language: en\r\nbroken line\r\n";
  options.cookies = &cookies;
  Fetch("https://h/p", options);
  EXPECT_EQ(r.agent, "Tester/1.0");
  EXPECT_EQ(r.sentHeaders,
            "User-Agent: Tester/1.0\r\nAccept-Language: en\r\nAccept: */*\r\nReferer: https://h/p\r\n"
            "Cookie: a=1; old=5; sid=zzz; b=2;");

  r = Recorder();
  options.normaliseHeaders = false;
  options.completeHeaders = false;
  Fetch("https://h/p", options);
  // The agent's cut is case-sensitive: the small-letter name is missed, and the
  // agent is everything behind the first colon.
  EXPECT_EQ(r.agent, "Tester/1.0\r\naccept-language: en\r\nbroken line\r\n");
  EXPECT_EQ(r.sentHeaders, options.extraHeaders + "\r\nCookie: " + cookies);

  r = Recorder();
  options.extraHeaders.clear();
  Fetch("https://h/p", options);
  EXPECT_EQ(r.sentHeaders, "\r\nCookie: " + cookies);
}

const char* const SET_COOKIE_HEADERS =
    "HTTP/1.1 200 OK\r\n"
    "Set-Cookie: sid=abc; path=/; HttpOnly\r\n"
    "Set-Cookie: lang=zh\r\n"
    "Set-Cookie: old=deleted; expires=Thu, 01 Jan 1970 00:00:00 GMT\r\n"
    "\r\n";

TEST_F(WebFetchCalls, ResponseCookiesMergeIntoTheCallers) {
  r.headers = SET_COOKIE_HEADERS;
  std::string cookies = "a=1; old=5; sid=zzz; b=2;", newCookies = "stale", headers;
  WebFetchOptions options;
  options.cookies = &cookies;
  options.newCookies = &newCookies;
  options.responseHeaders = &headers;
  Fetch("https://h/", options);
  EXPECT_EQ(headers, SET_COOKIE_HEADERS);
  EXPECT_EQ(newCookies, "sid=abc; lang=zh; a=1; b=2");
  EXPECT_EQ(cookies, "sid=abc; lang=zh; a=1; b=2");

  cookies = "a=1; old=5;";
  options.mergeCookies = false;
  Fetch("https://h/", options);
  EXPECT_EQ(newCookies, "sid=abc; lang=zh; old=deleted");
  EXPECT_EQ(cookies, "a=1; old=5;");

  // Not supplied: collected all the same, never merged.
  options = {};
  options.newCookies = &newCookies;
  Fetch("https://h/", options);
  EXPECT_EQ(newCookies, "sid=abc; lang=zh; old=deleted");
}

TEST_F(WebFetchCalls, EarlyFailuresCloseWhatWasOpenAndWriteNothing) {
  struct Case {
    bool openFails, connectFails, requestFails;
    const char* url;
    std::vector<std::string> calls;
  } cases[] = {
      {true, false, false, "https://h/", {"InternetOpenA"}},
      {false, true, false, "https://h/", {"InternetOpenA", "InternetConnectA", "close root"}},
      {false,
       false,
       true,
       "https://h/",
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "close connection", "close root"}},
      // A port that does not fit 16 bits gets no connection rather than another port.
      {false, false, false, "http://h:70000/", {"InternetOpenA", "close root"}},
      {false, false, false, "http://h:-1/", {"InternetOpenA", "close root"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls.back());
    r = Recorder();
    r.openFails = c.openFails, r.connectFails = c.connectFails, r.requestFails = c.requestFails;
    r.body = "body";
    std::string cookies = "a=1;", newCookies = "n", headers = "h";
    ByteSet postBytes;
    WebFetchOptions options;
    options.method = 1;
    options.postText = "p";
    options.cookies = &cookies;
    options.newCookies = &newCookies;
    options.responseHeaders = &headers;
    options.postBytes = &postBytes;
    EXPECT_EQ(Fetch(c.url, options), "");
    EXPECT_EQ(r.calls, c.calls);
    EXPECT_EQ(cookies, "a=1;");
    EXPECT_EQ(newCookies, "n");
    EXPECT_EQ(headers, "h");
    EXPECT_TRUE(postBytes.empty());
  }
}

TEST_F(WebFetchCalls, FailedSendLeavesBlanksAndTheOldCookiesTidied) {
  r.sendFails = true;
  std::string cookies = " a=1; a=2; gone=deleted;", newCookies = "n", headers;
  WebFetchOptions options;
  options.cookies = &cookies;
  options.newCookies = &newCookies;
  options.responseHeaders = &headers;
  EXPECT_EQ(Fetch("https://h/", options), "");
  EXPECT_EQ(CallsFolded(), FULL_SEQUENCE);
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "InternetReadFile"), 1);
  EXPECT_EQ(headers, std::string(5000, ' '));
  EXPECT_EQ(newCookies, "a=1");
  EXPECT_EQ(cookies, "a=1");
}

// A body past the limit is a failed fetch: the reading stops as soon as it
// is known (no further piece is asked for) and the request is closed with
// the rest unread. A body of exactly the limit is a page like any other.
TEST_F(WebFetchCalls, ABodyPastTheLimitIsAFailedFetchAndStopsTheReading) {
  struct Case {
    std::size_t bodyBytes;
    bool whole;
  };
  for (const Case c : {Case{PAGE_BYTES_LIMIT, true}, Case{PAGE_BYTES_LIMIT + 1, false},
                       Case{std::size_t{64} << 20, false}}) {
    SCOPED_TRACE(c.bodyBytes);
    r = Recorder();
    r.endless = c.bodyBytes;
    EXPECT_EQ(WebFetch("https://h/", {}, api).size(), c.whole ? c.bodyBytes : 0);
    EXPECT_LE(r.bodyPos, PAGE_BYTES_LIMIT + 1024) << "read past the limit";
    EXPECT_EQ(r.calls.back(), "close root");
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "close request"), 1);
  }
}

// A caller that stopped waiting (WebFetchWithin) has the reading stop too.
TEST_F(WebFetchCalls, NoPieceIsReadPastTheCallersDeadline) {
  r.body = "a page";
  WebFetchOptions options;
  options.deadlineTick = GetTickCount64() + 60000;
  EXPECT_EQ(Fetch("https://h/", options), "a page");
  r = Recorder();
  r.body = "a page";
  options.deadlineTick = GetTickCount64() - 1;
  EXPECT_EQ(Fetch("https://h/", options), "");
  EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "InternetReadFile"), 0);
  EXPECT_EQ(r.calls.back(), "close root");
}

// Asked for, the answer's status and how its body's reading ended: for a
// caller that judges the answer (a page is taken only whole). The status is
// read apart, so a header block too long to be given back still tells it.
TEST_F(WebFetchCalls, TheStatusAndHowTheBodyEndedAreToldWhenAsked) {
  struct Case {
    const char* name;
    std::string headers;
    std::size_t bodyBytes, readFailsAt;
    std::uint64_t deadlineTick;
    int status;
    BodyEnd end;
    std::size_t bodyGiven;
  };
  const std::string longBlock = "HTTP/1.1 503 Busy\r\nX: " + std::string(6000, 'x') + "\r\n\r\n";
  const Case cases[] = {
      {"whole", "HTTP/1.1 200 OK\r\n\r\n", 3000, 0, 0, 200, BodyEnd::COMPLETE, 3000},
      {"a read fails", "HTTP/1.1 200 OK\r\n\r\n", 3000, 1400, 0, 200, BodyEnd::READ_FAILED, 1400},
      {"past the limit", "HTTP/1.1 200 OK\r\n\r\n", PAGE_BYTES_LIMIT + 1, 0, 0, 200, BodyEnd::PAST_LIMIT, 0},
      {"past the deadline", "HTTP/1.1 200 OK\r\n\r\n", 3000, 0, 1, 200, BodyEnd::PAST_DEADLINE, 0},
      {"a long block", longBlock, 10, 0, 0, 503, BodyEnd::COMPLETE, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = Recorder();
    r.headers = c.headers;
    r.endless = c.bodyBytes;
    r.readFailsAt = c.readFailsAt;
    int status = -1;
    BodyEnd end = BodyEnd::COMPLETE;
    WebFetchOptions options;
    options.status = &status;
    options.bodyEnd = &end;
    options.deadlineTick = c.deadlineTick;
    EXPECT_EQ(WebFetch("https://h/", options, api).size(), c.bodyGiven);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(end, c.end);
  }
  // Not asked for, no further query is made.
  r = Recorder();
  Fetch("https://h/");
  EXPECT_EQ(CallsFolded(), FULL_SEQUENCE);
}

TEST_F(WebFetchCalls, AHeaderBlockThatDoesNotFitStaysBlank) {
  std::string headers, newCookies = "n";
  WebFetchOptions options;
  options.responseHeaders = &headers;
  options.newCookies = &newCookies;
  for (std::size_t size : {4999u, 5000u}) {
    r = Recorder();
    r.headers = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: ";
    r.headers += std::string(size - r.headers.size() - 4, 'x') + "\r\n\r\n";
    Fetch("https://h/", options);
    if (size == 4999) {
      EXPECT_EQ(headers, r.headers);
      EXPECT_EQ(newCookies, "a=1");
    } else {
      EXPECT_EQ(headers, std::string(5000, ' '));
      EXPECT_EQ(newCookies, "");
    }
  }
}

}  // namespace
