#pragma once
// A point in time with nanosecond precision, as the document database stores it.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arbook {

class Timestamp {
public:
    Timestamp() = default;
    // nanos is normalised into [0, 1e9).
    Timestamp(int64_t seconds, int64_t nanos);

    static Timestamp Now();
    // RFC 3339 in UTC with 0, 3, 6 or 9 fractional digits: "2024-05-01T10:20:30.250Z".
    std::string ToRfc3339() const;
    // Accepts any number of fractional digits (up to 9) and a "Z" or "+hh:mm" offset.
    static std::optional<Timestamp> ParseRfc3339(std::string_view text);

    int64_t seconds() const { return seconds_; }
    int32_t nanos() const { return nanos_; }

    auto operator<=>(const Timestamp&) const = default;

private:
    int64_t seconds_ = 0;
    int32_t nanos_ = 0;
};

}  // namespace arbook
