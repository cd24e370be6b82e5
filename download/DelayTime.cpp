#include "download/DelayTime.h"

#include <cmath>
#include <limits>

namespace download {

namespace {

std::int64_t Saturated(double value) {
  constexpr double LIMIT = 9223372036854775807.0;  // rounds to 2^63
  if (std::isnan(value)) return 0;
  if (value >= LIMIT) return std::numeric_limits<std::int64_t>::max();
  if (value <= -LIMIT) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);  // truncates towards zero
}

}  // namespace

std::int64_t UnitMilliseconds(std::int64_t unit) {
  switch (unit) {
    case 0:
      return 1;
    case 1:
      return 1000;
    case 2:
      return 60000;
    case 3:
      return 3600000;
    default:
      return unit;
  }
}

std::int64_t DueTime(std::int32_t interval, std::int64_t unit) {
  return Saturated(static_cast<double>(interval) * static_cast<double>(UnitMilliseconds(unit)) * -10000.0);
}

std::uint32_t WaitMilliseconds(std::int32_t interval, std::int64_t unit) {
  const double ms = static_cast<double>(interval) * static_cast<double>(UnitMilliseconds(unit));
  // 0xFFFFFFFF would be the infinite wait.
  constexpr double LONGEST = 4294967294.0;
  if (!(ms > 0)) return 0;
  return ms >= LONGEST ? static_cast<std::uint32_t>(LONGEST) : static_cast<std::uint32_t>(ms);
}

}  // namespace download
