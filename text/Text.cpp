/*
 * Implements the GBK text helpers by walking bytes as characters: a lead byte followed by any byte
 * forms one two-byte character, and a lead byte in the last position counts alone. Searching, case
 * folding and trimming all use this walk, so a trail byte is never read as a character of its own.
 * Positions passed in and returned are 1-based. Left, Right and Mid count raw bytes and take no
 * notice of character boundaries.
 */
#include "text/Text.h"

#include <limits>

namespace text {
namespace {

unsigned char LowerByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
unsigned char UpperByte(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// Compares two texts that both start on a character boundary; only ASCII
// letters fold, a double-byte character is compared byte for byte.
bool SameBytes(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    // A lead byte and its follower are compared together and exactly. A trail byte that happens to
    // lie in the range of ASCII letters is therefore never folded. A lead byte in the last
    // position falls through to the single-byte comparison.
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (ignoreCase ? LowerByte(x) != LowerByte(y) : x != y) {
      return false;
    }
  }
  return true;
}

// Applies `fold` to the single-byte characters of `s` only.
template <typename Fold>
std::string FoldCase(std::string_view s, Fold fold) {
  std::string out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The follower of a lead byte is skipped, so only single-byte characters are folded.
    if (IsLeadByte(out[i]) && i + 1 < out.size())
      ++i;
    else
      out[i] = static_cast<char>(fold(static_cast<unsigned char>(out[i])));
  }
  return out;
}

// Index of the character boundary at or after byte index `index`, walking
// characters from the start so a trail byte is never taken for a lead byte.
std::size_t NextBoundary(std::string_view s, std::size_t index) {
  std::size_t i = 0;
  while (i < index) i += (IsLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1;
  return i;
}

std::size_t CharLength(std::string_view s, std::size_t i) {
  return (IsLeadByte(s[i]) && i + 1 < s.size()) ? 2 : 1;
}

}  // namespace

int Find(std::string_view haystack, std::string_view needle, int from, bool ignoreCase) {
  // A start below 1 is taken as 1. A start of one past the end is still allowed, so an empty
  // needle can match there. For "ab" with from 3, i is 2 and the empty needle is found at 3.
  if (from < 1) from = 1;
  if (static_cast<std::size_t>(from) > haystack.size() + 1) return -1;
  std::size_t i = NextBoundary(haystack, static_cast<std::size_t>(from - 1));
  while (i + needle.size() <= haystack.size()) {
    if (SameBytes(haystack.substr(i, needle.size()), needle, ignoreCase)) return static_cast<int>(i + 1);
    // Only an empty needle can match at the end position, and stepping on from there would read
    // past the text.
    if (i == haystack.size()) break;
    i += CharLength(haystack, i);
  }
  return -1;
}

int FindLast(std::string_view haystack, std::string_view needle, bool ignoreCase) {
  int last = -1;
  for (int p = Find(haystack, needle, 1, ignoreCase); p != -1;
       p = Find(haystack, needle, p + 1, ignoreCase)) {
    last = p;
    // An empty needle matches at every boundary up to one past the end, and that last position
    // ends the loop. A non-empty needle may match overlapping itself: for "aaa" and "aa" the
    // matches are 1 and 2, so the result is 2.
    if (needle.empty() && static_cast<std::size_t>(p) > haystack.size()) break;
  }
  return last;
}

bool Contains(std::string_view haystack, std::string_view needle, bool ignoreCase) {
  return Find(haystack, needle, 1, ignoreCase) != -1;
}

std::string Lower(std::string_view s) { return FoldCase(s, LowerByte); }

std::string Upper(std::string_view s) { return FoldCase(s, UpperByte); }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return SameBytes(a, b, true); }

bool StartsWith(std::string_view s, std::string_view prefix, bool ignoreCase) {
  return s.size() >= prefix.size() && SameBytes(s.substr(0, prefix.size()), prefix, ignoreCase);
}

bool EndsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string Trim(std::string_view s) {
  // Walk characters so that A1 A1 is only taken where it is a whole character.
  std::size_t begin = 0;
  // The start only advances past a space or a whole A1 A1 pair, so it always stays on a character
  // boundary.
  while (begin < s.size()) {
    if (s[begin] == ' ') {
      ++begin;
    } else if (begin + 1 < s.size() && static_cast<unsigned char>(s[begin]) == 0xA1 &&
               static_cast<unsigned char>(s[begin + 1]) == 0xA1) {
      begin += 2;
    } else {
      break;
    }
  }
  std::size_t end = begin;  // one past the last non-blank character
  // The end is found by walking forward, because a backward look cannot tell where characters
  // begin. In B0 A1 A1, the pair B0 A1 is one character and the last A1 stands alone, so nothing
  // is trimmed.
  for (std::size_t i = begin; i < s.size();) {
    std::size_t n = CharLength(s, i);
    bool blank = (n == 1 && s[i] == ' ') || (n == 2 && static_cast<unsigned char>(s[i]) == 0xA1 &&
                                             static_cast<unsigned char>(s[i + 1]) == 0xA1);
    i += n;
    if (!blank) end = i;
  }
  return std::string(s.substr(begin, end - begin));
}

