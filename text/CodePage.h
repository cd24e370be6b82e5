// Conversions between the site's UTF-8, the program's ANSI code page (GBK on a
// Chinese Windows) and UTF-16 at the automation boundary. Windows only: the
// conversions are the platform's own.
#pragma once

#include <string>
#include <string_view>

#include "text/Text.h"

namespace text {

// A response body decoded as UTF-8 and converted to the ANSI code page;
// characters the code page lacks become the system's default replacement
// character.
std::string Utf8PageText(const ByteSet& body);
std::string Utf8ToAnsi(std::string_view utf8);

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

}  // namespace text
