// The clock on its own, with the platform's C library: the local date-time
// must follow the time zone, at whole seconds, and differences truncate.
// OKANDU_EXPECTED_UTC_OFFSET_HOURS gives the offset the zone in TZ has.

#include "platform/clock/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace {

TEST(Clock, NowIsTheLocalTimeOfTheZoneAtWholeSeconds)
{
    const char* expected = std::getenv("OKANDU_EXPECTED_UTC_OFFSET_HOURS");
    if (!expected)
        GTEST_SKIP() << "OKANDU_EXPECTED_UTC_OFFSET_HOURS is not set";
    const double offsetSeconds = std::stod(expected) * 3600;

    const std::time_t before = std::time(nullptr);
    const double local = wallclock::now();
    const std::time_t after = std::time(nullptr);

    const double unixEpoch = wallclock::fromLocal(1970, 1, 1, 0, 0, 0);
    const double localSeconds = (local - unixEpoch) * 86400.0;
    EXPECT_GE(localSeconds, static_cast<double>(before) + offsetSeconds - 0.5);
    EXPECT_LE(localSeconds, static_cast<double>(after) + offsetSeconds + 0.5);
    EXPECT_NEAR(localSeconds, std::round(localSeconds), 1e-3) << "not at whole seconds";
}

TEST(Clock, DifferencesAreWholeSecondsTruncatedTowardZero)
{
    const double start = wallclock::fromLocal(2026, 12, 31, 23, 59, 58);
    const struct {
        double end;
        std::int32_t seconds;
    } cases[] = {
        {start, 0},
        {wallclock::fromLocal(2027, 1, 1, 0, 0, 1), 3},              // over the new year
        {start + 1.5 / 86400.0, 1},
        {start - 1.5 / 86400.0, -1},
        {start + 100000.0, std::numeric_limits<std::int32_t>::max()},  // held at the ends
        {start - 100000.0, std::numeric_limits<std::int32_t>::min()},
        {std::nan(""), std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallclock::diffSeconds(c.end, start), c.seconds) << "end " << c.end;
}

} // namespace