std::string Left(std::string_view s, int count) {
  if (count <= 0) return {};
  return std::string(s.substr(0, static_cast<std::size_t>(count)));
}

std::string Right(std::string_view s, int count) {
  if (count <= 0) return {};
  std::size_t n = std::min(s.size(), static_cast<std::size_t>(count));
  return std::string(s.substr(s.size() - n));
}

std::string Mid(std::string_view s, int position, int count) {
  // A position past the last byte gives an empty result, and substr clamps the count, so
  // Mid("abc", 2, 5) gives "bc".
  if (position < 1 || count <= 0 || static_cast<std::size_t>(position) > s.size()) return {};
  return std::string(s.substr(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(count)));
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignoreCase) {
  // An empty `from` would be found at the same place again and again, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  int start = 1;
  // The search resumes just past each match, so matches never overlap. For "aXbXc" with "X"
  // replaced by "--", matches are found at 2 and then 4, and the result is "a--b--c".
  for (int p = Find(s, from, start, ignoreCase); p != -1; p = Find(s, from, start, ignoreCase)) {
    out.append(s.substr(start - 1, p - start));
    out.append(to);
    start = p + static_cast<int>(from.size());
  }
  out.append(s.substr(start - 1));
  return out;
}

std::string WithQuotes(std::string_view s) { return ReplaceAll(s, QUOTE_MARKER, "\""); }

std::vector<std::string> Split(std::string_view s, std::string_view separator) {
  std::vector<std::string> items;
  if (s.empty()) return items;
  if (separator.empty()) {
    items.emplace_back(s);
    return items;
  }
  int start = 1;
  for (int p = Find(s, separator, start); p != -1; p = Find(s, separator, start)) {
    items.emplace_back(s.substr(start - 1, p - start));
    start = p + static_cast<int>(separator.size());
  }
  // A last item is taken only when bytes follow the last separator. So "a,b," gives a and b, while
  // ",a" gives an empty item and then a.
  if (static_cast<std::size_t>(start) <= s.size()) items.emplace_back(s.substr(start - 1));
  return items;
}

std::string Join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out.append(separator);
    out.append(items[i]);
  }
  return out;
}

std::int32_t IntegerValue(std::string_view s) {
  // Fold full-width forms (A3 B0..A3 B9 digits, A3 AB plus, A3 AD minus,
  // A1 A1 blank) to ASCII, one character at a time.
  std::string folded;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (CharLength(s, i) == 2) {
      unsigned char t = s[i + 1];
      if (c == 0xA3 && t >= 0xB0 && t <= 0xB9)
        folded += static_cast<char>('0' + (t - 0xB0));
      else if (c == 0xA3 && t == 0xAB)
        folded += '+';
      else if (c == 0xA3 && t == 0xAD)
        folded += '-';
      else if (c == 0xA1 && t == 0xA1)
        folded += ' ';
      else
        folded += '\x01';  // any other character ends the number
      i += 2;
    } else {
      folded += static_cast<char>(c);
      ++i;
    }
  }
  std::size_t i = 0;
  while (i < folded.size() && folded[i] == ' ') ++i;
  bool negative = false;
  // Only one sign is read, so "--5" gives 0: the second minus ends the number before any digit is
  // seen.
  if (i < folded.size() && (folded[i] == '+' || folded[i] == '-')) negative = folded[i++] == '-';
  std::int64_t value = 0;
  // The limit is 2147483648. Clamping the running value there keeps the int64 from overflowing on
  // long digit runs, and lets -2147483648 come out exactly after negation. The positive side is
  // clamped to 2147483647 below, so "99999999999" gives 2147483647 and "-99999999999" gives
  // -2147483648.
  const std::int64_t limit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < folded.size() && folded[i] >= '0' && folded[i] <= '9'; ++i) {
    value = value * 10 + (folded[i] - '0');
    if (value > limit) value = limit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

std::string DecimalText(std::int64_t value) { return std::to_string(value); }

}  // namespace text
