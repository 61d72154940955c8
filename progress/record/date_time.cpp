// Dates of the progress record: civil calendar arithmetic (proleptic Gregorian), the local
// offset from the C library, ISO 8601 text.
#include "progress/record/date_time.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace zelvane::progress {

namespace {

// Moments are held as microseconds since the epoch and turned into calendar fields only at the
// edges: parsing goes from fields to a day number to microseconds, printing goes the opposite way.
// Both rest on floor division, so that a moment before 1970 still splits into a day and a
// non-negative time within it. Parsed dates pass through inRange before they leave, whereas now()
// and toLocal() build their values directly.
constexpr std::int64_t MICROS = 1'000'000;

// Rounds toward minus infinity where C++ division truncates toward zero: -1 over MICROS gives -1,
// not 0, leaving a remainder of 999,999.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days since 1970-01-01 of a civil date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, which puts the leap day at the very end: 2024-02-29 is
    // the last day of year 2023.
    y -= m <= 2;
    const std::int64_t era = floorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // (153 * mp + 2) / 5 is the number of days before month mp, with March as 0. For 1 May, mp is
    // 2 and the result is 308 / 5 = 61, that is 31 + 30.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years are 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01, which
    // makes the latter day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // The corrections take out the leap days already passed, so that a leap day does not spill
    // into the next year: doe 1460 gives (1460 - 1) / 365 = 3, not 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static const unsigned DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : DAYS[m - 1];
}

// Reads exactly `digits` decimal digits.
bool number(std::string_view& s, size_t digits, int& out) {
    if (s.size() < digits) return false;
    int v = 0;
    for (size_t i = 0; i < digits; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    // Both s and out change only once all digits have passed, so a failed read leaves them as they
    // were.
    s.remove_prefix(digits);
    out = v;
    return true;
}

// The moments whose text has a four-digit year in every offset of up to a day, so that a date
// read can always be written and read again, whatever local time shows it in: 0001-01-02 to
// 9999-12-30 (UTC). Without this, one key earned "0001-01-01T00:00:00+14:00" would be written
// back with year -1 and make the whole record unreadable.
std::optional<DateTime> inRange(DateTime d) {
    const std::int64_t first = daysFromCivil(1, 1, 2) * 86400 * MICROS;
    const std::int64_t last = daysFromCivil(9999, 12, 31) * 86400 * MICROS - 1;
    if (d.unixMicros < first || d.unixMicros > last) return std::nullopt;
    return d;
}

// Leaves s alone when the character differs, which lets parse try one alternative after another.
bool take(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

}  // namespace

std::int32_t DateTime::localOffsetMinutes(std::int64_t unixMicros) {
    const auto t = static_cast<std::time_t>(floorDiv(unixMicros, MICROS));
    const std::tm* local = std::localtime(&t);
    if (local == nullptr) return 0;
    // The local fields are counted as if they were UTC, and the distance to the true second is the
    // offset: local 14:22:31 at 12:22:31 UTC gives 7200 seconds, or 120 minutes.
    const std::int64_t wall =
        daysFromCivil(local->tm_year + 1900, static_cast<unsigned>(local->tm_mon + 1),
                      static_cast<unsigned>(local->tm_mday)) *
            86400 +
        local->tm_hour * 3600 + local->tm_min * 60 + local->tm_sec;
    return static_cast<std::int32_t>(floorDiv(wall - static_cast<std::int64_t>(t), 60));
}

DateTime DateTime::now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
    return DateTime{micros, localOffsetMinutes(micros)};
}

DateTime DateTime::toLocal() const { return DateTime{unixMicros, localOffsetMinutes(unixMicros)}; }

std::string DateTime::toIso8601() const {
    // Shifted first, so that the calendar fields below come out as local ones.
    const std::int64_t local = unixMicros + static_cast<std::int64_t>(offsetMinutes) * 60 * MICROS;
    const std::int64_t seconds = floorDiv(local, MICROS);
    const std::int64_t micros = local - seconds * MICROS;
    const std::int64_t days = floorDiv(seconds, 86400);
    const std::int64_t inDay = seconds - days * 86400;
    const Civil c = civilFromDays(days);
    // The sign is printed apart from the magnitude: -90 minutes becomes '-', 01 and 30.
    const int off = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:07}{}{:02}:{:02}", c.year, c.month,
                       c.day, inDay / 3600, inDay / 60 % 60, inDay % 60, micros * 10,
                       offsetMinutes < 0 ? '-' : '+', off / 60, off % 60);
}

std::optional<DateTime> DateTime::parse(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!number(s, 4, year) || !take(s, '-') || !number(s, 2, month) || !take(s, '-') ||
        !number(s, 2, day))
        return std::nullopt;
    if (!take(s, 'T') && !take(s, ' ')) return std::nullopt;
    if (!number(s, 2, hour) || !take(s, ':') || !number(s, 2, minute)) return std::nullopt;
    std::int64_t micros = 0;
    if (take(s, ':')) {
        if (!number(s, 2, second)) return std::nullopt;
        if (take(s, '.')) {
            // The first digit is worth 100000 microseconds. After six digits scale is 0, so later
            // ones are consumed but add nothing.
            std::int64_t scale = 100000;
            size_t digits = 0;
            while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
                micros += (s.front() - '0') * scale;
                scale /= 10;
                s.remove_prefix(1);
                ++digits;
            }
            if (digits == 0) return std::nullopt;
        }
    }
    // The month is tested first because daysInMonth uses it as a table index.
    if (month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)) || hour > 23 ||
        minute > 59 || second > 59)
        return std::nullopt;
    const std::int64_t wall =
        (daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
         hour * 3600 + minute * 60 + second) *
            MICROS +
        micros;
    take(s, ' ');
    if (s.empty()) {
        // Local time: the offset of the moment, refined once across an offset change.
        std::int64_t utc = wall - static_cast<std::int64_t>(localOffsetMinutes(wall)) * 60 * MICROS;
        // In a zone going from +60 to +120 at 01:00 UTC, local 01:30 first gets +120 and lands at
        // 23:30; the offset there is +60, which gives the right 00:30 UTC.
        const std::int32_t offset = localOffsetMinutes(utc);
        utc = wall - static_cast<std::int64_t>(offset) * 60 * MICROS;
        return inRange(DateTime{utc, offset});
    }
    int offset = 0;
    if (take(s, 'Z')) {
        offset = 0;
    } else {
        // s cannot be empty here, as that case returned above. The sign is noted before take()
        // removes it.
        const bool negative = s.front() == '-';
        if (!take(s, '+') && !take(s, '-')) return std::nullopt;
        int oh = 0, om = 0;
        if (!number(s, 2, oh)) return std::nullopt;
        if (take(s, ':')) {
            if (!number(s, 2, om)) return std::nullopt;
        } else if (!s.empty() && !number(s, 2, om)) {
            return std::nullopt;
        }
        // Offsets up to 18:59 pass, which stays within the day that inRange allows for.
        if (oh > 18 || om > 59) return std::nullopt;
        offset = (oh * 60 + om) * (negative ? -1 : 1);
    }
    if (!s.empty()) return std::nullopt;
    return inRange(DateTime{wall - static_cast<std::int64_t>(offset) * 60 * MICROS, offset});
}

}  // namespace zelvane::progress
