/*
 * Keeps cookies as one text of name=value pairs joined by "; ". CollectSetCookies takes the pair
 * of each Set-Cookie line of a response. MergeCookies lays that text over the stored one: new
 * pairs come first, and older pairs stay only for names not set again. CookieName is the key for
 * that match, and RemoveDuplicateItems drops repeated pairs at the end.
 */
#include "http/Cookies.h"

#include <algorithm>
#include <vector>

#include "http/UrlParts.h"
#include "text/Text.h"

namespace {

constexpr std::string_view SEPARATOR = "; ";

// Trimmed, and a trailing ";" gets its blank so that it splits as a separator.
void Tidy(std::string& cookies) {
  cookies = text::Trim(cookies);
  if (text::EndsWith(cookies, ";")) cookies += ' ';
}

}  // namespace

std::string CollectSetCookies(std::string_view responseHeaders) {
  std::string cookies;
  for (const std::string& line : text::Split(responseHeaders, "\r\n")) {
    const int nameEnd = text::Find(line, ": ");
    // The nameEnd - 1 bytes before ": " must be exactly "Set-Cookie", case included. Other header
    // lines, and lines with no ": ", are passed over.
    if (nameEnd == -1 || std::string_view(line).substr(0, nameEnd - 1) != "Set-Cookie") continue;
    const std::string pair = text::Contains(line, ";")
                                 ? text::Trim(TextBetween(line, "Set-Cookie:", ";"))
                                 : text::Trim(text::ReplaceAll(line, "Set-Cookie:", "", true));
    cookies.append(pair).append(SEPARATOR);
  }
  // Takes off the separator appended after the last pair. With no Set-Cookie line the result stays
  // empty.
  if (!cookies.empty()) cookies.resize(cookies.size() - SEPARATOR.size());
  return cookies;
}

std::string MergeCookies(std::string& oldCookies, std::string& newCookies) {
  Tidy(oldCookies);
  Tidy(newCookies);
  std::vector<std::string> pairs = text::Split(newCookies, SEPARATOR);
  for (const std::string& old : text::Split(oldCookies, SEPARATOR)) {
    const std::string name = CookieName(old);
    // The list grows as old pairs join it: of several old pairs with one name
    // only the first survives, while new pairs are never dropped here.
    const bool known = std::any_of(pairs.begin(), pairs.end(),
                                   [&](const std::string& pair) { return CookieName(pair) == name; });
    if (!known) pairs.push_back(old);
  }
  // Example: old "a=1; b=2" and new "a=3; b=deleted" give pairs a=3 and b=deleted, since both old
  // names are known. Dropping b=deleted leaves "a=3", so a deleted name loses its old value too.
  std::vector<std::string> kept;
  for (const std::string& pair : pairs)
    if (!text::EndsWith(pair, "=deleted")) kept.push_back(pair);
  oldCookies = RemoveDuplicateItems(text::Join(kept, SEPARATOR), SEPARATOR);
  return oldCookies;
}

std::string CookieName(std::string_view pair) {
  const int equals = text::Find(pair, "=");
  return text::Trim(equals == -1 ? pair : pair.substr(0, equals - 1));
}

std::string RemoveDuplicateItems(std::string_view text, std::string_view separator) {
  std::vector<std::string> kept;
  for (std::string& item : text::Split(text, separator))
    if (std::find(kept.begin(), kept.end(), item) == kept.end()) kept.push_back(std::move(item));
  return text::Join(kept, separator);
}
