#include "http/RequestHeaders.h"

#include <vector>

#include "http/UrlParts.h"
#include "text/Text.h"

namespace {

constexpr std::string_view CRLF = "\r\n";

// A name begins a character at its first byte and after every "-" (no GBK
// trail byte is a "-"), so the letters to capitalise are found byte by byte.
std::string CapitaliseWords(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  std::size_t wordStart = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '-') {
      out += CapitaliseFirst(name.substr(wordStart, i - wordStart));
      if (i < name.size()) out += '-';
      wordStart = i + 1;
    }
  }
  return out;
}

}  // namespace

std::string CapitaliseFirst(std::string_view text) {
  std::string out(text);
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

std::string NormaliseHeaderNames(std::string_view headers) {
  std::vector<std::string> kept;
  for (const std::string& line : text::Split(headers, CRLF)) {
    const int colon = text::Find(line, ":");
    if (colon == -1) continue;
    kept.push_back(CapitaliseWords(std::string_view(line).substr(0, colon - 1)) + line.substr(colon - 1));
  }
  return text::Join(kept, CRLF);
}

std::string PickUserAgent(std::string_view headers) {
  if (!text::Contains(headers, "User-Agent:", true)) return DEFAULT_USER_AGENT;
  // The extraction is case-sensitive although the test above is not.
  std::string agent = text::Trim(TextBetween(std::string(headers) + "\r\n", "User-Agent:", CRLF));
  if (agent.empty()) {
    const int colon = text::Find(headers, ":");
    if (colon != -1) agent = text::Trim(headers.substr(colon));
  }
  return agent;
}

std::string CompleteRequestHeaders(std::string_view headers, std::string_view url, std::int32_t method) {
  // Each test looks for the name anywhere in the text built so far.
  std::string out = headers.empty() ? std::string("Accept: */*") : std::string(headers);
  if (!text::Contains(out, "Accept:", true)) out += "\r\nAccept: */*";
  if (!text::Contains(out, "Referer:", true)) out.append("\r\nReferer: ").append(url);
  if (!text::Contains(out, "Accept-Language:", true)) out += "\r\nAccept-Language: zh-cn";
  if (method == 1 && !text::Contains(out, "Content-Type:", true))
    out += "\r\nContent-Type: application/x-www-form-urlencoded";
  return out;
}

std::string AddCookieLine(std::string_view headers, std::string_view cookies) {
  std::string out(headers);
  if (cookies.empty()) return out;
  out += text::Contains(cookies, "Cookie:") ? "\r\n" : "\r\nCookie: ";
  out.append(cookies);
  return out;
}
