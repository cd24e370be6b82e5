// Cutting a request URL into the host, port and object path that WinINet asks
// for separately. The helpers split, they do not validate: every input yields
// some host, port and path. Only "https://" and "http://" are known schemes
// (in any letter case); only "/" ends the host, so user information, a query
// or a fragment glued to the host stay part of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What lies between the first `left` marker and the next `right` marker behind
// it; empty when either is missing. In both markers "#引号" stands for one
// double quote, so a marker can hold a quote.
std::string TextBetween(std::string_view text, std::string_view left, std::string_view right);

// The host, lower-cased; with `keepPort`, followed by ":" and the port as
// written.
std::string UrlHost(std::string_view url, bool keepPort);
// The port to connect to: the one written behind the host, else 443 for a URL
// whose first five letters are "https", else 80.
std::int32_t UrlPort(std::string_view url);
// Path, query and fragment as written (letter case kept); "/" when none.
std::string UrlPath(std::string_view url);
