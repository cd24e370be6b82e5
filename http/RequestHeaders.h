// The block of additional request headers that WebFetch hands to WinINet,
// built from the caller's extra header lines: names normalised, the agent
// picked, missing defaults added and the caller's cookies made a Cookie line.
// A header text is lines "Name: value" separated by CR LF; the built block has
// no CR LF after its last line. Plain computation: no state, no failure.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The agent announced when the caller's headers name none.
inline constexpr const char* DEFAULT_USER_AGENT = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

// Upper-cases the first byte when it is an ASCII letter a-z.
std::string CapitaliseFirst(std::string_view text);
// Drops lines without ":" (empty ones too) and upper-cases each ASCII letter
// that begins a header name or follows a "-" in it; nothing else changes.
std::string NormaliseHeaderNames(std::string_view headers);
// The value of the caller's User-Agent line, else DEFAULT_USER_AGENT.
std::string PickUserAgent(std::string_view headers);
// Appends the Accept, Referer, Accept-Language (and for POST Content-Type)
// lines that the text does not hold yet.
std::string CompleteRequestHeaders(std::string_view headers, std::string_view url, std::int32_t method);
// Appends the caller's cookies as a Cookie line; an empty cookie text adds
// nothing.
std::string AddCookieLine(std::string_view headers, std::string_view cookies);
