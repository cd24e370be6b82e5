// Cookies carried by the caller as a text instead of WinINet's own store. A
// cookie text is name=value pairs joined by "; " (a Cookie header's value);
// only that two-byte separator divides pairs. Attributes (path, domain,
// expiry, flags) are not kept and nothing is matched against them.
#pragma once

#include <string>
#include <string_view>

// The name=value pair of every "Set-Cookie: " line of a raw response header
// block, in order, joined by "; ".
std::string CollectSetCookies(std::string_view responseHeaders);
// The pairs of `newCookies` first, then the older pairs of names the response
// did not set; pairs ending in "=deleted" and repeated pairs are left out.
// Both variables are tidied in place and `oldCookies` receives the result.
std::string MergeCookies(std::string& oldCookies, std::string& newCookies);
// The bytes before the first "=" (the whole pair without one), trimmed.
std::string CookieName(std::string_view pair);
// The items of `text` (split at `separator`) that did not occur before.
std::string RemoveDuplicateItems(std::string_view text, std::string_view separator);
