/*
 * Local calendar time on POSIX, through the reentrant localtime_r.
 */
#include "platform/clock/local_time.h"

namespace wallclock {

// localtime_r signals failure by returning null.
bool localTime(std::time_t seconds, std::tm& local) { return localtime_r(&seconds, &local) != nullptr; }

} // namespace wallclock
