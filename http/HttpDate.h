// Dates as HTTP writes them (Date, Retry-After). No Windows headers: built
// and tested natively too.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Seconds since 1970-01-01 00:00:00 UTC of an HTTP date in any of the three
// forms a recipient has to read, blanks around it allowed:
//   "Sun, 06 Nov 1994 08:49:37 GMT"   (the preferred form)
//   "Sunday, 06-Nov-94 08:49:37 GMT"  (the obsolete RFC 850 form; a year
//                                      below 70 is 20YY, else 19YY)
//   "Sun Nov  6 08:49:37 1994"        (C's asctime form)
// Names of days and months in any case; the day's name is not checked
// against the date. Nothing for any other text, or a date that does not
// exist (31 April, hour 24, ...).
std::optional<std::int64_t> HttpDateSeconds(std::string_view text);
