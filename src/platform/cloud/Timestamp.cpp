/*
 * Converts between instants, held as seconds since 1970 plus nanoseconds, and RFC 3339 text. Both
 * directions go through day numbers: printing splits the seconds into days and time of day and
 * turns the days into a date, while parsing checks the text strictly, turns the date into days and
 * takes off the zone offset. The constructor puts nanoseconds into range, which the default
 * comparison and the fraction printing rely on.
 */
#include "platform/cloud/Timestamp.h"

#include <chrono>
#include <cstdio>

namespace arbook {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day comes last.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year: 1 March gives 0, and 29 February gives (153 * 11 + 2) / 5 + 28
    // = 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and the last term moves day 0 to 1970-01-01. That date has
    // era 4 and doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, with the same eras and March-based years.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days passed so far, so that dividing by 365 gives the whole years.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Reads exactly n digits and checks the bounds itself, so callers may pass a pos near or past the
// end.
bool Digits(std::string_view s, size_t pos, size_t n, int& out) {
    if (pos + n > s.size()) return false;
    out = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}

}  // namespace

Timestamp::Timestamp(int64_t seconds, int64_t nanos) {
    seconds += nanos / 1000000000;
    nanos %= 1000000000;
    // The remainder keeps the sign of nanos, so a negative one borrows a second: (5, -1) becomes 4
    // s and 999999999 ns.
    if (nanos < 0) {
        nanos += 1000000000;
        seconds -= 1;
    }
    seconds_ = seconds;
    nanos_ = static_cast<int32_t>(nanos);
}

Timestamp Timestamp::Now() {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    return Timestamp(0, ns);
}

std::string Timestamp::ToRfc3339() const {
    int64_t days = seconds_ / 86400;
    int64_t rem = seconds_ % 86400;
    // Times before 1970 need rounding down: second -1 becomes day -1 with 86399 left, printed as
    // 1969-12-31T23:59:59Z.
    if (rem < 0) {
        rem += 86400;
        days -= 1;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    char buf[64];
    int n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02d:%02d:%02d", static_cast<long long>(y), m, d,
                          static_cast<int>(rem / 3600), static_cast<int>(rem / 60 % 60), static_cast<int>(rem % 60));
    std::string out(buf, static_cast<size_t>(n));
    if (nanos_ != 0) {
        // Takes the shortest of 3, 6 or 9 digits that loses nothing: 250000000 prints as .250,
        // 250001000 as .250001.
        if (nanos_ % 1000000 == 0)
            std::snprintf(buf, sizeof buf, ".%03d", nanos_ / 1000000);
        else if (nanos_ % 1000 == 0)
            std::snprintf(buf, sizeof buf, ".%06d", nanos_ / 1000);
        else
            std::snprintf(buf, sizeof buf, ".%09d", nanos_);
        out += buf;
    }
    out += 'Z';
    return out;
}

std::optional<Timestamp> Timestamp::ParseRfc3339(std::string_view s) {
    int year, month, day, hour, minute, second;
    // The length test must come before the direct indexing. 20 is the 19 characters of date and
    // time plus at least a one-letter zone.
    if (!Digits(s, 0, 4, year) || s.size() < 20 || s[4] != '-' || !Digits(s, 5, 2, month) || s[7] != '-' ||
        !Digits(s, 8, 2, day) || (s[10] != 'T' && s[10] != 't') || !Digits(s, 11, 2, hour) || s[13] != ':' ||
        !Digits(s, 14, 2, minute) || s[16] != ':' || !Digits(s, 17, 2, second))
        return std::nullopt;
    // Second 60 is let through for leap seconds and counts as the first second of the next minute.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    size_t pos = 19;
    int64_t nanos = 0;
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int digits = 0;
        while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
            if (++digits > 9) return std::nullopt;
            nanos = nanos * 10 + (s[pos] - '0');
            ++pos;
        }
        if (digits == 0) return std::nullopt;
        // Scales the fraction up to nanoseconds: ".25" reads as 25 and is multiplied by ten seven
        // times, giving 250000000.
        for (int i = digits; i < 9; ++i) nanos *= 10;
    }
    int64_t offset = 0;
    if (pos < s.size() && (s[pos] == 'Z' || s[pos] == 'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
        int oh, om;
        if (!Digits(s, pos + 1, 2, oh) || pos + 3 >= s.size() || s[pos + 3] != ':' || !Digits(s, pos + 4, 2, om) ||
            oh > 23 || om > 59)
            return std::nullopt;
        // The offset is how far local time is ahead of UTC, so it is subtracted below: 12:00+02:00
        // gives 7200 and ends as 10:00Z.
        offset = (s[pos] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    int64_t secs = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 +
                   hour * 3600 + minute * 60 + second - offset;
    return Timestamp(secs, nanos);
}

}  // namespace arbook
