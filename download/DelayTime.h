// The length of a pumping wait: interval × the unit's length. Plain
// computation, built and tested natively too.
#pragma once

#include <cstdint>

namespace download {

// Milliseconds of one interval step: unit 0 a millisecond, 1 a second, 2 a
// minute, 3 an hour; any other unit is that many milliseconds.
std::int64_t UnitMilliseconds(std::int64_t unit);

// The waitable timer's due time: interval × unit length × −10000, worked out
// in double precision and truncated to 100-nanosecond units; negative means
// relative to now. Values beyond the 64-bit range saturate.
std::int64_t DueTime(std::int32_t interval, std::int64_t unit);

// The same wait in whole milliseconds for a wait without a timer: 0 for a
// wait that is due at once, saturated at the largest finite wait.
std::uint32_t WaitMilliseconds(std::int32_t interval, std::int64_t unit);

}  // namespace download
