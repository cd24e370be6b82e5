#include "http/HttpDate.h"

#include <array>

#include "http/HeaderValues.h"
#include "text/Text.h"

namespace {

constexpr std::array<std::string_view, 12> MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                                     "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 7> SHORT_DAYS = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<std::string_view, 7> LONG_DAYS = {"monday", "tuesday",  "wednesday", "thursday",
                                                       "friday", "saturday", "sunday"};

// Reads a text from left to right; every step either takes what it expects
// or fails, leaving the reader where it was.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return text_.empty(); }

  bool Take(char c) {
    if (text_.empty() || text_.front() != c) return false;
    text_.remove_prefix(1);
    return true;
  }

  // Exactly `count` decimal digits.
  std::optional<int> Digits(std::size_t count) {
    if (text_.size() < count) return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char c = text_[i];
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    text_.remove_prefix(count);
    return value;
  }

  // One of `names` (any case), followed by no further letter; its index.
  template <std::size_t N>
  std::optional<int> Name(const std::array<std::string_view, N>& names) {
    std::size_t letters = 0;
    while (letters < text_.size() && IsLetter(text_[letters])) ++letters;
    for (std::size_t i = 0; i < N; ++i)
      if (text::EqualsIgnoreCase(text_.substr(0, letters), names[i])) {
        text_.remove_prefix(letters);
        return static_cast<int>(i);
      }
    return std::nullopt;
  }

 private:
  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  std::string_view text_;
};

struct Fields {
  int year, month, day, hour, minute, second;  // month 1..12
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian
// calendar (the civil-from-days inverse: eras of 400 years).
std::int64_t DaysSinceEpoch(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// "HH:MM:SS"; a leap second (60) is read as the second before.
bool TakeTime(Reader& r, Fields& f) {
  const auto hour = r.Digits(2);
  if (!hour || !r.Take(':')) return false;
  const auto minute = r.Digits(2);
  if (!minute || !r.Take(':')) return false;
  const auto second = r.Digits(2);
  if (!second || *second > 60) return false;
  f.hour = *hour;
  f.minute = *minute;
  f.second = *second == 60 ? 59 : *second;
  return true;
}

// The two forms that write the day before the month, ending in GMT:
//   "Sun, 06 Nov 1994 08:49:37 GMT"   (the preferred form: short day names,
//                                      blanks, a four-digit year)
//   "Sunday, 06-Nov-94 08:49:37 GMT"  (RFC 850: long day names, dashes, a
//                                      two-digit year)
template <std::size_t N>
bool ReadDayFirst(Reader r, Fields& f, const std::array<std::string_view, N>& dayNames, char separator,
                  std::size_t yearDigits) {
  if (!r.Name(dayNames) || !r.Take(',') || !r.Take(' ')) return false;
  const auto day = r.Digits(2);
  if (!day || !r.Take(separator)) return false;
  const auto month = r.Name(MONTHS);
  if (!month || !r.Take(separator)) return false;
  const auto year = r.Digits(yearDigits);
  if (!year || !r.Take(' ') || !TakeTime(r, f)) return false;
  if (!r.Take(' ') || !r.Take('G') || !r.Take('M') || !r.Take('T') || !r.AtEnd()) return false;
  f.year = yearDigits == 4 ? *year : *year < 70 ? 2000 + *year : 1900 + *year;
  f.month = *month + 1;
  f.day = *day;
  return true;
}

// "Sun Nov  6 08:49:37 1994": the day is two digits or a blank and one.
bool ReadAsctime(Reader r, Fields& f) {
  if (!r.Name(SHORT_DAYS) || !r.Take(' ')) return false;
  const auto month = r.Name(MONTHS);
  if (!month || !r.Take(' ')) return false;
  std::optional<int> day = r.Take(' ') ? r.Digits(1) : r.Digits(2);
  if (!day || !r.Take(' ') || !TakeTime(r, f) || !r.Take(' ')) return false;
  const auto year = r.Digits(4);
  if (!year || !r.AtEnd()) return false;
  f.year = *year;
  f.month = *month + 1;
  f.day = *day;
  return true;
}

}  // namespace

std::optional<std::int64_t> HttpDateSeconds(std::string_view text) {
  text = WithoutBlanks(text);
  Fields f{};
  if (!ReadDayFirst(Reader(text), f, SHORT_DAYS, ' ', 4) &&
      !ReadDayFirst(Reader(text), f, LONG_DAYS, '-', 2) && !ReadAsctime(Reader(text), f))
    return std::nullopt;
  if (f.day < 1 || f.day > DaysInMonth(f.year, f.month) || f.hour > 23 || f.minute > 59) return std::nullopt;
  return DaysSinceEpoch(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
}
