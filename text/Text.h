// GBK byte texts: the program's one kind of text.
//
// A text is a std::string of bytes in the ANSI code page of a Chinese Windows
// (GBK). Lengths and counts are in bytes; positions are 1-based and a search
// that finds nothing gives -1. Searches step over double-byte characters, so a
// match never starts on the trail byte of a GBK character. Case folding touches
// ASCII letters only; blanks are the ASCII space and the full-width space A1 A1.
// No Windows headers here: this builds and is tested natively too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A counted buffer of bytes: response bodies and embedded data.
using ByteSet = std::vector<unsigned char>;

namespace text {

// True for a byte that starts a two-byte GBK character.
constexpr bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// 1-based position of the first occurrence of `needle` starting at or after
// byte position `from` (a match never starts on a trail byte); -1 if none.
// An empty needle is found at `from` when `from` lies within the text.
int Find(std::string_view haystack, std::string_view needle, int from = 1, bool ignoreCase = false);
// 1-based position of the last occurrence of `needle`; -1 if none.
int FindLast(std::string_view haystack, std::string_view needle, bool ignoreCase = false);
bool Contains(std::string_view haystack, std::string_view needle, bool ignoreCase = false);

std::string Lower(std::string_view s);
std::string Upper(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWith(std::string_view s, std::string_view prefix, bool ignoreCase = false);
bool EndsWith(std::string_view s, std::string_view suffix);

// Removes blanks (ASCII space, GBK full-width space A1 A1) at both ends.
std::string Trim(std::string_view s);

// Byte-counted slices; counts beyond the text are clamped, never an error.
std::string Left(std::string_view s, int count);
std::string Right(std::string_view s, int count);
std::string Mid(std::string_view s, int position, int count);

// Every occurrence of `from` replaced by `to`, left to right.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignoreCase = false);

// The quote marker: "#引号" stands for one double quote in the marker texts of
// TextBetween and, when asked, in the patterns of RegexObject.
inline constexpr std::string_view QUOTE_MARKER = "#引号";
// Every quote marker replaced by a double quote.
std::string WithQuotes(std::string_view s);

// Split at every occurrence of `separator`: an empty text gives no items, a
// separator at the very end gives no empty last item, two separators in a row
// give an empty item.
std::vector<std::string> Split(std::string_view s, std::string_view separator);
std::string Join(const std::vector<std::string>& items, std::string_view separator);

// Integer value: full-width digits, signs and blanks count as ASCII; leading
// blanks are skipped, one sign and the digits behind it are read, anything
// else ends the number; no digits gives 0. Values beyond int32 saturate.
std::int32_t IntegerValue(std::string_view s);
// Decimal text: digits, a minus sign when negative, no leading zeros.
std::string DecimalText(std::int64_t value);

}  // namespace text
