// The program's texts are GBK whatever the system's ANSI code page is: every
// text that crosses into or out of Windows is converted explicitly between
// GBK (code page 936) and UTF-16 and handed to the wide ("W") functions, and
// the site's UTF-8 is converted to GBK. The system's ANSI code page is never
// used. Windows only: the conversions are the platform's own.
#pragma once

#include <string>
#include <string_view>

#include "text/Text.h"

namespace text {

// GBK, the code page of the program's texts.
inline constexpr unsigned GBK_CODE_PAGE = 936;

std::wstring GbkToWide(std::string_view gbk);
// Characters GBK lacks become its default character, "?", as on a Chinese
// Windows.
std::string WideToGbk(std::wstring_view wide);

// A response body decoded as UTF-8 and converted to GBK (characters GBK
// lacks become "?").
std::string Utf8PageText(const ByteSet& body);
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace text
