#include "platform/clock/local_time.h"

namespace wallclock {

// The Windows C runtime's thread-safe conversion takes its arguments the
// other way round and returns an error code.
bool localTime(std::time_t seconds, std::tm& local) { return localtime_s(&local, &seconds) == 0; }

} // namespace wallclock
