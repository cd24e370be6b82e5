// bench_wininet_minimal HOST PAGES: the same WinINet calls with the same
// arguments as WebFetch makes for the system's own requests, with nothing
// around them; prints "SECONDS BYTES".
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/webfetch/PageUrls.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string host = argv[1];
  // HOST may carry a port: "HOST:8443" gives server "HOST" and port 8443; with no colon the port
  // is 443.
  const auto colon = host.find(':');
  const std::string server = host.substr(0, colon);
  const auto port =
      static_cast<INTERNET_PORT>(colon == std::string::npos ? 443 : std::atoi(host.c_str() + colon + 1));
  const auto urls = PageUrls(host, std::atoi(argv[2]));
  long long bytes = 0;
  const double start = Seconds();
  for (const auto& url : urls) {
    const std::string path = url.substr(8 + host.size());
    const std::string headers = "Accept: */*\r\nReferer: " + url + "\r\nAccept-Language: zh-cn";
    // Each page opens its own session, connection and request and closes all three below, so no
    // handle is reused from one page to the next.
    HINTERNET root = InternetOpenA("Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)", 1, "", "", 0);
    HINTERNET connection = InternetConnectA(root, server.c_str(), port, "", "", 3, 0, 0);
    HINTERNET request =
        HttpOpenRequestA(connection, "GET", path.c_str(), "HTTP/1.1", nullptr, nullptr, 0x80800010, 0);
    DWORD security = 0x1F380;
    InternetSetOptionA(request, 31, &security, sizeof security);
    HttpSendRequestA(request, headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0);
    std::vector<unsigned char> body;
    unsigned char piece[1024];
    // read is 0 before each call, so a call that writes no count ends the loop just as an empty
    // read does.
    for (DWORD read = 0; InternetReadFile(request, piece, sizeof piece, &read), read != 0; read = 0)
      body.insert(body.end(), piece, piece + read);
    char raw[5000];
    DWORD length = sizeof raw;
    // The headers are read into a 5000-byte buffer and discarded; only body bytes reach the total.
    HttpQueryInfoA(request, 22, raw, &length, nullptr);
    InternetCloseHandle(request);
    InternetCloseHandle(connection);
    InternetCloseHandle(root);
    bytes += static_cast<long long>(body.size());
  }
  std::printf("%.3f %lld\n", Seconds() - start, bytes);
  return 0;
}
