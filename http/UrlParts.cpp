#include "http/UrlParts.h"

#include "text/Text.h"

std::string TextBetween(std::string_view text, std::string_view left, std::string_view right) {
  const std::string leftMarker = text::WithQuotes(left);
  const std::string rightMarker = text::WithQuotes(right);
  const int leftAt = text::Find(text, leftMarker);
  if (leftAt == -1) return {};
  const int from = leftAt + static_cast<int>(leftMarker.size());
  const int rightAt = text::Find(text, rightMarker, from);
  if (rightAt == -1) return {};
  return text::Mid(text, from, rightAt - from);
}

std::string UrlHost(std::string_view url, bool keepPort) {
  std::string t = text::Lower(url);
  // A host at the very end of the URL must still be closed by a "/".
  if (!text::EndsWith(t, "/")) t += '/';
  std::string host;
  if (text::StartsWith(t, "https://")) {
    host = TextBetween(t, "https://", "/");
  } else {
    // The first "http://" anywhere counts, not only one at the start.
    if (!text::Contains(t, "http://")) t.insert(0, "http://");
    host = TextBetween(t, "http://", "/");
  }
  if (!keepPort) {
    const int colon = text::Find(host, ":");
    if (colon != -1) host = text::Left(host, colon - 1);
  }
  return host;
}

std::int32_t UrlPort(std::string_view url) {
  const std::string host = UrlHost(url, true);
  const int colon = text::FindLast(host, ":");
  if (colon != -1) return text::IntegerValue(std::string_view(host).substr(colon));
  // Five letters only: a scheme-less "httpsHost/a" gets 443 too.
  return text::StartsWith(url, "https", true) ? 443 : 80;
}

std::string UrlPath(std::string_view url) {
  const std::string host = UrlHost(url, false);
  const int hostAt = text::Find(url, host, 1, true);
  const int slash = text::Find(url, "/", hostAt == -1 ? 1 : hostAt);
  if (slash == -1) return "/";
  return std::string(url.substr(slash - 1));
}
