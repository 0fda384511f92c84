#pragma once

#include <ctime>

namespace wallclock {

// The local calendar time of a moment, as the C library's thread-safe
// conversion gives it; false where it cannot convert.
bool localTime(std::time_t seconds, std::tm& local);

} // namespace wallclock
