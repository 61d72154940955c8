// DateTime: a moment in time together with the UTC offset it is shown in, as the progress
// record stores dates ("2024-05-03T14:22:31.1234560+02:00"). Microsecond resolution.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvane::progress {

struct DateTime {
    std::int64_t unixMicros = 0;     // the moment: microseconds since 1970-01-01 00:00:00 UTC
    std::int32_t offsetMinutes = 0;  // local time = UTC + offset

    // Now, in the device's local time (the wall clock; game time is the engine's clock).
    static DateTime now();
    // The same moment in the device's local time at that moment.
    DateTime toLocal() const;
    // The device's UTC offset at a moment, in minutes.
    static std::int32_t localOffsetMinutes(std::int64_t unixMicros);

    // ISO 8601 with seven fractional digits and the offset: 2019-11-11T00:00:00.0000000+00:00.
    std::string toIso8601() const;
    // Reads ISO 8601 dates: "T" or a space between date and time, optional fractional seconds
    // (extra digits beyond microseconds dropped), an offset "Z", "+hh:mm", "+hhmm" or "+hh"
    // (optionally after a space); without an offset the time is taken as local time. Moments
    // before 0001-01-02 or after 9999-12-30 (UTC) are refused: shown in some local time they
    // would leave the four-digit years that this reads.
    static std::optional<DateTime> parse(std::string_view text);

    // Same moment and same offset.
    friend bool operator==(const DateTime&, const DateTime&) = default;
    // Earlier moment (the offsets do not matter).
    bool before(const DateTime& o) const { return unixMicros < o.unixMicros; }
};

}  // namespace zelvane::progress
